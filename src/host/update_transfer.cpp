/*
 * Performs the two HTTPS transfers of the update path with libcurl: a manifest fetched into memory
 * and an installer downloaded into a new file. Both go through prepare. It fills a Transfer
 * holding the easy handle, the resolve and header lists that must outlive the transfer, and the
 * error buffer curl writes to. The write callbacks cap what is accepted: returning fewer bytes
 * than curl offered makes curl abort with a write error. RAII wrappers free the handle, the lists
 * and the file descriptor on every return path.
 */
#include "host/update_transfer.h"

#include "core/text.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace lexora::host {

namespace {

// Deleters so that each unique_ptr frees an easy handle or an slist with curl's own functions.
struct EasyFree {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyFree>;
using List = std::unique_ptr<curl_slist, ListFree>;

// Owns one descriptor. A negative value means none, so the destructor skips it.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes it now; false when the last writes could not be flushed.
  bool close() {
    // Cleared before closing, so the destructor never closes the same number again, even when
    // close fails.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// libcurl sets itself up once per process; from 7.84 that is safe from any
// thread, and this makes it happen before the first handle.
bool curlReady() {
  // Function-local static initialisation runs once, even with concurrent callers. A failed init is
  // remembered, and every later prepare then fails.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

bool append(List& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (grown == nullptr) return false;
  // curl returns the list head: a new node for an empty list, otherwise the same head. Releasing
  // first keeps reset from freeing the list it is about to own again.
  static_cast<void>(list.release());
  list.reset(grown);
  return true;
}

// A handle with what both transfers share: HTTPS only, redirects followed,
// certificates checked, the user agent, the overrides, no signals.
struct Transfer {
  Easy handle;
  List resolve;
  List headers;
  // curl writes a readable message here on failure. It starts zero-filled, so an untouched buffer
  // reads as empty text.
  char error[CURL_ERROR_SIZE] = {};
};

bool prepare(Transfer& transfer, const std::string& url, const TransferOptions& options,
             std::chrono::seconds timeout) {
  if (!curlReady()) return false;
  transfer.handle.reset(curl_easy_init());
  CURL* curl = transfer.handle.get();
  if (curl == nullptr) return false;
  for (const auto& entry : options.resolve) {
    if (!append(transfer.resolve, entry)) return false;
  }
  // The && chain stops at the first option curl refuses, and prepare then fails as a whole.
  bool set = curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, transfer.error) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_USERAGENT, std::string(kUpdateUserAgent).c_str()) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeout.count())) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  // An empty caBundle leaves curl's default certificate store in place.
  if (set && !options.caBundle.empty()) set = curl_easy_setopt(curl, CURLOPT_CAINFO, options.caBundle.c_str()) == CURLE_OK;
  // Set only when at least one override was appended. The list stays owned by the Transfer, so it
  // lives through the perform.
  if (set && transfer.resolve) set = curl_easy_setopt(curl, CURLOPT_RESOLVE, transfer.resolve.get()) == CURLE_OK;
  return set;
}

std::string failureText(const Transfer& transfer, CURLcode code) {
  const std::string_view detail = core::trimText(transfer.error);
  // Prefers curl's detailed buffer text and falls back to the generic message for the code when
  // that text is blank after trimming.
  return detail.empty() ? curl_easy_strerror(code) : std::string(detail);
}

constexpr std::string_view kTransferUnavailable = "transfert HTTPS indisponible (libcurl)";

struct TextSink {
  std::string text;
  bool tooLarge = false;
};

std::size_t collectText(char* data, std::size_t size, std::size_t count, void* sink) {
  auto& text = *static_cast<TextSink*>(sink);
  const std::size_t bytes = size * count;
  // Checked before appending. With 1,048,000 bytes held, a 1,000-byte chunk would reach 1,049,000,
  // above 1,048,576, so none of it is kept and tooLarge is set.
  if (text.text.size() + bytes > kMaxManifestBytes) {
    text.tooLarge = true;
    return 0;
  }
  text.text.append(data, bytes);
  return bytes;
}

struct FileSink {
  int fd = -1;
  std::uint64_t written = 0;
};

std::size_t writeToFile(char* data, std::size_t size, std::size_t count, void* sink) {
  auto& file = *static_cast<FileSink*>(sink);
  const std::size_t bytes = size * count;
  // The same check comes before writing, so no part of a chunk that would pass the cap reaches the
  // file.
  if (file.written + bytes > kMaxInstallerBytes) return 0;
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t wrote = ::write(file.fd, data + done, bytes - done);
    // A write interrupted by a signal is retried. Any other failure, or a write of zero bytes,
    // aborts the transfer.
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return 0;
    done += static_cast<std::size_t>(wrote);
  }
  // Counted only once the whole chunk reached the descriptor, so `written` matches what was
  // reported back to curl.
  file.written += bytes;
  return bytes;
}

}  // namespace

ManifestAnswer fetchManifest(const std::string& url, const TransferOptions& options) {
  Transfer transfer;
  if (!prepare(transfer, url, options, kManifestTimeout) ||
      !append(transfer.headers, "Accept: application/json")) {
    return {.error = std::string(kTransferUnavailable)};
  }
  CURL* curl = transfer.handle.get();
  TextSink sink;
  if (curl_easy_setopt(curl, CURLOPT_HTTPHEADER, transfer.headers.get()) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectText) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink) != CURLE_OK) {
    return {.error = std::string(kTransferUnavailable)};
  }
  const CURLcode code = curl_easy_perform(curl);
  // Checked before the curl code: an oversized body ends in a write error from curl, and this
  // message names the real cause.
  if (sink.tooLarge) {
    // 1024 * 1024 / 1024 gives "1024 Kio".
    return {.error = "Manifeste trop volumineux : " + std::to_string(kMaxManifestBytes / 1024) + " Kio au plus."};
  }
  if (code != CURLE_OK) return {.error = failureText(transfer, code)};
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // A status outside 1 to 65535, or none at all, is reported as 0. This keeps the narrowing to int
  // in range.
  return {.status = status > 0 && status <= 0xffff ? static_cast<int>(status) : 0,
          .body = std::string(core::trimText(sink.text))};
}

std::optional<DownloadFailure> downloadFile(const std::string& url, const std::filesystem::path& path,
                                            const TransferOptions& options) {
  // O_EXCL makes creation fail when an entry already exists, and O_NOFOLLOW refuses a symbolic
  // link there. Mode 0600 leaves the file owner-only.
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (file.get() < 0) return DownloadFailure{.started = false, .text = std::strerror(errno)};

  Transfer transfer;
  if (!prepare(transfer, url, options, kInstallerTimeout)) {
    return DownloadFailure{.started = false, .text = std::string(kTransferUnavailable)};
  }
  CURL* curl = transfer.handle.get();
  FileSink sink{.fd = file.get()};
  // With FAILONERROR, an HTTP status of 400 or more ends the perform with an error instead of
  // writing the error page into the file. MAXFILESIZE_LARGE lets curl refuse as soon as the
  // announced size exceeds the cap.
  if (curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxInstallerBytes)) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink) != CURLE_OK) {
    return DownloadFailure{.started = false, .text = std::string(kTransferUnavailable)};
  }
  const CURLcode code = curl_easy_perform(curl);
  if (code != CURLE_OK) return DownloadFailure{.started = true, .text = failureText(transfer, code)};
  // A failed close can mean written data never reached the file, so it counts as a failed
  // download.
  if (!file.close()) return DownloadFailure{.started = true, .text = std::strerror(errno)};
  return std::nullopt;
}

}  // namespace lexora::host
