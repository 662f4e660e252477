#pragma once

#include "agenda/calendar_days.h"

#include <string_view>

namespace lexora::agenda {

// A day written as the tests read best, "2026-03-14".
inline Day day(std::string_view iso) { return parseIsoDay(iso).value(); }

}  // namespace lexora::agenda
