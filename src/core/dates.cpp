/*
 * Formats an instant as a JJ/MM/AAAA business date in local time, and validates typed dates,
 * turning a valid one into its ISO form. Validation checks the shape first, then the month, then
 * the year range, and finally the day against the month's length. It returns the message of the
 * first failure.
 */
#include "core/dates.h"

#include "core/characters.h"
#include "core/text.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace lexora::core {

namespace {

constexpr std::string_view kFormatMessage = "Format attendu : JJ/MM/AAAA (ex. 20/11/2026).";
constexpr std::string_view kMonthMessage = "Le mois doit être compris entre 01 et 12.";
constexpr std::string_view kYearMessage = "L'année doit être comprise entre 1900 et 2100.";

// Digits and separators at the given places, e.g. "dd/dd/dddd".
bool matchesPattern(std::string_view text, std::string_view pattern) {
  // Only the first pattern.size() characters are checked; validateDate also requires the text to
  // be exactly ten characters long.
  if (text.size() < pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == 'd' ? !isAsciiDigit(text[i]) : text[i] != pattern[i]) return false;
  }
  return true;
}

// Assumes both characters are digits, which matchesPattern has already checked.
int twoDigits(std::string_view text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

int fourDigits(std::string_view text) { return twoDigits(text) * 100 + twoDigits(text.substr(2)); }

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must be 1 to 12 for the array index; validateDate checks this before calling.
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::string businessDate(std::chrono::system_clock::time_point instant) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
  std::tm local{};
  // Uses the process time zone, so the same instant can give different dates on machines set to
  // different zones.
  localtime_r(&seconds, &local);
  std::array<char, 48> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%02d/%02d/%04d", local.tm_mday, local.tm_mon + 1,
                local.tm_year + 1900);
  return buffer.data();
}

DateValidation validateDate(std::string_view text) {
  const std::string_view date = trimText(text);
  if (date.size() != 10 || !matchesPattern(date, "dd/dd/dddd")) return {false, {}, std::string(kFormatMessage)};
  const int day = twoDigits(date);
  const int month = twoDigits(date.substr(3));
  const int year = fourDigits(date.substr(6));
  if (month < 1 || month > 12) return {false, {}, std::string(kMonthMessage)};
  if (year < 1900 || year > 2100) return {false, {}, std::string(kYearMessage)};
  // 29/02/2000 passes because 2000 is divisible by 400; 29/02/1900 fails because 1900 is divisible
  // by 100 but not by 400.
  if (day < 1 || day > daysInMonth(year, month)) {
    return {false, {}, "La date " + std::string(date) + " n'existe pas dans le calendrier."};
  }
  std::string iso;
  // For example, 20/11/2026 becomes 2026-11-20.
  iso.append(date.substr(6, 4)).append("-").append(date.substr(3, 2)).append("-").append(date.substr(0, 2));
  return {true, std::move(iso), {}};
}

}  // namespace lexora::core
