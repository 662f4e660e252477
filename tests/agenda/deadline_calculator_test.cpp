/*
 * Checks computeDeadline against a table of cases, each building a HolidayCalendar from a country
 * code plus days the user adds. For each case it adds the delay to the start day and compares the
 * resulting day with the expected one. It also compares the French explication, which traces every
 * step from the raw sum through each holiday or weekend shift. Two more tests check the bounds on
 * the quantity and on the resulting year, and that each listed country knows its fixed holidays.
 */
#include "agenda/days.h"
#include "agenda/deadline_calculator.h"

#include <gtest/gtest.h>

namespace lexora::agenda {
namespace {

// One row of the table: start, expected and userHolidays are ISO days turned into Day by day(),
// and explication must match the calculator's text exactly, accents and arrows included.
struct DeadlineCase {
  std::string_view name;
  std::string_view country;
  std::vector<std::string_view> userHolidays;
  std::string_view start;
  long long quantity;
  DelayUnit unit;
  std::string_view expected;
  std::string_view explication;
};

TEST(DeadlineCalculator, CountsDelaysAndMovesToTheNextWorkingDay) {
  // Month delays keep the day number and clamp it to the last day of a shorter month (31/01 + 1
  // month gives 28/02 in 2026, 29/02 in 2028). A landing day that is a holiday or a weekend moves
  // forward, and the explication records each kind of shift. The chain rows show several holidays
  // in a row reported as a single férié step.
  const std::vector<DeadlineCase> cases = {
      {"un mois vers un 1er janvier férié", "CG", {}, "2026-12-01", 1, DelayUnit::Months, "2027-01-04",
       "01/12/2026 + 1 mois = 01/01/2027, férié → 02/01/2027, week-end → 04/01/2027"},
      {"31 janvier + 1 mois : fin février", "CG", {}, "2026-01-31", 1, DelayUnit::Months, "2026-03-02",
       "31/01/2026 + 1 mois = 28/02/2026, week-end → 02/03/2026"},
      {"année bissextile : 29 février", "CG", {}, "2028-01-31", 1, DelayUnit::Months, "2028-02-29",
       "31/01/2028 + 1 mois = 29/02/2028"},
      {"29 février + 12 mois", "CG", {}, "2028-02-29", 12, DelayUnit::Months, "2029-02-28",
       "29/02/2028 + 12 mois = 28/02/2029"},
      {"31 mars + 1 mois : 30 avril", "CG", {}, "2026-03-31", 1, DelayUnit::Months, "2026-04-30",
       "31/03/2026 + 1 mois = 30/04/2026"},
      {"jours vers un samedi", "CG", {}, "2026-12-02", 10, DelayUnit::Days, "2026-12-14",
       "02/12/2026 + 10 jours = 12/12/2026, week-end → 14/12/2026"},
      {"un jour vers un dimanche", "CG", {}, "2026-12-12", 1, DelayUnit::Days, "2026-12-14",
       "12/12/2026 + 1 jour = 13/12/2026, week-end → 14/12/2026"},
      {"semaines sans report", "CG", {}, "2026-12-01", 2, DelayUnit::Weeks, "2026-12-15",
       "01/12/2026 + 2 semaines = 15/12/2026"},
      {"zéro jour un jour ouvré", "CG", {}, "2026-12-14", 0, DelayUnit::Days, "2026-12-14",
       "14/12/2026 + 0 jour = 14/12/2026"},
      {"fête nationale du pays", "CG", {}, "2026-08-01", 14, DelayUnit::Days, "2026-08-17",
       "01/08/2026 + 14 jours = 15/08/2026, férié → 16/08/2026, week-end → 17/08/2026"},
      {"un autre pays n'a pas ce férié", "CM", {}, "2026-11-27", 1, DelayUnit::Days, "2026-11-30",
       "27/11/2026 + 1 jour = 28/11/2026, week-end → 30/11/2026"},
      {"férié saisi par l'utilisateur", "CG", {"2026-12-16"}, "2026-12-09", 1, DelayUnit::Weeks, "2026-12-17",
       "09/12/2026 + 1 semaine = 16/12/2026, férié → 17/12/2026"},
      {"chaîne de fériés puis week-end", "CG", {"2026-12-24", "2026-12-26"}, "2026-12-23", 1, DelayUnit::Days,
       "2026-12-28", "23/12/2026 + 1 jour = 24/12/2026, férié → 27/12/2026, week-end → 28/12/2026"},
      {"chaîne de fériés en semaine", "GA", {"2026-08-14"}, "2026-08-13", 1, DelayUnit::Days, "2026-08-18",
       "13/08/2026 + 1 jour = 14/08/2026, férié → 18/08/2026"},
  };
  // SCOPED_TRACE puts the row's name on any failure, since all rows share one test.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Day> user;
    for (const auto text : c.userHolidays) user.push_back(day(text));
    // User days join the country's own list; in the user-holiday row, a one-week delay lands on
    // 16/12 and moves to 17/12.
    const HolidayCalendar holidays(c.country, user);
    const auto deadline = computeDeadline(day(c.start), c.quantity, c.unit, holidays);
    // ASSERT rather than EXPECT, so a refused row stops before deadline's value is read.
    ASSERT_TRUE(deadline.ok()) << deadline.error();
    EXPECT_EQ(isoDay(deadline->date), c.expected);
    EXPECT_EQ(deadline->explication, c.explication);
  }
}

// A negative quantity is refused with the 0 to 3660 day range, and 121 months is refused as well.
// 120 months from 2099-12-01 passes that check but is refused for landing past 2100.
// parseDelayUnit has no unit for years.
TEST(DeadlineCalculator, RefusesDelaysOutOfBounds) {
  const HolidayCalendar holidays("CG", {});
  EXPECT_EQ(computeDeadline(day("2026-12-01"), -1, DelayUnit::Days, holidays).error(),
            "Le délai doit être compris entre 0 et 3660 jours.");
  EXPECT_FALSE(computeDeadline(day("2026-12-01"), 121, DelayUnit::Months, holidays).ok());
  EXPECT_EQ(computeDeadline(day("2099-12-01"), 120, DelayUnit::Months, holidays).error(),
            "L'échéance calculée dépasse l'année 2100.");
  EXPECT_FALSE(parseDelayUnit("ans"));
}

// Each of the thirteen codes must mark 1 January, 1 May and 25 December as holidays, and must not
// mark an ordinary day such as 2 March.
TEST(Holidays, EveryListedCountryHasItsFixedHolidays) {
  for (const auto code : {"CM", "CF", "CG", "GA", "TD", "BJ", "BF", "CI", "ML", "NE", "SN", "TG", "CD"}) {
    SCOPED_TRACE(code);
    const HolidayCalendar holidays(code, {});
    EXPECT_TRUE(holidays.isHoliday(day("2027-01-01")));
    EXPECT_TRUE(holidays.isHoliday(day("2027-05-01")));
    EXPECT_TRUE(holidays.isHoliday(day("2027-12-25")));
    EXPECT_FALSE(holidays.isHoliday(day("2027-03-02")));
  }
}

}  // namespace
}  // namespace lexora::agenda
