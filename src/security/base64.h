#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace lexora::security {

// Which symbols stand for 62 and 63: "+" and "/" in standard Base64; update
// keys and signatures may also use the URL-safe "-" and "_".
enum class Base64Symbols { Standard, StandardOrUrl };

// Decodes Base64 symbols up to the first "=", skipping white space when asked;
// a last group of a single symbol adds no byte. Nullopt at any other
// character outside the alphabet.
std::optional<std::vector<std::uint8_t>> decodeBase64Symbols(std::string_view text, Base64Symbols symbols,
                                                             bool skipWhiteSpace);

}  // namespace lexora::security
