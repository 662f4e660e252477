/*
 * Sends desktop reminders for dated items that are due soon, and remembers what was sent so that
 * nothing repeats. Each tick reads the agenda settings, reads the items dated from yesterday to a
 * horizon set by the longest lead time, and picks the lead times that have come due and are not
 * yet remembered. The remembered keys, pruned to recent days, are written to the store before any
 * notice reaches the sink, so a failed write sends nothing at all.
 */
#include "agenda/reminder_scheduler.h"

#include "core/json_members.h"
#include "core/schema.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <set>

namespace lexora::agenda {

namespace {

using nlohmann::json;
using std::chrono::system_clock;

constexpr std::string_view kSentKey = "rappels_envoyes";
constexpr std::size_t kMaxItems = 5000;
constexpr std::size_t kMaxRemembered = 20000;

// The local instant of a day at a time ("HH:MM") or at midnight.
system_clock::time_point localInstant(Day day, const std::optional<std::string>& time) {
  const std::chrono::year_month_day date{day};
  std::tm local{};
  local.tm_year = static_cast<int>(date.year()) - 1900;
  local.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  local.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  if (time) {
    local.tm_hour = ((*time)[0] - '0') * 10 + ((*time)[1] - '0');
    local.tm_min = ((*time)[3] - '0') * 10 + ((*time)[4] - '0');
  }
  // Setting -1 lets mktime decide whether daylight saving applies on that day.
  local.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&local));
}

// The key is table, id, champ, day and lead minutes joined by colons, with ":pre" for a
// pre-deadline item, so a moved date or another lead time gives a new key.
std::string noticeKey(const DatedItem& item, int minutes) {
  return item.table + ":" + item.id + ":" + item.champ + ":" + isoDay(item.date) + ":" + std::to_string(minutes) +
         (item.preEcheance ? ":pre" : "");
}

ReminderNotice noticeOf(const DatedItem& item, const std::string& key) {
  const core::ModuleDefinition* module = core::moduleById(item.moduleId);
  std::string body = item.libelle + " — " + businessDay(item.date);
  if (item.heure) body += " à " + *item.heure;
  if (module != nullptr) body += " (" + std::string(module->nomCourt) + ")";
  return {key, std::string(item.preEcheance ? "Pré-échéance : " : "Échéance : ") + item.libelleChamp, body};
}

// The remembered keys, each with the day of its item, as stored.
std::map<std::string, std::string> readSent(const std::optional<json>& stored) {
  std::map<std::string, std::string> sent;
  if (!stored || !stored->is_array()) return sent;
  for (const auto& entry : *stored) {
    const std::string key = core::textMember(entry, "cle");
    if (!key.empty()) sent[key] = core::textMember(entry, "jour");
  }
  return sent;
}

}  // namespace

ReminderScheduler::ReminderScheduler(store::RecordStore& store, WallClock clock, ReminderSink sink)
    : store_(store), clock_(std::move(clock)), sink_(std::move(sink)) {}

Result<std::size_t> ReminderScheduler::tick() {
  const system_clock::time_point now = clock_();
  const Day today = localDay(now);
  auto settings = readAgendaSettings(store_);
  if (!settings) return settings.failure();
  // The first lead time is taken as the longest. For example, 2880 minutes gives 2880 / 1440 + 2 =
  // 4 days past today as the upper bound of the read.
  const int longest = settings->reminderMinutes.empty() ? 0 : settings->reminderMinutes.front();
  const auto horizon = std::chrono::days{longest / 1440 + 2};
  auto items = readDatedItems(store_, *settings, today - std::chrono::days{1}, today + horizon, kMaxItems);
  if (!items) return items.failure();
  auto stored = store_.readValue("meta", kSentKey);
  if (!stored) return stored.failure();
  std::map<std::string, std::string> sent = readSent(*stored);

  std::vector<ReminderNotice> notices;
  for (const auto& item : *items) {
    if (item.cloture) continue;
    const auto start = localInstant(item.date, item.heure);
    // An all-day item is still ahead until its day ends.
    const auto end = item.heure ? start : localInstant(item.date + std::chrono::days{1}, std::nullopt);
    if (now >= end) continue;
    // A pre-deadline item has only a lead of 0, so it is due from its own start.
    const std::vector<int> leads = item.preEcheance ? std::vector<int>{0} : settings->reminderMinutes;
    std::optional<std::string> shortestDue;
    // Every lead time that is due is marked as sent. The key kept last is the shortest due lead,
    // and it names the one notice. Example: with leads 1440 and 60 and the item 30 minutes ahead,
    // both keys are marked and the notice uses the 60 key.
    for (const int minutes : leads) {  // largest first
      if (now < start - std::chrono::minutes{minutes}) continue;
      const std::string key = noticeKey(item, minutes);
      if (sent.contains(key)) continue;
      sent[key] = isoDay(item.date);
      shortestDue = key;
    }
    if (shortestDue) notices.push_back(noticeOf(item, *shortestDue));
  }
  // With nothing to send, the store is not written, so no pruning happens on such ticks.
  if (notices.empty()) return std::size_t{0};

  // Remembered before anything is shown: a failure to write shows nothing
  // rather than the same notice again at the next start.
  const std::string oldest = isoDay(today - std::chrono::days{1});
  json remembered = json::array();
  for (const auto& [key, day] : sent) {
    // Days are compared as text, and only keys of yesterday or later are kept. The cap applies in
    // the map's key order, so past 20000 the keys that sort last are dropped.
    if (day >= oldest && remembered.size() < kMaxRemembered) remembered.push_back({{"cle", key}, {"jour", day}});
  }
  if (auto written = store_.writeValue("meta", kSentKey, remembered); !written) return written.failure();
  for (const auto& notice : notices) sink_(notice);
  return notices.size();
}

}  // namespace lexora::agenda
