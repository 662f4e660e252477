#pragma once

#include "host/terminal_input.h"
#include "http/resource_table.h"
#include "platform/platform_paths.h"

#include <ostream>
#include <string>
#include <vector>

namespace lexora::host {

// Runs the command line (arguments without the program name) and returns the
// process exit code. Without a command, or with --serve, it serves
// `interface`, the files of the built interface, until it is stopped.
// `input` gives what the user types at a command's prompts.
int runCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                   std::ostream& err, const platform::EnvironmentLookup& environment,
                   const LineReader& input = {}, http::ResourceTable interface = {});

}  // namespace lexora::host
