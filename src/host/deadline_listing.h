#pragma once

#include "agenda/dated_items.h"
#include "store/record_store.h"

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace lexora::host {

inline constexpr int kDefaultListingDays = 7;
inline constexpr int kMaxListingDays = 366;

// "--jours" N: a whole number of days from 0 to kMaxListingDays.
std::optional<int> parseListingDays(std::string_view text);

// One item as `lexora echeances` prints it: day, time or "-", module, field,
// id, label, status and flags, separated by tabs (tabs and line breaks
// inside texts become spaces).
std::string deadlineLine(const agenda::DatedItem& item);

// `lexora echeances`: the followed items of the store from the local day of
// `now` to `days` later, one line each; 1 with a French message when the
// store cannot be read.
int listDeadlines(store::RecordStore& records, int days, std::chrono::system_clock::time_point now,
                  std::ostream& out, std::ostream& err);

}  // namespace lexora::host
