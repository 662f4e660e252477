/*
 * Saves a base64 file sent by the page into the user's documents folder. documentsDirectory picks
 * that folder from the environment or the user-dirs file. saveLocalFile decodes the content,
 * creates an application subfolder, writes the bytes with owner-only mode and can open the result
 * with xdg-open. sanitizeFileName reduces both the folder and the file name to letters, digits,
 * space, underscore, hyphen and dot, so neither can hold a path separator.
 */
#include "host/file_saving.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace lexora::host {

namespace {

// No slash is kept, and names made only of dots fall back later, so a name cannot leave the
// folder.
bool keptInFileName(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '_' || c == '-' || c == '.';
}

// Standard alphabet only: the URL-safe '-' and '_' count as invalid characters.
int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool isBase64Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// The XDG_DOCUMENTS_DIR line of user-dirs.dirs, with $HOME expanded.
std::optional<std::filesystem::path> userDirsDocuments(const EnvironmentLookup& environment,
                                                       const std::filesystem::path& home) {
  const auto configHome = environment("XDG_CONFIG_HOME");
  const std::filesystem::path config =
      configHome && !configHome->empty() ? std::filesystem::path(*configHome) : home / ".config";
  std::ifstream file(config / "user-dirs.dirs");
  std::string line;
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=\"";
  while (std::getline(file, line)) {
    // Only lines of the form XDG_DOCUMENTS_DIR="..." with the closing quote last are read.
    if (!line.starts_with(kKey) || line.size() < kKey.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
    // "$HOME/Docs" becomes the home path followed by "/Docs".
    if (value.starts_with("$HOME")) value = home.string() + value.substr(5);
    // An empty value or the home folder itself is skipped, so files never land directly in home;
    // the first acceptable line wins.
    if (!value.empty() && value != home.string() && value != home.string() + "/") return value;
  }
  return std::nullopt;
}

}  // namespace

std::string sanitizeFileName(std::string_view name, std::string_view fallback) {
  std::string cleaned;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (keptInFileName(byte)) {
      cleaned.push_back(static_cast<char>(byte));
      continue;
    }
    // One "_" per character, however many bytes it takes in UTF-8.
    cleaned.push_back('_');
    while (i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80) ++i;
  }
  // Blanks and dots go from both ends together, so a name made only of
  // them falls back too.
  const auto first = cleaned.find_first_not_of(" .");
  if (first == std::string::npos) return std::string(fallback);
  // " ..a b. " becomes "a b"; an empty name gives the fallback.
  cleaned = cleaned.substr(first, cleaned.find_last_not_of(" .") - first + 1);
  return cleaned;
}

Result<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() * 3 / 4);
  std::uint32_t group = 0;
  int count = 0;
  for (const char c : text) {
    if (isBase64Space(c)) continue;
    // Decoding stops at the first '=', so anything after padding is ignored; whitespace anywhere
    // is skipped.
    if (c == '=') break;
    const int value = base64Value(c);
    if (value < 0) return Error{"Caractère base64 invalide"};
    // Each character adds 6 bits; after four, the 24 bits split into three bytes.
    group = (group << 6) | static_cast<std::uint32_t>(value);
    if (++count == 4) {
      bytes.push_back(static_cast<std::uint8_t>(group >> 16));
      bytes.push_back(static_cast<std::uint8_t>(group >> 8));
      bytes.push_back(static_cast<std::uint8_t>(group));
      group = 0;
      count = 0;
    }
  }
  // Leftover characters: two give 12 bits and one byte, three give 18 bits and two bytes, one
  // gives nothing. "TQ==": T=19, Q=16, group=1232, 1232>>4=77, one byte.
  if (count == 2) {
    bytes.push_back(static_cast<std::uint8_t>(group >> 4));
  } else if (count == 3) {
    bytes.push_back(static_cast<std::uint8_t>(group >> 10));
    bytes.push_back(static_cast<std::uint8_t>(group >> 2));
  }
  return bytes;
}

std::filesystem::path documentsDirectory(const EnvironmentLookup& environment) {
  // Order: LEXORA_DOCUMENTS_DIR, XDG_DOCUMENTS_DIR, the user-dirs file, then home/Documents;
  // without HOME, "." stands for home.
  if (auto chosen = environment("LEXORA_DOCUMENTS_DIR"); chosen && !chosen->empty()) return *chosen;
  if (auto xdg = environment("XDG_DOCUMENTS_DIR"); xdg && !xdg->empty()) return *xdg;
  const std::filesystem::path home = environment("HOME").value_or(".");
  if (auto fromUserDirs = userDirsDocuments(environment, home)) return *fromUserDirs;
  return home / "Documents";
}

Result<std::string> saveLocalFile(const SaveRequest& request, const std::filesystem::path& documents,
                                  const ProcessLauncher& launcher) {
  // Content is decoded before the disk is touched, so invalid base64 creates no folder.
  const auto bytes = decodeBase64(request.contenuBase64);
  if (!bytes) return bytes.failure();

  const std::filesystem::path folder = documents / sanitizeFileName(request.dossierApp, "TALMOR");
  std::error_code failure;
  std::filesystem::create_directories(folder, failure);
  if (failure) {
    return Error{"Création dossier impossible : " + failure.message(), ErrorKind::Failure};
  }

  const std::filesystem::path file =
      folder / sanitizeFileName(request.nomFichier, "document-talmor.pdf");
  // O_TRUNC overwrites a file of the same name; mode 0600 applies only when the file is created,
  // and O_CLOEXEC keeps the descriptor out of the opener started later.
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (descriptor < 0) {
    return Error{"Écriture fichier impossible : " + std::string(std::strerror(errno)), ErrorKind::Failure};
  }
  std::size_t written = 0;
  // write may store fewer bytes than asked, so the loop resumes at `written`; EINTR retries the
  // same step.
  while (written < bytes->size()) {
    const ssize_t step = ::write(descriptor, bytes->data() + written, bytes->size() - written);
    if (step < 0) {
      if (errno == EINTR) continue;
      // errno is copied before close, which may change it.
      const std::string reason = std::strerror(errno);
      ::close(descriptor);
      return Error{"Écriture fichier impossible : " + reason, ErrorKind::Failure};
    }
    written += static_cast<std::size_t>(step);
  }
  // A failing close is reported because it can mean the data did not reach the file.
  if (::close(descriptor) != 0) {
    return Error{"Écriture fichier impossible : " + std::string(std::strerror(errno)), ErrorKind::Failure};
  }

  // The file is written: a viewer that cannot start does not undo that.
  if (request.ouvrirApres) launcher({"xdg-open", file.string()});
  return file.string();
}

}  // namespace lexora::host
