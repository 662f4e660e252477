#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lexora::core {

using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::milliseconds>;

// Where "now" comes from; tests pass a fixed or stepping clock.
using Clock = std::function<TimePoint()>;

TimePoint systemNow();

// ISO 8601 UTC with milliseconds: 2026-12-01T20:55:32.520Z (24 characters).
std::string isoTimestamp(TimePoint instant);

// Reads the exact form isoTimestamp writes; anything else is refused.
std::optional<TimePoint> parseIsoTimestamp(std::string_view text);

}  // namespace lexora::core
