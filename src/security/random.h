#pragma once

#include <cstddef>
#include <string>

namespace lexora::security {

// A new salt of `byteCount` random bytes, in lower-case hex.
std::string newSaltHex(std::size_t byteCount = 16);

// A random version-4 UUID: 36 lower-case characters with hyphens.
std::string randomUuid();

}  // namespace lexora::security
