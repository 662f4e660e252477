#pragma once

#include "core/result.h"
#include "platform/process_launcher.h"

#include <string_view>

namespace lexora::host {

// WhatsApp click-to-chat and the maker's web site: the only addresses the
// program hands to the system. Compared on the raw text, case-sensitive.
bool isAllowedExternalLink(std::string_view url);

// Opens an allowed address with xdg-open (program and address as a list).
Status openExternalLink(std::string_view url, const platform::ProcessLauncher& launcher);

}  // namespace lexora::host
