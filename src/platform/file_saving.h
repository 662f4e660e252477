#pragma once

#include "core/result.h"
#include "platform/platform_paths.h"
#include "platform/process_launcher.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::platform {

// Every character other than an ASCII letter, digit, blank, "_", "-" or "."
// becomes "_", then blanks and dots are taken off both ends, the fallback
// standing in for an empty result: no path
// separator survives, so a saved file always lands in its folder.
std::string sanitizeFileName(std::string_view name, std::string_view fallback);

// Standard Base64; white space is skipped and decoding stops at the first
// "=". Any other character outside the alphabet: "Caractère base64 invalide".
Result<std::vector<std::uint8_t>> decodeBase64(std::string_view text);

// Where saved files go: LEXORA_DOCUMENTS_DIR, else the XDG documents folder
// (XDG_DOCUMENTS_DIR or user-dirs.dirs), else ~/Documents.
std::filesystem::path documentsDirectory(const EnvironmentLookup& environment);

struct SaveRequest {
  std::string dossierApp;
  std::string nomFichier;
  std::string contenuBase64;
  bool ouvrirApres = false;
};

// The Base64 content decoded and saved as saveLocalBytes does.
Result<std::string> saveLocalFile(const SaveRequest& request, const std::filesystem::path& documents,
                                  const ProcessLauncher& launcher);

struct SavePlace {
  std::string dossierApp;
  std::string nomFichier;
  bool ouvrirApres = false;
};

// Writes the bytes into <documents>/<dossierApp>/<nomFichier>, replacing any
// regular file of that name, opens it with xdg-open when asked, and returns
// its path. The bytes go to a temporary file renamed into place; a link, a
// folder or a special file at either name is refused, never followed.
Result<std::string> saveLocalBytes(const SavePlace& place, std::string_view bytes,
                                   const std::filesystem::path& documents, const ProcessLauncher& launcher);

// Writes the bytes as `fileName` in `folder`, which must exist: a removed
// key's mount point is never created again on the system disk. Written as
// saveLocalBytes writes, and flushed to the disk before the name is given;
// nothing is left at either name on failure, and the message names the
// cause (folder missing, full, read-only) in the user's words.
Result<std::filesystem::path> saveBytesInFolder(const std::filesystem::path& folder, const std::string& fileName,
                                                std::string_view bytes);

}  // namespace lexora::platform
