/*
 * Provides SHA-256 hex digests, PBKDF2 secret hashing with hex salts, and a constant-time
 * comparison, all on OpenSSL. Sha256 holds one fetched digest and one context. add feeds bytes,
 * and hexDigest finalises and then re-initialises the same context, so one object can hash many
 * items in turn. hashSecret decodes its salt with fromHex before derivation, and toHex formats
 * every output in lower case.
 */
#include "security/hashing.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

namespace lexora::security {

namespace {

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of a hex text; nullopt when its length is odd or a character is
// not a hex digit.
std::optional<std::vector<std::uint8_t>> fromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = hexDigitValue(hex[i]);
    const int low = hexDigitValue(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // For example, "3f" gives 3*16+15 = 63.
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return bytes;
}

}  // namespace

std::string toHex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    // Writes the high nibble first: byte 0x3f becomes '3' then 'f'.
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0f]);
  }
  return hex;
}

void Sha256::MdFree::operator()(EVP_MD* md) const { EVP_MD_free(md); }
void Sha256::ContextFree::operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }

// A failed fetch, allocation or init throws, so a constructed object always has a ready context.
Sha256::Sha256() : md_(EVP_MD_fetch(nullptr, "SHA256", nullptr)), context_(EVP_MD_CTX_new()) {
  if (!md_ || !context_ || EVP_DigestInit_ex2(context_.get(), md_.get(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 unavailable");
  }
}

Sha256& Sha256::add(std::string_view bytes) {
  if (EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()) != 1) {
    throw std::runtime_error("SHA-256 update failed");
  }
  return *this;
}

std::string Sha256::hexDigest() {
  std::array<std::uint8_t, SHA256_DIGEST_LENGTH> digest{};
  // Re-initialising right after finalising is what lets the same object hash the next item.
  if (EVP_DigestFinal_ex(context_.get(), digest.data(), nullptr) != 1 ||
      EVP_DigestInit_ex2(context_.get(), md_.get(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 final failed");
  }
  return toHex(digest);
}

std::string sha256Hex(std::string_view bytes) { return Sha256().add(bytes).hexDigest(); }

std::optional<std::string> hashSecret(std::string_view secret, std::string_view saltHex, int iterations) {
  const auto salt = fromHex(saltHex);
  // A damaged stored salt gives nullopt rather than a throw. The size cap also keeps the int cast
  // below exact.
  if (!salt || salt->size() > kMaxSaltBytes) return std::nullopt;
  std::array<std::uint8_t, 32> derived{};
  const int done = PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), salt->data(),
                                     static_cast<int>(salt->size()), iterations, EVP_sha256(),
                                     static_cast<int>(derived.size()), derived.data());
  if (done != 1) throw std::runtime_error("PBKDF2 derivation failed");
  return toHex(derived);
}

bool sameSecret(std::string_view presented, std::string_view expected) {
  // Checks the length first, so only the length can show in the timing; the bytes themselves are
  // compared in constant time.
  return presented.size() == expected.size() && !expected.empty() &&
         CRYPTO_memcmp(presented.data(), expected.data(), expected.size()) == 0;
}

}  // namespace lexora::security
