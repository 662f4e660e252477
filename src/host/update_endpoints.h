#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lexora::host {

inline constexpr std::string_view kDefaultMakerHost = "talmor.com";
// What this host asks for and installs: the Debian package.
inline constexpr std::string_view kUpdatePlatform = "linux";

// The maker's manifest addresses, in the order they are tried, each with
// app=<slug>&current=<version>&platform=linux appended (values URL-encoded).
std::vector<std::string> manifestEndpoints(std::string_view makerHost, std::string_view slug,
                                           std::string_view installedVersion);

// Prefix tests on the raw address, case-sensitive, the maker's host with or
// without "www.": one of the two manifest paths for a manifest, any path for
// an installer.
bool isAllowedManifestAddress(std::string_view url, std::string_view makerHost);
bool isAllowedInstallerAddress(std::string_view url, std::string_view makerHost);

}  // namespace lexora::host
