#pragma once

#include "agenda/calendar_days.h"
#include "agenda/holidays.h"
#include "core/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace lexora::agenda {

enum class DelayUnit { Days, Weeks, Months };

// "jours", "semaines" or "mois".
std::optional<DelayUnit> parseDelayUnit(std::string_view name);

struct Deadline {
  Day date;
  // "01/12/2026 + 1 mois = 01/01/2027, férié → 02/01/2027"
  std::string explication;
};

// A procedural delay counted from `start`: days and weeks by the calendar,
// months to the same day number or the last day of a shorter month; a
// deadline falling on a Saturday, a Sunday or a holiday moves to the next
// working day, step by step, each step said in the explanation.
Result<Deadline> computeDeadline(Day start, long long quantity, DelayUnit unit, const HolidayCalendar& holidays);

}  // namespace lexora::agenda
