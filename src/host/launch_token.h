#pragma once

#include <string>
#include <string_view>

namespace lexora::host {

// The secret made at start that every host command must carry: 32 random
// bytes in lower-case hex.
std::string newLaunchToken();

// Compares a presented token with the expected one in time that does not
// depend on where they differ.
bool matchesLaunchToken(std::string_view presented, std::string_view expected);

}  // namespace lexora::host
