#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::updates {

inline constexpr std::chrono::seconds kManifestTimeout{12};
inline constexpr std::chrono::seconds kInstallerTimeout{180};
inline constexpr std::string_view kUpdateUserAgent = "TALMOR-App/2.1";
// A manifest is a few hundred bytes; an installer package a few tens of MiB.
inline constexpr std::size_t kMaxManifestBytes = 1024 * 1024;
inline constexpr std::uint64_t kMaxInstallerBytes = 512ULL * 1024 * 1024;

// How the update transfers reach the maker: the system's certificates unless
// a CA bundle is named, and host-to-address overrides ("host:port:address").
struct TransferOptions {
  std::string caBundle;
  std::vector<std::string> resolve;
};

// At most this many redirections are followed in one transfer.
inline constexpr int kMaxRedirections = 5;

// Whether a redirection may be followed to an address, given in its normal
// spelling (normaliseAddress); asked before anything is sent to it.
using RedirectCheck = std::function<bool(std::string_view address)>;

// The answer to a manifest request: the HTTP status and the body, trimmed, of
// the last answer after redirects; with no answer, status 0 and what failed.
// `refused` when a redirection led to an address the check refused.
struct ManifestAnswer {
  int status = 0;
  std::string body;
  std::string error;
  bool refused = false;
};

// The transfers follow redirections themselves: each Location is resolved
// against the address it came from, normalised, checked, and only then
// requested, in that spelling; a redirection's own body is dropped. HTTPS
// only, certificates verified; a Location that does not resolve to an HTTPS
// address, or one redirection too many, is a failure. `url` is requested as
// it is spelt: the caller normalises and checks it first.

// GET with "Accept: application/json", abandoned after kManifestTimeout for
// all redirections together. Blocks.
ManifestAnswer fetchManifest(const std::string& url, const TransferOptions& options, const RedirectCheck& mayFollow);

// Why a download did not give a whole file: `started` false when the
// transfer could not even begin (the file could not be created), true when it
// ended on an HTTP error, a network failure, the time-out or a redirection
// the check refused (`refused`).
struct DownloadFailure {
  bool started = false;
  std::string text;
  bool refused = false;
};

// Writes the answer's body into a new owner-only file at `path` (an existing
// entry there makes it fail), over HTTPS only, abandoned after
// kInstallerTimeout or beyond kMaxInstallerBytes. Only the last answer's
// body is written. Blocks.
std::optional<DownloadFailure> downloadFile(const std::string& url, const std::filesystem::path& path,
                                            const TransferOptions& options, const RedirectCheck& mayFollow);

}  // namespace lexora::updates
