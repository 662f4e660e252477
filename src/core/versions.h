#pragma once

#include <string_view>

namespace lexora::core {

// Compares two versions "major.minor.patch": one leading "v" or "V" taken
// off, each of the first three parts read as a decimal number (not a number,
// or missing: 0). 1 when a is newer, -1 when older, 0 when equal; so 2.10.0
// is newer than 2.9.9 and v2.1 equals 2.1.0.
int compareVersions(std::string_view a, std::string_view b);

}  // namespace lexora::core
