#pragma once

#include "host/platform_paths.h"
#include "host/terminal_input.h"
#include "lan/resource_table.h"

#include <ostream>
#include <string>
#include <vector>

namespace lexora::host {

// Runs the command line (arguments without the program name) and returns the
// process exit code. Without a command, or with --serve, it serves
// `interface`, the files of the built interface, until it is stopped.
// `input` gives what the user types at a command's prompts.
int runCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                   std::ostream& err, const EnvironmentLookup& environment,
                   const LineReader& input = {}, lan::ResourceTable interface = {});

}  // namespace lexora::host
