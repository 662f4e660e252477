/*
 * Tells whether a day is a holiday for an office, using a table of month/day holidays per country
 * code, built once, plus the user's own dates. HolidayCalendar keeps a pointer to its country's
 * entry and a sorted copy of the user's dates. isHoliday checks both, and isWorkingDay also rules
 * out the weekend.
 */
#include "agenda/holidays.h"

#include <algorithm>
#include <map>
#include <string>

namespace lexora::agenda {

namespace {

using Table = std::map<std::string_view, std::vector<MonthDay>, std::less<>>;

// New Year, Labour Day and Christmas everywhere, then each country's
// national days; Assumption and All Saints where they are public holidays.
const Table& holidayTable() {
  // The transparent std::less<> lets find take a string_view without building a key. The static
  // table is built on the first call.
  static const Table table = {
      {"CM", {{1, 1}, {2, 11}, {5, 1}, {5, 20}, {8, 15}, {12, 25}}},
      {"CF", {{1, 1}, {3, 29}, {5, 1}, {6, 30}, {8, 13}, {8, 15}, {11, 1}, {12, 1}, {12, 25}}},
      {"CG", {{1, 1}, {5, 1}, {6, 10}, {8, 15}, {11, 1}, {11, 28}, {12, 25}}},
      {"GA", {{1, 1}, {4, 17}, {5, 1}, {8, 15}, {8, 16}, {8, 17}, {11, 1}, {12, 25}}},
      {"TD", {{1, 1}, {3, 8}, {5, 1}, {5, 25}, {8, 11}, {11, 1}, {11, 28}, {12, 1}, {12, 25}}},
      {"BJ", {{1, 1}, {1, 10}, {5, 1}, {8, 1}, {8, 15}, {11, 1}, {12, 25}}},
      {"BF", {{1, 1}, {1, 3}, {3, 8}, {5, 1}, {8, 5}, {8, 15}, {11, 1}, {12, 11}, {12, 25}}},
      {"CI", {{1, 1}, {5, 1}, {8, 7}, {8, 15}, {11, 1}, {11, 15}, {12, 25}}},
      {"ML", {{1, 1}, {1, 20}, {3, 26}, {5, 1}, {5, 25}, {9, 22}, {12, 25}}},
      {"NE", {{1, 1}, {4, 24}, {5, 1}, {8, 3}, {12, 18}, {12, 25}}},
      {"SN", {{1, 1}, {4, 4}, {5, 1}, {8, 15}, {11, 1}, {12, 25}}},
      {"TG", {{1, 1}, {4, 27}, {5, 1}, {6, 21}, {8, 15}, {11, 1}, {12, 25}}},
      {"CD", {{1, 1}, {1, 4}, {1, 16}, {1, 17}, {4, 6}, {5, 1}, {5, 17}, {6, 30}, {8, 1}, {12, 25}}},
  };
  return table;
}

}  // namespace

const std::vector<MonthDay>& fixedHolidays(std::string_view countryCode) {
  static const std::vector<MonthDay> none;
  const auto& table = holidayTable();
  const auto found = table.find(countryCode);
  // Both possible results live in static storage, so the pointer HolidayCalendar keeps stays valid
  // after this call.
  return found == table.end() ? none : found->second;
}

HolidayCalendar::HolidayCalendar(std::string_view countryCode, std::vector<Day> userDays)
    : fixed_(&fixedHolidays(countryCode)), userDays_(std::move(userDays)) {
  // Sorted once so that isHoliday can use binary_search; duplicate dates do no harm.
  std::sort(userDays_.begin(), userDays_.end());
}

bool HolidayCalendar::isHoliday(Day day) const {
  const std::chrono::year_month_day date{day};
  const auto month = static_cast<unsigned>(date.month());
  const auto dayOfMonth = static_cast<unsigned>(date.day());
  // Fixed holidays ignore the year: {12, 25} matches 25 December of any year.
  const bool fixed = std::any_of(fixed_->begin(), fixed_->end(), [&](const MonthDay& holiday) {
    return holiday.month == month && holiday.day == dayOfMonth;
  });
  return fixed || std::binary_search(userDays_.begin(), userDays_.end(), day);
}

}  // namespace lexora::agenda
