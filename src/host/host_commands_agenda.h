#pragma once

#include "host/host_commands.h"

#include <vector>

namespace lexora::host {

// The deadline commands: settings, radar, calendar reading, .ics export and
// the deadline calculator, each for an unlocked session.
std::vector<CommandSpec> agendaCommands();

}  // namespace lexora::host
