#pragma once

#include "platform/platform_paths.h"
#include "updates/update_endpoints.h"
#include "updates/update_transfer.h"

#include <filesystem>
#include <string>
#include <vector>

namespace lexora::updates {

// What the update commands work with. The program's come from
// updateSettings; tests give their own host, certificate, folder and keys.
struct UpdateSettings {
  std::string makerHost{kDefaultMakerHost};
  // The owner-only folder the installer is downloaded into.
  std::filesystem::path folder;
  TransferOptions transfer;
  // The Ed25519 public keys (base64url) any of which may sign a manifest.
  std::vector<std::string> signingKeys;
  std::string installedVersion;
};

// The program's: the profile's keys and version, "updates" in the data
// folder, and LEXORA_MAKER_HOST, LEXORA_CA_BUNDLE and LEXORA_RESOLVE
// (entries "host:port:address" separated by blanks) when set.
UpdateSettings updateSettings(const std::filesystem::path& dataDir, const platform::EnvironmentLookup& environment);

}  // namespace lexora::updates
