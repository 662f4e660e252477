#pragma once

#include <string_view>

namespace lexora::security {

// Whether two secrets are equal, in a time that does not depend on where
// they differ. An empty expected value never matches; the length is no
// secret.
bool equalSecrets(std::string_view presented, std::string_view expected);

}  // namespace lexora::security
