#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::updates {

inline constexpr std::string_view kDefaultMakerHost = "talmor.com";
// What this host asks for and installs: the Debian package.
inline constexpr std::string_view kUpdatePlatform = "linux";

// The maker's manifest addresses, in the order they are tried, each with
// app=<slug>&current=<version>&platform=linux appended (values URL-encoded).
std::vector<std::string> manifestEndpoints(std::string_view makerHost, std::string_view slug,
                                           std::string_view installedVersion);

// The address in its normal spelling (normaliseAddress) when that spelling
// is on the allow-list, else nullopt; what is requested is that spelling.
// The maker's host with or without "www.", then for a manifest one of the two
// manifest paths exactly (the second with its rest_route as the first query
// parameter), for an installer any path. Every redirection of an update
// transfer must land on the installer list.
std::optional<std::string> allowedManifestAddress(std::string_view url, std::string_view makerHost);
std::optional<std::string> allowedInstallerAddress(std::string_view url, std::string_view makerHost);

}  // namespace lexora::updates
