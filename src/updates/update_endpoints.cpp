#include "updates/update_endpoints.h"

#include "updates/update_address.h"

#include <array>

namespace lexora::updates {

namespace {

// Tried in this order; the second already carries its route in the query, so further parameters
// follow with "&".
constexpr std::array<std::string_view, 2> kManifestPaths = {
    "/wp-json/talmor/v2/update/manifest",
    "/index.php?rest_route=/talmor/v2/update/manifest",
};

// The host's two spellings, each as "https://<host>".
std::array<std::string, 2> makerOrigins(std::string_view makerHost) {
  const std::string host(makerHost);
  return {"https://www." + host, "https://" + host};
}

// As a browser's encodeURIComponent: letters, digits and -_.!~*'() are kept.
std::string encodeComponent(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      std::string_view("-_.!~*'()").find(c) != std::string_view::npos;
    // A byte above 127 is neither a letter nor a digit under either signedness of char, and is
    // escaped from its unsigned value; a space becomes "%20", "+" becomes "%2B".
    if (kept) {
      encoded.push_back(c);
    } else {
      encoded += {'%', kHex[byte >> 4], kHex[byte & 0x0f]};
    }
  }
  return encoded;
}

}  // namespace

std::vector<std::string> manifestEndpoints(std::string_view makerHost, std::string_view slug,
                                           std::string_view installedVersion) {
  const std::string query = "app=" + encodeComponent(slug) + "&current=" + encodeComponent(installedVersion) +
                            "&platform=" + encodeComponent(kUpdatePlatform);
  std::vector<std::string> endpoints;
  for (const auto path : kManifestPaths) {
    std::string address = makerOrigins(makerHost)[0] + std::string(path);
    // Example: the second path already holds "?rest_route=...", so the query joins with "&"; the
    // first path takes "?".
    address += (address.find('?') == std::string::npos ? "?" : "&") + query;
    endpoints.push_back(std::move(address));
  }
  return endpoints;
}

std::optional<std::string> allowedManifestAddress(std::string_view url, std::string_view makerHost) {
  auto normal = normaliseAddress(url);
  if (!normal) return std::nullopt;
  for (const auto& origin : makerOrigins(makerHost)) {
    for (const auto path : kManifestPaths) {
      const std::string allowed = origin + std::string(path);
      // starts_with alone would also accept a longer path such as ".../manifestX", hence the test
      // of what follows.
      if (!normal->starts_with(allowed)) continue;
      // The path, or the rest_route parameter, ends where the allowed one does.
      const std::string_view after = std::string_view(*normal).substr(allowed.size());
      const char separator = path.find('?') == std::string_view::npos ? '?' : '&';
      // Accepted only when nothing follows or the next character opens the query (first path) or
      // starts a further parameter (second path); ".../manifest/x" fails.
      if (after.empty() || after.front() == separator) return normal;
    }
  }
  return std::nullopt;
}

std::optional<std::string> allowedInstallerAddress(std::string_view url, std::string_view makerHost) {
  auto normal = normaliseAddress(url);
  if (!normal) return std::nullopt;
  for (const auto& origin : makerOrigins(makerHost)) {
    // Requiring "/" after the origin keeps a longer host or a port from matching, and refuses an
    // address with no path.
    if (normal->starts_with(origin + "/")) return normal;
  }
  return std::nullopt;
}

}  // namespace lexora::updates
