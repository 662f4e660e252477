#pragma once

#include "http/resource_table.h"

#include <cstdint>

namespace lexora::team {

// The tests' clock, in milliseconds since the epoch.
inline constexpr std::int64_t kNow = 1'800'000'000'000;

// An interface of one page, for servers whose tests do not look at it.
inline constexpr http::Resource kInterface[] = {{"/index.html", "<html><head></head></html>"}};

}  // namespace lexora::team
