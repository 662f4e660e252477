#pragma once

#include "host/platform_paths.h"

#include <ostream>
#include <string>
#include <vector>

namespace lexora::host {

// Runs the command line (arguments without the program name) and returns the
// process exit code.
int runCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                   std::ostream& err, const EnvironmentLookup& environment);

}  // namespace lexora::host
