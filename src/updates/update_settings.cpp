/*
 * Builds the program's update settings from the profile and the data folder, then lets three
 * environment variables override the host, the CA bundle and the resolve list.
 */
#include "updates/update_settings.h"

#include "core/profile.h"

#include <sstream>

namespace lexora::updates {

UpdateSettings updateSettings(const std::filesystem::path& dataDir, const platform::EnvironmentLookup& environment) {
  const core::AppProfile& profile = core::appProfile();
  UpdateSettings settings{.folder = dataDir / "updates",
                          .signingKeys = {profile.clesPubliquesBase64Url.begin(), profile.clesPubliquesBase64Url.end()},
                          .installedVersion = std::string(profile.version)};
  // A variable that is set but empty keeps the default host or the system certificates.
  if (auto host = environment("LEXORA_MAKER_HOST"); host && !host->empty()) settings.makerHost = *host;
  if (auto bundle = environment("LEXORA_CA_BUNDLE"); bundle && !bundle->empty()) settings.transfer.caBundle = *bundle;
  if (auto resolve = environment("LEXORA_RESOLVE")) {
    std::istringstream entries(*resolve);
    // Entries are split on any whitespace, so a LEXORA_RESOLVE that is empty or all blanks adds no
    // entries.
    for (std::string entry; entries >> entry;) settings.transfer.resolve.push_back(entry);
  }
  return settings;
}

}  // namespace lexora::updates
