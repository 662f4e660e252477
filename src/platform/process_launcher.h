#pragma once

#include "core/result.h"

#include <functional>
#include <string>
#include <vector>

namespace lexora::platform {

// Starts a program with its arguments given as a list (never through a
// shell) and does not wait for it. Tests pass their own.
using ProcessLauncher = std::function<Status(const std::vector<std::string>& arguments)>;

// Starts arguments[0], found on PATH; the failure carries the system's text.
Status launchDetached(const std::vector<std::string>& arguments);

}  // namespace lexora::platform
