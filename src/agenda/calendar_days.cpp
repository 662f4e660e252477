/*
 * Converts between Day values and text. digitsAt checks a fixed shape in which 'd' stands for a
 * digit, number reads the digits, and makeDay keeps only real dates from 1900 to 2100.
 * parseStoredDay tries dd/mm/yyyy first and falls back to the ISO form, and isoDay and businessDay
 * write those two forms. addMonths clamps the day to the end of the target month, and localDay
 * takes the calendar day of an instant in local time.
 */
#include "agenda/calendar_days.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace lexora::agenda {

namespace {

using namespace std::chrono;

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2100;

bool digitsAt(std::string_view text, std::string_view pattern) {
  // The length must match exactly, so a month written with one digit fails.
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // A pattern 'd' needs a digit; any other pattern character must appear as written.
    if (pattern[i] == 'd' ? !digit : text[i] != pattern[i]) return false;
  }
  return true;
}

int number(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

std::optional<Day> makeDay(int y, int m, int d) {
  if (y < kFirstYear || y > kLastYear) return std::nullopt;
  const year_month_day date{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
  // ok() rejects month 0 or 13, a 31st in a 30-day month, and 29 February outside leap years.
  if (!date.ok()) return std::nullopt;
  return sys_days{date};
}

std::string formatted(Day value, const char* pattern, bool yearFirst) {
  const year_month_day date{value};
  const int y = static_cast<int>(date.year());
  const unsigned m = static_cast<unsigned>(date.month());
  const unsigned d = static_cast<unsigned>(date.day());
  std::array<char, 32> buffer{};
  // The arguments are passed in the order the pattern's fields expect: year first for ISO, day
  // first for the business form.
  if (yearFirst) {
    std::snprintf(buffer.data(), buffer.size(), pattern, y, m, d);
  } else {
    std::snprintf(buffer.data(), buffer.size(), pattern, d, m, y);
  }
  return buffer.data();
}

}  // namespace

std::optional<Day> parseIsoDay(std::string_view text) {
  if (!digitsAt(text, "dddd-dd-dd")) return std::nullopt;
  return makeDay(number(text.substr(0, 4)), number(text.substr(5, 2)), number(text.substr(8, 2)));
}

std::optional<Day> parseStoredDay(std::string_view text) {
  if (digitsAt(text, "dd/dd/dddd")) {
    return makeDay(number(text.substr(6, 4)), number(text.substr(3, 2)), number(text.substr(0, 2)));
  }
  return parseIsoDay(text);
}

std::string isoDay(Day day) { return formatted(day, "%04d-%02u-%02u", true); }

std::string businessDay(Day day) { return formatted(day, "%02u/%02u/%04d", false); }

Day addMonths(Day value, int months) {
  const year_month_day date{value};
  // Month arithmetic carries into the year, so month 12 plus one gives month 1 of the next year.
  const year_month target = year_month{date.year(), date.month()} + std::chrono::months{months};
  const auto last = year_month_day_last{target.year(), month_day_last{target.month()}}.day();
  // The day is clamped to the target month's last day, so the 31st plus one month gives the 28th
  // or 29th of February.
  return sys_days{year_month_day{target.year(), target.month(), std::min(date.day(), last)}};
}

bool isWeekend(Day day) {
  const weekday w{day};
  return w == Saturday || w == Sunday;
}

Day localDay(std::chrono::system_clock::time_point instant) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
  std::tm local{};
  // localtime_r counts years from 1900 and months from 0; the lines below add those offsets back.
  localtime_r(&seconds, &local);
  return sys_days{year_month_day{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                                 day{static_cast<unsigned>(local.tm_mday)}}};
}

}  // namespace lexora::agenda
