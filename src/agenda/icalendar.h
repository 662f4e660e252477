#pragma once

#include "agenda/agenda_settings.h"
#include "agenda/dated_items.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::agenda {

// A TEXT value of RFC 5545: backslash, semicolon, comma and line breaks escaped.
std::string escapeCalendarText(std::string_view text);

// Content lines longer than 75 octets folded (CRLF and one space), never
// inside a UTF-8 character; every line ends with CRLF.
std::string foldCalendarLine(std::string_view line);

struct CalendarFile {
  std::string text;
  std::size_t evenements = 0;
};

// One VEVENT per deadline (pre-deadline items become an alarm of their
// deadline instead): all-day, or at the record's time in floating local
// time; UID "<id>-<champ>@lexora", so that importing again updates the
// events; one VALARM per reminder lead time, and one for the pre-deadline.
CalendarFile buildCalendar(const std::vector<DatedItem>& items, const AgendaSettings& settings,
                           std::chrono::system_clock::time_point stamp);

}  // namespace lexora::agenda
