#pragma once

#include "agenda/calendar_days.h"

#include <string_view>
#include <vector>

namespace lexora::agenda {

struct MonthDay {
  unsigned month;
  unsigned day;
};

// The public holidays that fall on the same date every year in the country
// of this ISO code (one of core::countries()); none for another code.
// Movable ones (Easter Monday, Ascension, Eid...) are the user's to enter.
const std::vector<MonthDay>& fixedHolidays(std::string_view countryCode);

// The days off of one office: its country's fixed holidays and the dates
// the user entered.
class HolidayCalendar {
 public:
  HolidayCalendar(std::string_view countryCode, std::vector<Day> userDays);

  bool isHoliday(Day day) const;
  bool isWorkingDay(Day day) const { return !isWeekend(day) && !isHoliday(day); }

 private:
  const std::vector<MonthDay>* fixed_;
  std::vector<Day> userDays_;  // sorted
};

}  // namespace lexora::agenda
