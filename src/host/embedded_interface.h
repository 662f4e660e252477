#pragma once

#include "http/resource_table.h"

namespace lexora::host {

// The interface built with this executable (ui/dist), compiled in from a
// generated source.
http::ResourceTable embeddedInterface();

}  // namespace lexora::host
