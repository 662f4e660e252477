#pragma once

#include "lan/resource_table.h"

namespace lexora::host {

// The interface built with this executable (ui/dist), compiled in from a
// generated source.
lan::ResourceTable embeddedInterface();

}  // namespace lexora::host
