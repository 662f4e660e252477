#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lexora::security {

inline constexpr int kPbkdf2Iterations = 600'000;

// SHA-256 of the bytes, as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

// PBKDF2-HMAC-SHA-256 of the secret's UTF-8 bytes as typed, with the salt
// given in hex, 32-byte result in lower-case hex. An ill-formed salt is a bug
// of the caller: salts only come from newSaltHex or from stored accounts.
std::string hashSecret(std::string_view secret, std::string_view saltHex,
                       int iterations = kPbkdf2Iterations);

std::string toHex(std::span<const std::uint8_t> bytes);

}  // namespace lexora::security
