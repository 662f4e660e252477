#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace lexora::agenda {

using Day = std::chrono::sys_days;

// AAAA-MM-JJ naming a real day between 1900 and 2100, else nothing.
std::optional<Day> parseIsoDay(std::string_view text);
// A stored date: JJ/MM/AAAA as the records keep it, or AAAA-MM-JJ.
std::optional<Day> parseStoredDay(std::string_view text);

std::string isoDay(Day day);       // 2026-12-01
std::string businessDay(Day day);  // 01/12/2026

// The same day number `months` later, or the last day of a shorter month.
Day addMonths(Day day, int months);
bool isWeekend(Day day);

// The local day of an instant on this machine.
Day localDay(std::chrono::system_clock::time_point instant);

}  // namespace lexora::agenda
