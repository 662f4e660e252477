#pragma once

#include "core/timestamps.h"

#include <string>

namespace lexora::backup {

// The pieces the exported files' names are made of: the profile's short code
// in lower case, and an instant in milliseconds since 1970-01-01 UTC.
std::string lowerProfileCode();
std::string millisecondsText(core::TimePoint instant);

}  // namespace lexora::backup
