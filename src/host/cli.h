#pragma once

#include "host/platform_paths.h"
#include "lan/resource_table.h"

#include <ostream>
#include <string>
#include <vector>

namespace lexora::host {

// Runs the command line (arguments without the program name) and returns the
// process exit code. Without a command, or with --serve, it serves
// `interface`, the files of the built interface, until it is stopped.
int runCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                   std::ostream& err, const EnvironmentLookup& environment,
                   lan::ResourceTable interface = {});

}  // namespace lexora::host
