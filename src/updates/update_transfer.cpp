/*
 * Runs the two update transfers with libcurl and follows redirections itself instead of leaving
 * that to libcurl. prepare gives a handle its shared settings. follow then repeats the request,
 * reads each redirection's Location and asks the caller's RedirectCheck before it goes on.
 * routeBody drops the bodies of redirections and hands only the last answer's bytes to a sink.
 * fetchManifest's sink collects the bytes in memory, and downloadFile's sink writes them to a new
 * owner-only file. One deadline covers every hop of a transfer.
 */
#include "updates/update_transfer.h"

#include "core/text.h"
#include "updates/update_address.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

namespace lexora::updates {

namespace {

struct EasyFree {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyFree>;
using List = std::unique_ptr<curl_slist, ListFree>;

// Owns one POSIX descriptor, with -1 meaning none, and closes it on destruction unless close() has
// already run.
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
  // A function-local static is set up once even when threads race. Its result is kept, so a failed
  // setup is never tried again.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

bool append(List& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (grown == nullptr) return false;
  // The list is released before the reset because the returned head is usually the same pointer.
  // Resetting without the release would free the list that was just extended. On failure the list
  // is left as it was and still owned.
  static_cast<void>(list.release());
  list.reset(grown);
  return true;
}

// A handle with what both transfers share: HTTPS only, redirections left to
// `follow`, the path sent as it is spelt, certificates checked, the user
// agent, the overrides, no signals.
struct Transfer {
  Easy handle;
  // CURLOPT_RESOLVE and CURLOPT_ERRORBUFFER point into this struct, so the lists and the buffer
  // live next to the handle that uses them.
  List resolve;
  List headers;
  char error[CURL_ERROR_SIZE] = {};
};

bool prepare(Transfer& transfer, const TransferOptions& options) {
  if (!curlReady()) return false;
  transfer.handle.reset(curl_easy_init());
  CURL* curl = transfer.handle.get();
  if (curl == nullptr) return false;
  for (const auto& entry : options.resolve) {
    if (!append(transfer.resolve, entry)) return false;
  }
  // FOLLOWLOCATION is 0 so that every hop goes through follow's check. VERIFYHOST 2 requires the
  // certificate to name the host. The temporary user-agent string is enough because libcurl copies
  // string options.
  bool set = curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, transfer.error) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_USERAGENT, std::string(kUpdateUserAgent).c_str()) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  // With no bundle named, libcurl keeps its default certificate store.
  if (set && !options.caBundle.empty()) set = curl_easy_setopt(curl, CURLOPT_CAINFO, options.caBundle.c_str()) == CURLE_OK;
  if (set && transfer.resolve) set = curl_easy_setopt(curl, CURLOPT_RESOLVE, transfer.resolve.get()) == CURLE_OK;
  return set;
}

// The handle's own detailed message is preferred, and the generic text for the code is used only
// when the buffer is empty.
std::string failureText(const Transfer& transfer, CURLcode code) {
  const std::string_view detail = core::trimText(transfer.error);
  return detail.empty() ? curl_easy_strerror(code) : std::string(detail);
}

constexpr std::string_view kTransferUnavailable = "transfert HTTPS indisponible (libcurl)";

// The Location of the answer being received when it is a redirection; an
// answer naming several is one too, with an empty Location that no check
// passes.
std::optional<std::string> redirectLocation(CURL* curl) {
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // Only these five statuses count as redirections. A 304 or any other answer is delivered as the
  // final one.
  if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return std::nullopt;
  curl_header* header = nullptr;
  // A redirection status with no Location header is treated as a plain answer.
  if (curl_easy_header(curl, "Location", 0, CURLH_HEADER, -1, &header) != CURLHE_OK) return std::nullopt;
  if (header->amount != 1) return std::string();
  return std::string(core::trimText(header->value));
}

// Where the bytes of an answer go: to `deliver` for the last answer, nowhere
// for a redirection (a few KiB at most). `deliver` answers false to abandon.
struct BodyRoute {
  CURL* handle = nullptr;
  std::function<bool(std::string_view)> deliver;
  std::size_t dropped = 0;
};

// Body bytes arrive only after the headers, so the status and Location of the current answer can
// already be read here.
std::size_t routeBody(char* data, std::size_t size, std::size_t count, void* target) {
  auto& route = *static_cast<BodyRoute*>(target);
  const std::size_t bytes = size * count;
  if (redirectLocation(route.handle)) {
    route.dropped += bytes;
    // Returning 0 makes libcurl abort with a write error. Redirection bodies are therefore capped
    // at the manifest limit, and the cap is reset for each hop.
    return route.dropped > kMaxManifestBytes ? 0 : bytes;
  }
  // A sink that answers false turns into a write error, and follow reports it as a failure.
  return route.deliver(std::string_view(data, bytes)) ? bytes : 0;
}

// How a followed transfer ended: on an answer that is not a redirection (its
// status), on a redirection the check refused, or on a failure (its text).
struct Followed {
  enum class Ending { answered, refused, failed } ending = Ending::failed;
  long status = 0;
  std::string error;
};

Followed follow(Transfer& transfer, std::string url, std::chrono::seconds timeout, const RedirectCheck& mayFollow,
                std::function<bool(std::string_view)> deliver) {
  using Ending = Followed::Ending;
  CURL* curl = transfer.handle.get();
  BodyRoute route{.handle = curl, .deliver = std::move(deliver)};
  if (curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, routeBody) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &route) != CURLE_OK) {
    return {.error = std::string(kTransferUnavailable)};
  }
  using Clock = std::chrono::steady_clock;
  // The deadline is fixed once, so every hop draws on the same budget.
  const auto deadline = Clock::now() + timeout;
  for (int redirections = 0;; ++redirections) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // For example, with a 12 s budget where the first hop took 11.5 s, the next hop is given 500
    // ms. Once nothing is left, no request is sent.
    if (left.count() <= 0) return {.error = curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)};
    // The buffer is cleared so that text from an earlier hop cannot be reported for this one.
    transfer.error[0] = '\0';
    route.dropped = 0;
    if (curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) != CURLE_OK ||
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count())) != CURLE_OK) {
      return {.error = std::string(kTransferUnavailable)};
    }
    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) return {.error = failureText(transfer, code)};
    const auto location = redirectLocation(curl);
    if (!location) {
      long status = 0;
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
      return {.ending = Ending::answered, .status = status};
    }
    // `redirections` counts the hops already followed. With a limit of 5 there are at most six
    // requests, and a sixth redirection is a failure.
    if (redirections == kMaxRedirections) return {.error = curl_easy_strerror(CURLE_TOO_MANY_REDIRECTS)};
    // The Location is resolved against the address that sent it, not against the first one.
    auto next = resolveAddress(url, *location);
    if (!next) return {.error = "Redirection invalide ou hors HTTPS."};
    // The check sees the normalised address before anything is sent to it. The same spelling is
    // then the one requested.
    if (!mayFollow(*next)) return {.ending = Ending::refused};
    url = std::move(*next);
  }
}

