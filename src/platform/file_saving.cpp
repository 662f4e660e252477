#include "platform/file_saving.h"

#include "security/base64.h"
#include "security/random.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <utility>

namespace lexora::platform {

namespace {

bool keptInFileName(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '_' || c == '-' || c == '.';
}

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
    if (!line.starts_with(kKey) || line.size() < kKey.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
    if (value.starts_with("$HOME")) value = home.string() + value.substr(5);
    if (!value.empty() && value != home.string() && value != home.string() + "/") return value;
  }
  return std::nullopt;
}

constexpr std::string_view kFolderFailed = "Création dossier impossible : ";
constexpr std::string_view kWriteFailed = "Écriture fichier impossible : ";

// Closes a file descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&&) = delete;

  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

// What stands at `name` in the folder, in words, when it is neither absent
// nor a regular file: empty for those two; no value when it cannot be told.
std::optional<std::string> entryKind(int folder, const std::string& name) {
  struct stat status {};
  if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::string();
    return std::nullopt;
  }
  if (S_ISREG(status.st_mode)) return std::string();
  if (S_ISLNK(status.st_mode)) return "est un lien symbolique";
  if (S_ISDIR(status.st_mode)) return "est un dossier";
  return "n'est pas un fichier ordinaire";
}

// The application's folder inside Documents, created when missing. Documents
// itself may be a link the user set up; the application's folder may not.
Result<Descriptor> openApplicationFolder(const std::filesystem::path& documents,
                                         const std::string& name) {
  std::error_code failure;
  std::filesystem::create_directories(documents, failure);
  if (failure) return Error{std::string(kFolderFailed) + failure.message(), ErrorKind::Failure};
  Descriptor base(::open(documents.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (base.get() < 0) return Error{std::string(kFolderFailed) + std::strerror(errno), ErrorKind::Failure};
  if (::mkdirat(base.get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
    return Error{std::string(kFolderFailed) + std::strerror(errno), ErrorKind::Failure};
  }
  Descriptor folder(::openat(base.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.get() >= 0) return folder;
  const int reason = errno;
  if (reason == ELOOP || reason == ENOTDIR) {
    const auto kind = entryKind(base.get(), name);
    if (kind && !kind->empty()) {
      return Error{std::string(kFolderFailed) + "« " + name + " » " + *kind + ".", ErrorKind::Conflict};
    }
    return Error{std::string(kFolderFailed) + "« " + name + " » n'est pas un dossier.", ErrorKind::Conflict};
  }
  return Error{std::string(kFolderFailed) + std::strerror(reason), ErrorKind::Failure};
}

struct TemporaryFile {
  std::string name;
  Descriptor descriptor;
};

// A new owner-only file in the folder, named after the target (cut short to
// stay within the system's name length) so that a left-over one says where
// it came from. No value, with errno set, when it cannot be made.
std::optional<TemporaryFile> createTemporaryFile(int folder, const std::string& target) {
  for (int attempt = 0;; ++attempt) {
    std::string name = "." + target.substr(0, 200) + "." + security::newSaltHex(8) + ".tmp";
    Descriptor descriptor(::openat(folder, name.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (descriptor.get() >= 0) return TemporaryFile{std::move(name), std::move(descriptor)};
    if (errno != EEXIST || attempt == 3) return std::nullopt;
  }
}

// 0 once every byte is written, else the errno of the failed write.
int writeAll(int descriptor, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t step = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (step < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<std::size_t>(step);
  }
  return 0;
}

// The bytes go to a new file beside the target, reach the disk, then take its
// name in one step: a reader never sees half a file, and whatever stood at
// that name is replaced, never followed. 0 once the file is in place, else
// the errno of the step that failed, with the temporary file removed.
int replaceFileIn(int folder, const std::string& fileName, std::string_view bytes) {
  auto temporary = createTemporaryFile(folder, fileName);
  if (!temporary) return errno;
  const auto discard = [&](int reason) {
    ::unlinkat(folder, temporary->name.c_str(), 0);
    return reason;
  };
  if (const int reason = writeAll(temporary->descriptor.get(), bytes); reason != 0) return discard(reason);
  if (::fsync(temporary->descriptor.get()) != 0) return discard(errno);
  if (::renameat(folder, temporary->name.c_str(), folder, fileName.c_str()) != 0) return discard(errno);
  // The new name itself is on the disk only once the folder is.
  ::fsync(folder);
  return 0;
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
  cleaned = cleaned.substr(first, cleaned.find_last_not_of(" .") - first + 1);
  return cleaned;
}

Result<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
  auto bytes = security::decodeBase64Symbols(text, security::Base64Symbols::Standard, true);
  if (!bytes) return Error{"Caractère base64 invalide"};
  return std::move(*bytes);
}

std::filesystem::path documentsDirectory(const EnvironmentLookup& environment) {
  if (auto chosen = environment("LEXORA_DOCUMENTS_DIR"); chosen && !chosen->empty()) return *chosen;
  if (auto xdg = environment("XDG_DOCUMENTS_DIR"); xdg && !xdg->empty()) return *xdg;
  const std::filesystem::path home = environment("HOME").value_or(".");
  if (auto fromUserDirs = userDirsDocuments(environment, home)) return *fromUserDirs;
  return home / "Documents";
}

Result<std::string> saveLocalFile(const SaveRequest& request, const std::filesystem::path& documents,
                                  const ProcessLauncher& launcher) {
  const auto bytes = decodeBase64(request.contenuBase64);
  if (!bytes) return bytes.failure();
  const std::string_view content(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  return saveLocalBytes({request.dossierApp, request.nomFichier, request.ouvrirApres}, content,
                        documents, launcher);
}

Result<std::string> saveLocalBytes(const SavePlace& place, std::string_view bytes,
                                   const std::filesystem::path& documents, const ProcessLauncher& launcher) {
  const std::string folderName = sanitizeFileName(place.dossierApp, "TALMOR");
  const std::string fileName = sanitizeFileName(place.nomFichier, "document-talmor.pdf");
  auto folder = openApplicationFolder(documents, folderName);
  if (!folder) return folder.failure();
  const int folderDescriptor = folder->get();

  if (const auto kind = entryKind(folderDescriptor, fileName); kind && !kind->empty()) {
    return Error{std::string(kWriteFailed) + "« " + fileName + " » " + *kind +
                     " : rien n'a été écrit.",
                 ErrorKind::Conflict};
  }

  if (const int reason = replaceFileIn(folderDescriptor, fileName, bytes); reason != 0) {
    return Error{std::string(kWriteFailed) + std::strerror(reason), ErrorKind::Failure};
  }

  const std::filesystem::path file = documents / folderName / fileName;
  // The file is written: a viewer that cannot start does not undo that.
  if (place.ouvrirApres) {
    [[maybe_unused]] const auto opened = launcher({"xdg-open", file.string()});
  }
  return file.string();
}

}  // namespace lexora::platform

namespace lexora::platform {

namespace {

// The cause of a failed write in the user's words: a removed key, a full
// disk and a read-only medium are the usual ones with a backup folder.
std::string folderWriteFailure(const std::filesystem::path& folder, int reason) {
  const std::string where = " (" + folder.string() + ")";
  switch (reason) {
    case ENOENT:
    case ENODEV:
    case EIO:
      return "Dossier de sauvegarde introuvable ou retiré" + where +
             " : branchez la clé ou le disque, ou choisissez un autre dossier.";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "Dossier de sauvegarde plein" + where + " : libérez de la place ou choisissez un autre dossier.";
    case EROFS:
    case EACCES:
    case EPERM:
      return "Dossier de sauvegarde en lecture seule" + where + " : choisissez un dossier où écrire.";
    default:
      return "Écriture impossible dans le dossier de sauvegarde" + where + " : " + std::strerror(reason);
  }
}

}  // namespace

Result<std::filesystem::path> saveBytesInFolder(const std::filesystem::path& folder, const std::string& fileName,
                                                std::string_view bytes) {
  Descriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (opened.get() < 0) return Error{folderWriteFailure(folder, errno), ErrorKind::Failure};
  if (const auto kind = entryKind(opened.get(), fileName); kind && !kind->empty()) {
    return Error{std::string(kWriteFailed) + "« " + fileName + " » " + *kind + " : rien n'a été écrit.",
                 ErrorKind::Conflict};
  }
  if (const int reason = replaceFileIn(opened.get(), fileName, bytes); reason != 0) {
    return Error{folderWriteFailure(folder, reason), ErrorKind::Failure};
  }
  return folder / fileName;
}

}  // namespace lexora::platform
