/*
 * Decides which dated backup files in a folder may be deleted under a daily, weekly and monthly
 * policy. parseRetention reads the policy from "d,w,m" text; listBackups keeps only files whose
 * names are exactly what backupFileName gives for the instant they carry; backupsToRemove sorts
 * those newest first, lets each rule mark the newest of its recent periods in one shared kept
 * vector, and returns the unmarked names. Periods are UTC days, Monday-started weeks and calendar
 * months, each mapped to an integer so that equal numbers mean the same period.
 */
#include "backup/backup_retention.h"

#include "backup/backup_operations.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <functional>
#include <set>

namespace lexora::backup {

namespace {

constexpr int kMaxKeptPerRule = 1000;

std::int64_t utcDayOf(core::TimePoint instant) {
  // floor rounds toward the past, so an instant 1 ms before the epoch falls on day -1, not day 0.
  return std::chrono::floor<std::chrono::days>(instant).time_since_epoch().count();
}

// Weeks start on Monday: 1970-01-01 was a Thursday.
std::int64_t utcWeekOf(core::TimePoint instant) {
  // The shift of 3 puts Monday at a multiple of 7: day 0, a Thursday, gives 3 and week 0; day 4, a
  // Monday, gives 7 and opens week 1.
  const std::int64_t day = utcDayOf(instant) + 3;
  // Floor division for negative days: day -3, the Monday before day 0, gives 0 and shares week 0;
  // day -4 gives (-1-6)/7 = -1.
  return day >= 0 ? day / 7 : (day - 6) / 7;
}

std::int64_t utcMonthOf(core::TimePoint instant) {
  const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(instant)};
  // Consecutive months differ by one across a year's end: December of year y gives 12y+12 and
  // January of y+1 gives 12y+13.
  return static_cast<std::int64_t>(static_cast<int>(date.year())) * 12 + static_cast<unsigned>(date.month());
}

// Marks the newest backup of each of the last `count` periods; `newestFirst`
// is sorted from the newest.
void keepNewestPerPeriod(const std::vector<DatedBackup>& newestFirst, int count,
                         const std::function<std::int64_t(core::TimePoint)>& periodOf, std::vector<bool>& kept) {
  // Empty at first, so the first backup always opens a period; as the list runs newest first, the
  // first backup of each run of equal periods is that period's newest.
  std::optional<std::int64_t> lastPeriod;
  int periods = 0;
  // A count of 0 marks nothing, and periods with no backup are not counted.
  for (std::size_t i = 0; i < newestFirst.size() && periods < count; ++i) {
    const std::int64_t period = periodOf(newestFirst[i].madeAt);
    if (period == lastPeriod) continue;
    lastPeriod = period;
    // Marks from earlier rules are never cleared, so a backup kept by one rule still counts as its
    // period's pick for the others.
    kept[i] = true;
    ++periods;
  }
}

}  // namespace

std::optional<RetentionPolicy> parseRetention(std::string_view text) {
  int values[3] = {};
  const char* position = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (position == end || *position != ',') return std::nullopt;
      ++position;
    }
    const auto [next, failure] = std::from_chars(position, end, values[i]);
    // from_chars refuses a leading sign or space and reports overflow as an error; "7,4,12" gives
    // {7,4,12}, while "7,4" fails at the missing comma.
    if (failure != std::errc{} || next == position || values[i] < 0 || values[i] > kMaxKeptPerRule) {
      return std::nullopt;
    }
    position = next;
  }
  // Trailing text such as "7,4,12," is refused here.
  if (position != end) return std::nullopt;
  return RetentionPolicy{.daily = values[0], .weekly = values[1], .monthly = values[2]};
}

std::vector<DatedBackup> listBackups(const std::filesystem::path& folder) {
  std::vector<DatedBackup> found;
  std::error_code failure;
  for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
    // is_regular_file follows links, so symbolic links must be excluded on their own.
    if (!entry.is_regular_file(failure) || entry.is_symlink(failure)) continue;
    const std::string name = entry.path().filename().string();
    // The instant is the run of digits of the name; the name must then be
    // exactly the one a backup of that instant gets.
    const auto first = name.find_first_of("0123456789");
    if (first == std::string::npos) continue;
    std::int64_t milliseconds = 0;
    // The first run of digits is read; a run too long for int64 fails and the file is skipped.
    const auto [next, bad] = std::from_chars(name.data() + first, name.data() + name.size(), milliseconds);
    if (bad != std::errc{}) continue;
    const core::TimePoint instant{std::chrono::milliseconds(milliseconds)};
    // The round trip refuses leading zeros, other prefixes and other suffixes.
    if (backupFileName(instant) == name) found.push_back({name, instant});
  }
  return found;
}

std::vector<std::string> backupsToRemove(std::vector<DatedBackup> backups, const RetentionPolicy& policy) {
  std::sort(backups.begin(), backups.end(),
            [](const DatedBackup& a, const DatedBackup& b) { return a.madeAt > b.madeAt; });
  std::vector<bool> kept(backups.size(), false);
  // Marked before any rule, so the newest backup survives even a policy of 0,0,0.
  if (!kept.empty()) kept.front() = true;
  keepNewestPerPeriod(backups, policy.daily, utcDayOf, kept);
  keepNewestPerPeriod(backups, policy.weekly, utcWeekOf, kept);
  keepNewestPerPeriod(backups, policy.monthly, utcMonthOf, kept);
  std::vector<std::string> removed;
  for (std::size_t i = 0; i < backups.size(); ++i) {
    if (!kept[i]) removed.push_back(backups[i].fileName);
  }
  return removed;
}

}  // namespace lexora::backup
