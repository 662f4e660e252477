/*
 * Computes a procedural deadline and the sentence that explains it. computeDeadline checks the
 * quantity against a ceiling for its unit from unitText, then adds the delay as calendar days, as
 * weeks, or through addMonths. It then steps forward over the HolidayCalendar's non-working days
 * and names each run of days off by its dayOffReason in the explanation.
 */
#include "agenda/deadline_calculator.h"

#include <string>

namespace lexora::agenda {

namespace {

struct UnitText {
  std::string_view singular;
  std::string_view plural;
  long long maximum;
};

// About ten years of each unit.
UnitText unitText(DelayUnit unit) {
  switch (unit) {
    case DelayUnit::Days:
      return {"jour", "jours", 3660};
    case DelayUnit::Weeks:
      return {"semaine", "semaines", 522};
    case DelayUnit::Months:
      return {"mois", "mois", 120};
  }
  return {"jour", "jours", 3660};
}

// Why a day is not worked; a holiday on a weekend is said as the holiday.
std::string_view dayOffReason(Day day, const HolidayCalendar& holidays) {
  return holidays.isHoliday(day) ? "férié" : "week-end";
}

}  // namespace

std::optional<DelayUnit> parseDelayUnit(std::string_view name) {
  if (name == "jours") return DelayUnit::Days;
  if (name == "semaines") return DelayUnit::Weeks;
  if (name == "mois") return DelayUnit::Months;
  return std::nullopt;
}

Result<Deadline> computeDeadline(Day start, long long quantity, DelayUnit unit, const HolidayCalendar& holidays) {
  const UnitText text = unitText(unit);
  if (quantity < 0 || quantity > text.maximum) {
    return Error{"Le délai doit être compris entre 0 et " + std::to_string(text.maximum) + " " +
                 std::string(text.plural) + "."};
  }
  // The range check above keeps this cast to int within range.
  const int count = static_cast<int>(quantity);
  Day date = unit == DelayUnit::Months ? addMonths(start, count)
                                       : start + std::chrono::days{unit == DelayUnit::Weeks ? 7 * count : count};
  std::string explication = businessDay(start) + " + " + std::to_string(count) + " " +
                            std::string(count > 1 ? text.plural : text.singular) + " = " + businessDay(date);
  // Take a Saturday date followed by a Sunday and a holiday Monday. The inner loop passes the
  // weekend and stops at Monday because its reason differs, and the outer loop then passes Monday.
  // The explanation gets ", week-end → <Monday>, férié → <Tuesday>".
  while (!holidays.isWorkingDay(date)) {
    const std::string_view reason = dayOffReason(date, holidays);
    do {
      date += std::chrono::days{1};
    } while (!holidays.isWorkingDay(date) && dayOffReason(date, holidays) == reason);
    explication.append(", ").append(reason).append(" → ").append(businessDay(date));
  }
  // Round-tripping through parseIsoDay rejects a result outside the days it accepts.
  if (!parseIsoDay(isoDay(date))) return Error{"L'échéance calculée dépasse l'année 2100."};
  return Deadline{date, std::move(explication)};
}

}  // namespace lexora::agenda
