/*
 * Downloads a Debian package from the maker's host, checks it and hands it to the desktop opener.
 * downloadAndStartInstaller checks the address and the expected digest, prepares the folder, and
 * downloads through downloadFile with a redirection filter. readFacts then streams the file once
 * for its size, first bytes and SHA-256. The file is removed when the transfer breaks off or a
 * check fails, and is opened through the launcher only when it is large enough, starts with the ar
 * signature and matches the digest.
 */
#include "updates/update_installer.h"

#include "core/text.h"
#include "platform/file_saving.h"
#include "security/hashing.h"
#include "updates/update_endpoints.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace lexora::updates {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPackageExtension = ".deb";
// Every Debian package is an `ar` archive.
constexpr std::string_view kArchiveSignature = "!<arch>\n";
constexpr std::uint64_t kMinInstallerBytes = 1024;

// What reading the downloaded file gives: its size, first bytes and SHA-256.
struct FileFacts {
  std::uint64_t size = 0;
  std::string head;
  std::string sha256;
};

Result<FileFacts> readFacts(const fs::path& path) {
  // O_NOFOLLOW refuses a symbolic link as the final path component; O_CLOEXEC keeps the descriptor
  // out of launched processes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Error{std::string("Lecture du fichier impossible : ") + std::strerror(errno)};
  FileFacts facts;
  security::Sha256 sha;
  std::array<char, 64 * 1024> buffer{};
  int readError = 0;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    // An interrupted read is retried; any other error ends the loop and is reported after close.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) readError = errno;
    if (got <= 0) break;
    const std::string_view piece(buffer.data(), static_cast<std::size_t>(got));
    // Only the first eight bytes are kept, even when they arrive over several reads.
    if (facts.head.size() < kArchiveSignature.size()) {
      facts.head += piece.substr(0, kArchiveSignature.size() - facts.head.size());
    }
    sha.add(piece);
    facts.size += static_cast<std::uint64_t>(got);
  }
  ::close(fd);
  // A read error returns before the digest is finished, so a partly read file is never compared.
  if (readError != 0) {
    return Error{std::string("Lecture du fichier impossible : ") + std::strerror(readError)};
  }
  facts.sha256 = sha.hexDigest();
  return facts;
}

void removeQuietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

Status prepareFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  // Permissions are replaced with owner-only access, on a folder that already existed as well.
  if (!error) fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
  if (error) return Error{"Dossier updates inaccessible : " + error.message()};
  return Done{};
}

}  // namespace

std::string installerFileName(std::string_view nomFichier) {
  std::string name = platform::sanitizeFileName(nomFichier, kDefaultInstallerName);
  // The extension test ignores case: "pkg.DEB" keeps its name, while "pkg" becomes "pkg.deb".
  if (!core::lowerCase(name).ends_with(kPackageExtension)) name += kPackageExtension;
  return name;
}

Result<StartedInstaller> downloadAndStartInstaller(const InstallerDownload& download, const InstallerPlace& place) {
  constexpr std::string_view kRefused = "Destination de téléchargement non autorisée (UNI-33).";
  const auto address = allowedInstallerAddress(download.url, place.makerHost);
  if (!address) return Error{std::string(kRefused)};
  // Trimmed and lowered, then refused before any transfer unless it has the full hex length.
  const std::string expected = core::lowerCase(core::trimText(download.sha256Attendu));
  if (expected.size() != security::kSha256HexDigits) return Error{"Empreinte SHA-256 attendue invalide."};

  if (auto ready = prepareFolder(place.folder); !ready) return ready.failure();
  const fs::path path = place.folder / installerFileName(download.nomFichier);
  // A leftover file of the same name is removed first, so stale bytes are never read as the
  // download.
  removeQuietly(path);

  const auto onMakersHost = [&](std::string_view next) {
    return allowedInstallerAddress(next, place.makerHost).has_value();
  };
  // downloadFile answers nothing on success; on failure, started tells whether bytes may have been
  // written.
  if (const auto failure = downloadFile(*address, path, place.transfer, onMakersHost)) {
    // Nothing was written yet, and the earlier removal already cleared the path.
    if (!failure->started) return Error{"Téléchargement impossible : " + failure->text};
    removeQuietly(path);
    if (failure->refused) return Error{std::string(kRefused)};
    return Error{"Téléchargement interrompu. Appuyez sur Réessayer."};
  }

  auto facts = readFacts(path);
  if (!facts) return facts.failure();
  // Size and signature are checked before the digest; a 512-byte file fails here whatever its
  // digest.
  if (facts->size < kMinInstallerBytes || facts->head != kArchiveSignature) {
    removeQuietly(path);
    return Error{std::string(kInvalidInstaller)};
  }
  if (!security::sameSecret(facts->sha256, expected)) {
    removeQuietly(path);
    return Error{std::string(kDigestMismatch)};
  }

  // xdg-open hands the package to the desktop's handler; the file stays in place for it.
  if (const auto started = place.launcher({"xdg-open", path.string()}); !started) {
    return Error{"Ouverture de l'installeur impossible : " + started.error()};
  }
  return StartedInstaller{.path = path.string(), .sha256 = std::move(facts->sha256)};
}

}  // namespace lexora::updates
