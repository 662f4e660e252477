#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::security {

inline constexpr std::size_t kBackupSaltBytes = 16;
inline constexpr std::size_t kBackupIvBytes = 12;
inline constexpr std::size_t kBackupTagBytes = 16;

using Bytes = std::vector<std::uint8_t>;

// AES-256-GCM with a key of PBKDF2-HMAC-SHA-256(passphrase, salt, iterations),
// a 96-bit IV, no additional data: the ciphertext followed by its 16-byte tag.
Bytes sealWithPassphrase(std::string_view passphrase, std::span<const std::uint8_t> salt, int iterations,
                         std::span<const std::uint8_t> iv, std::string_view plaintext);

// The plaintext of sealWithPassphrase's output, or nullopt when the tag does
// not verify (wrong passphrase, altered bytes) or the input is malformed
// (IV not 12 bytes, fewer bytes than a tag, iterations out of range).
std::optional<std::string> openWithPassphrase(std::string_view passphrase, std::span<const std::uint8_t> salt,
                                              int iterations, std::span<const std::uint8_t> iv,
                                              std::span<const std::uint8_t> sealed);

// openWithPassphrase where the bytes lie: the plaintext takes the place of the
// ciphertext at the start of `sealed`, and its length is returned. On failure
// the bytes are wiped.
std::optional<std::size_t> openInPlace(std::string_view passphrase, std::span<const std::uint8_t> salt,
                                       int iterations, std::span<const std::uint8_t> iv,
                                       std::span<std::uint8_t> sealed);

}  // namespace lexora::security
