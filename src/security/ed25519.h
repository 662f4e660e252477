#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace lexora::security {

inline constexpr std::size_t kEd25519PublicKeyBytes = 32;
inline constexpr std::size_t kEd25519SignatureBytes = 64;

// Base64url as the maker writes keys and signatures: "-" read as "+", "_" as
// "/", the missing padding added, then standard Base64. Nullopt for any other
// character, or a length no padding can complete.
std::optional<std::vector<std::uint8_t>> decodeBase64Url(std::string_view text);

// Whether `signature` is a valid detached Ed25519 signature of `message`
// under `publicKey`; false for a key or signature of the wrong size.
bool verifyEd25519(std::span<const std::uint8_t> publicKey, std::string_view message,
                   std::span<const std::uint8_t> signature);

}  // namespace lexora::security
