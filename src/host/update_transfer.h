#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lexora::host {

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

// The answer to a manifest request: the HTTP status and the body, trimmed, of
// the last answer after redirects; with no answer, status 0 and what failed.
struct ManifestAnswer {
  int status = 0;
  std::string body;
  std::string error;
};

// GET with "Accept: application/json", over HTTPS only (redirects too),
// certificates verified, abandoned after kManifestTimeout. Blocks.
ManifestAnswer fetchManifest(const std::string& url, const TransferOptions& options);

// Why a download did not give a whole file: `started` false when the
// transfer could not even begin (the file could not be created), true when it
// ended on an HTTP error, a network failure or the time-out.
struct DownloadFailure {
  bool started = false;
  std::string text;
};

// Writes the answer's body into a new owner-only file at `path` (an existing
// entry there makes it fail), over HTTPS only, abandoned after
// kInstallerTimeout or beyond kMaxInstallerBytes. Blocks.
std::optional<DownloadFailure> downloadFile(const std::string& url, const std::filesystem::path& path,
                                            const TransferOptions& options);

}  // namespace lexora::host
