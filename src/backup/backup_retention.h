#pragma once

#include "core/timestamps.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::backup {

// How many backups a destination keeps: the newest of each of the last
// `daily` days, `weekly` weeks and `monthly` months that have one.
struct RetentionPolicy {
  int daily = 7;
  int weekly = 4;
  int monthly = 12;
};

// "7,4,12": three whole numbers from 0 to 1000; no value for anything else.
std::optional<RetentionPolicy> parseRetention(std::string_view text);

// A backup file found in a destination, with the instant its name carries.
struct DatedBackup {
  std::string fileName;
  core::TimePoint madeAt;
};

// The backup files of this program in `folder`: only names of the backup
// pattern, so that nothing else the folder holds is ever pruned.
std::vector<DatedBackup> listBackups(const std::filesystem::path& folder);

// The names of the backups the policy lets go. Periods are counted in UTC,
// as restic counts them: a backup kept by one rule still counts for the
// others. The newest backup is always kept, whatever the policy.
std::vector<std::string> backupsToRemove(std::vector<DatedBackup> backups, const RetentionPolicy& policy);

}  // namespace lexora::backup
