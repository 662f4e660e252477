#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lexora::security {

// A new salt of `byteCount` random bytes, in lower-case hex.
std::string newSaltHex(std::size_t byteCount = 16);

// `count` bytes from the system's cryptographically secure source.
std::vector<std::uint8_t> randomBytes(std::size_t count);

// A random version-4 UUID: 36 lower-case characters with hyphens.
std::string randomUuid();

}  // namespace lexora::security
