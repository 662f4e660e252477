/*
 * Locates LibreOffice on PATH and starts it headless, through the given launcher, to turn a
 * document into a PDF in the document's folder.
 */
#include "templates/pdf_conversion.h"

#include <string_view>
#include <system_error>
#include <unistd.h>

namespace lexora::templates {

std::optional<std::filesystem::path> libreOfficeProgram(const platform::EnvironmentLookup& environment) {
  const std::optional<std::string> path = environment("PATH");
  if (!path) return std::nullopt;
  std::string_view rest = *path;
  // PATH is split on ':' and empty entries are skipped rather than read as the current folder. The
  // first folder holding a regular, executable "soffice" wins.
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    // With no colon left, this folder is the last one, and the loop ends after it.
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (folder.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(folder) / "soffice";
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

Status startPdfConversion(const std::filesystem::path& program, const std::filesystem::path& document,
                          const platform::ProcessLauncher& launcher) {
  // Every conversion uses this same profile folder under the system temp folder.
  const std::filesystem::path profile = std::filesystem::temp_directory_path() / "lexora-conversion-pdf";
  return launcher({program.string(), "-env:UserInstallation=file://" + profile.string(), "--headless", "--convert-to",
                   "pdf", "--outdir", document.parent_path().string(), document.string()});
}

}  // namespace lexora::templates
