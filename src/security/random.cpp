/*
 * Produces salts, raw bytes and version-4 UUIDs from RAND_bytes, and throws when the source fails.
 */
#include "security/random.h"

#include "security/hashing.h"

#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace lexora::security {

namespace {

void fillRandom(std::uint8_t* bytes, std::size_t count) {
  if (RAND_bytes(bytes, static_cast<int>(count)) != 1) {
    throw std::runtime_error("the system random source failed");
  }
}

}  // namespace

std::string newSaltHex(std::size_t byteCount) {
  std::vector<std::uint8_t> salt(byteCount);
  fillRandom(salt.data(), salt.size());
  return toHex(salt);
}

std::vector<std::uint8_t> randomBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  fillRandom(bytes.data(), bytes.size());
  return bytes;
}

std::string randomUuid() {
  std::array<std::uint8_t, 16> bytes{};
  fillRandom(bytes.data(), bytes.size());
  // Clearing the top bits before setting them fixes the version nibble at 4 and the variant bits
  // at 10, so the third group always starts with '4'.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  const std::string hex = toHex(bytes);
  // Splits the 32 hex digits as 8-4-4-4-12, giving the 36-character form.
  return hex.substr(0, 8) + '-' + hex.substr(8, 4) + '-' + hex.substr(12, 4) + '-' +
         hex.substr(16, 4) + '-' + hex.substr(20);
}

}  // namespace lexora::security
