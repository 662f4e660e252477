#pragma once

#include "core/result.h"
#include "host/platform_paths.h"

#include <string>

namespace lexora::host {

// True when a graphical session is there to show a window in.
bool displayAvailable(const EnvironmentLookup& environment);

// Shows the application window on `url` and returns once the user closed it,
// or once `stop` was called from a signal (SIGINT, SIGTERM). Fails when GTK
// cannot reach the display.
Status runWindow(const std::string& url);

}  // namespace lexora::host
