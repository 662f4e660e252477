#pragma once

#include "core/result.h"
#include "platform/platform_paths.h"

#include <functional>
#include <string>

namespace lexora::host {

// True when a graphical session is there to show a window in.
bool displayAvailable(const platform::EnvironmentLookup& environment);

// Shows the application window on `url` and returns once the user closed it,
// or once `stop` was called from a signal (SIGINT, SIGTERM). Fails when GTK
// cannot reach the display. `everyMinute`, when given, runs on the window's
// main loop as it opens, then every minute while it is open.
Status runWindow(const std::string& url, const std::function<void()>& everyMinute = {});

}  // namespace lexora::host
