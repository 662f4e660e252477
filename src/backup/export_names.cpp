/*
 * Builds the two pieces of exported file names; backupFileName and listBackups both rely on these
 * giving the same text for the same instant.
 */
#include "backup/export_names.h"

#include "core/profile.h"
#include "core/text.h"

#include <chrono>

namespace lexora::backup {

std::string lowerProfileCode() { return core::lowerCase(core::appProfile().codeCourt); }

std::string millisecondsText(core::TimePoint instant) {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count());
}

}  // namespace lexora::backup
