#pragma once

#include <openssl/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lexora::security {

inline constexpr int kPbkdf2Iterations = 600'000;

// SHA-256 of the bytes, as kSha256HexDigits lower-case hexadecimal digits.
inline constexpr std::size_t kSha256HexDigits = 64;
std::string sha256Hex(std::string_view bytes);

// An SHA-256 computation fed piece by piece and reused: the digest is looked
// up once, which matters when hashing a million journal entries.
class Sha256 {
 public:
  Sha256();

  Sha256& add(std::string_view bytes);
  // The digest of everything added since the last call, in lower-case hex;
  // the computation then starts afresh.
  std::string hexDigest();

 private:
  struct MdFree {
    void operator()(EVP_MD* md) const;
  };
  struct ContextFree {
    void operator()(EVP_MD_CTX* context) const;
  };
  std::unique_ptr<EVP_MD, MdFree> md_;
  std::unique_ptr<EVP_MD_CTX, ContextFree> context_;
};

// Longer salts than this are refused: ours have 16 bytes.
inline constexpr std::size_t kMaxSaltBytes = 1024;

// PBKDF2-HMAC-SHA-256 of the secret's UTF-8 bytes as typed, with the salt
// given in hex, 32-byte result in lower-case hex. Salts come from newSaltHex,
// or from stored accounts, which may have been damaged: a salt that is not
// hex text of even length (or longer than kMaxSaltBytes) gives nullopt.
std::optional<std::string> hashSecret(std::string_view secret, std::string_view saltHex,
                                      int iterations = kPbkdf2Iterations);

std::string toHex(std::span<const std::uint8_t> bytes);

// Whether a presented secret equals the expected one, in a time that does not
// depend on where they differ; an empty expected secret matches nothing. The
// length is no secret: ours have a fixed one.
bool sameSecret(std::string_view presented, std::string_view expected);

}  // namespace lexora::security