// Retries when a signal interrupts a write. It stops at the first error or zero-length write and
// returns the bytes written so far, so the caller detects a short write by comparing with the
// size.
std::size_t writeAll(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t wrote = ::write(fd, data.data() + done, data.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return done;
    done += static_cast<std::size_t>(wrote);
  }
  return done;
}

}  // namespace

ManifestAnswer fetchManifest(const std::string& url, const TransferOptions& options, const RedirectCheck& mayFollow) {
  Transfer transfer;
  if (!prepare(transfer, options) || !append(transfer.headers, "Accept: application/json") ||
      curl_easy_setopt(transfer.handle.get(), CURLOPT_HTTPHEADER, transfer.headers.get()) != CURLE_OK) {
    return {.error = std::string(kTransferUnavailable)};
  }
  std::string body;
  bool tooLarge = false;
  const Followed followed = follow(transfer, url, kManifestTimeout, mayFollow, [&](std::string_view data) {
    // For example, with the body 10 bytes under the limit and a 20-byte chunk arriving, the flag
    // is set and the transfer aborts. It is checked before the ending because that abort reads as
    // an ordinary failure.
    tooLarge = body.size() + data.size() > kMaxManifestBytes;
    if (!tooLarge) body.append(data);
    return !tooLarge;
  });
  if (tooLarge) {
    return {.error = "Manifeste trop volumineux : " + std::to_string(kMaxManifestBytes / 1024) + " Kio au plus."};
  }
  switch (followed.ending) {
    case Followed::Ending::refused:
      return {.refused = true};
    case Followed::Ending::failed:
      return {.error = followed.error};
    case Followed::Ending::answered:
      break;
  }
  // Statuses outside 1 to 65535 are reported as 0, the same as having no answer.
  return {.status = followed.status > 0 && followed.status <= 0xffff ? static_cast<int>(followed.status) : 0,
          .body = std::string(core::trimText(body))};
}

std::optional<DownloadFailure> downloadFile(const std::string& url, const std::filesystem::path& path,
                                            const TransferOptions& options, const RedirectCheck& mayFollow) {
  // O_EXCL with O_NOFOLLOW makes open fail on any existing entry, a symbolic link included. Mode
  // 0600 can only be narrowed by the umask.
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (file.get() < 0) return DownloadFailure{.started = false, .text = std::strerror(errno)};

  Transfer transfer;
  // FAILONERROR makes an HTTP status of 400 or above a transfer failure, so an error page is never
  // written. MAXFILESIZE refuses a size announced beyond the limit, and the sink enforces the
  // limit when no size is announced.
  if (!prepare(transfer, options) ||
      curl_easy_setopt(transfer.handle.get(), CURLOPT_FAILONERROR, 1L) != CURLE_OK ||
      curl_easy_setopt(transfer.handle.get(), CURLOPT_MAXFILESIZE_LARGE,
                       static_cast<curl_off_t>(kMaxInstallerBytes)) != CURLE_OK) {
    return DownloadFailure{.started = false, .text = std::string(kTransferUnavailable)};
  }
  std::uint64_t written = 0;
  const Followed followed = follow(transfer, url, kInstallerTimeout, mayFollow, [&](std::string_view data) {
    // `written` counts only the bytes of the final answer, because redirection bodies never reach
    // the sink.
    if (written + data.size() > kMaxInstallerBytes || writeAll(file.get(), data) != data.size()) return false;
    written += data.size();
    return true;
  });
  switch (followed.ending) {
    case Followed::Ending::refused:
      // On refusal or failure the partly written file stays at `path`, and the destructor closes
      // it.
      return DownloadFailure{.started = true, .refused = true};
    case Followed::Ending::failed:
      return DownloadFailure{.started = true, .text = followed.error};
    case Followed::Ending::answered:
      break;
  }
  // A close that fails means buffered data may be lost, so the download counts as failed.
  if (!file.close()) return DownloadFailure{.started = true, .text = std::strerror(errno)};
  return std::nullopt;
}

}  // namespace lexora::updates
