/*
 * Implements the on-disk request body: create makes a uniquely named file in the folder and keeps
 * its open descriptor, append writes to it, finish closes the descriptor, and release, run by the
 * destructor and by move assignment, closes and deletes the file. Ownership moves with the object:
 * a moved-from BodyFile has an empty path and descriptor -1, so its destructor removes nothing.
 */
#include "http/body_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace lexora::http {

namespace {

constexpr std::string_view kNamePattern = ".corps-requete-XXXXXX";

std::string systemText(int code) { return std::generic_category().message(code); }

}  // namespace

Result<BodyFile> BodyFile::create(const std::filesystem::path& folder) {
  std::string pattern = (folder / kNamePattern).string();
  // mkostemp rewrites the six X in place, so it needs a writable, NUL-terminated copy; the name
  // read back afterwards is the file actually made.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkstemp makes the file with mode 0600 and never follows a link there.
  const int descriptor = ::mkostemp(name.data(), O_CLOEXEC);
  if (descriptor < 0) return Error{"Fichier temporaire impossible : " + systemText(errno), ErrorKind::Failure};
  return BodyFile(std::filesystem::path(name.data()), descriptor);
}

BodyFile::BodyFile(std::filesystem::path path, int descriptor) : path_(std::move(path)), descriptor_(descriptor) {}

BodyFile::BodyFile(BodyFile&& other) noexcept
    : path_(std::exchange(other.path_, {})),
      descriptor_(std::exchange(other.descriptor_, -1)),
      size_(std::exchange(other.size_, 0)) {}

BodyFile& BodyFile::operator=(BodyFile&& other) noexcept {
  if (this != &other) {
    // The file this object held is closed and deleted before the other's file is taken over.
    release();
    path_ = std::exchange(other.path_, {});
    descriptor_ = std::exchange(other.descriptor_, -1);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

BodyFile::~BodyFile() { release(); }

void BodyFile::release() {
  finish();
  if (!path_.empty()) {
    std::error_code ignored;
    // Removal errors are swallowed, as this also runs from the destructor.
    std::filesystem::remove(path_, ignored);
    path_.clear();
  }
}

Status BodyFile::append(std::string_view bytes) {
  while (!bytes.empty()) {
    // Checked inside the loop, so an append after finish fails while an empty append still
    // succeeds.
    if (descriptor_ < 0) return Error{"Fichier temporaire déjà fermé.", ErrorKind::Failure};
    const auto written = ::write(descriptor_, bytes.data(), bytes.size());
    // A write interrupted by a signal is retried; a short write loops to send the rest.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      return Error{"Écriture du fichier temporaire impossible : " + systemText(errno), ErrorKind::Failure};
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    size_ += static_cast<std::uint64_t>(written);
  }
  return Done{};
}

void BodyFile::finish() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

}  // namespace lexora::http
