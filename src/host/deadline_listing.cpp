/*
 * Turns the store's dated items into one tab-separated text line each for the deadline listing.
 * parseListingDays checks the day count. listDeadlines reads the agenda settings, then the items
 * from the local day of `now` to that day plus the count, and formats each with deadlineLine. A
 * failed read writes the store's message to the error stream and returns 1 before any line is
 * printed.
 */
#include "host/deadline_listing.h"

#include <charconv>

namespace lexora::host {

namespace {

// Cap passed to readDatedItems, so one listing never gathers more than this many items however
// many days are asked.
constexpr std::size_t kMaxListedItems = 5000;

// Replacing these characters keeps each item on one output line with a fixed number of
// tab-separated fields.
std::string oneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

}  // namespace

std::optional<int> parseListingDays(std::string_view text) {
  int days = 0;
  // from_chars accepts a leading minus and stops at the first other character, so the end check
  // rejects "7j" and the sign check rejects "-1"; "366" gives 366 and "367" gives nullopt.
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), days);
  if (text.empty() || failure != std::errc() || end != text.data() + text.size() || days < 0 ||
      days > kMaxListingDays) {
    return std::nullopt;
  }
  return days;
}

std::string deadlineLine(const agenda::DatedItem& item) {
  std::string flags;
  if (item.cloture) flags = "cloture";
  if (item.preEcheance) flags += flags.empty() ? "pre-echeance" : ",pre-echeance";
  std::string line = agenda::isoDay(item.date);
  if (flags.empty()) flags = "-";
  const std::string time = item.heure.value_or("-");
  for (const std::string_view field : {std::string_view(time), std::string_view(item.moduleId),
                                       std::string_view(item.champ), std::string_view(item.id),
                                       std::string_view(item.libelle), std::string_view(item.statut),
                                       std::string_view(flags)}) {
    line.append("\t").append(oneLine(field));
  }
  return line;
}

int listDeadlines(store::RecordStore& records, int days, std::chrono::system_clock::time_point now,
                  std::ostream& out, std::ostream& err) {
  auto settings = agenda::readAgendaSettings(records);
  if (!settings) {
    err << settings.error() << "\n";
    return 1;
  }
  const agenda::Day today = agenda::localDay(now);
  auto items = agenda::readDatedItems(records, *settings, today, today + std::chrono::days{days}, kMaxListedItems);
  if (!items) {
    err << items.error() << "\n";
    return 1;
  }
  for (const auto& item : *items) out << deadlineLine(item) << "\n";
  return 0;
}

}  // namespace lexora::host
