#pragma once

#include <string_view>
#include <vector>

namespace lexora::agenda {

// The statuses of a module (by id) after which its records' dates are
// history: a date passed in one of them is not late. Each is one of the
// module's status options.
const std::vector<std::string_view>& closedStatuses(std::string_view moduleId);

bool isClosedStatus(std::string_view moduleId, std::string_view status);

}  // namespace lexora::agenda
