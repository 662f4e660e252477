/*
 * Encrypts and decrypts backups with AES-256-GCM under a key stretched from a passphrase by
 * PBKDF2-HMAC-SHA-256. Both directions derive the key into a DerivedKey that wipes itself, build a
 * context with gcmContext, and then feed the data through in pieces of at most kPiece bytes,
 * because OpenSSL takes int lengths. Sealing outputs the ciphertext followed by the tag.
 * openInPlace reverses this over the caller's buffer, and openWithPassphrase runs it on a string
 * copy.
 */
#include "security/backup_crypto.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <stdexcept>

namespace lexora::security {

namespace {

using Key = std::array<std::uint8_t, 32>;

// Lets a unique_ptr free the context on every exit, including the throws below.
struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Wipes the key when it goes out of scope.
struct DerivedKey {
  Key bytes{};
  ~DerivedKey() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// Fills all 32 key bytes or throws, so a half-derived key is never used.
void deriveKey(DerivedKey& key, std::string_view passphrase, std::span<const std::uint8_t> salt, int iterations) {
  if (PKCS5_PBKDF2_HMAC(passphrase.data(), static_cast<int>(passphrase.size()), salt.data(),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(key.bytes.size()),
                        key.bytes.data()) != 1) {
    throw std::runtime_error("PBKDF2 derivation failed");
  }
}

// Initialises in two steps: the first call picks the cipher and direction, and the IV length must
// be set before the second call supplies the key and IV.
CipherContext gcmContext(const DerivedKey& key, std::span<const std::uint8_t> iv, bool encrypt) {
  CipherContext context(EVP_CIPHER_CTX_new());
  if (!context ||
      EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr) != 1 ||
      EVP_CipherInit_ex(context.get(), nullptr, nullptr, key.bytes.data(), iv.data(), encrypt ? 1 : 0) != 1) {
    throw std::runtime_error("AES-256-GCM unavailable");
  }
  return context;
}

// OpenSSL takes lengths as int: the data goes through in pieces.
constexpr std::size_t kPiece = 1 << 30;

}  // namespace

Bytes sealWithPassphrase(std::string_view passphrase, std::span<const std::uint8_t> salt, int iterations,
                         std::span<const std::uint8_t> iv, std::string_view plaintext) {
  DerivedKey key;
  deriveKey(key, passphrase, salt, iterations);
  const CipherContext context = gcmContext(key, iv, true);
  // GCM adds no padding, so the output is exactly the plaintext plus the tag: 100 bytes in gives
  // 116 out.
  Bytes sealed(plaintext.size() + kBackupTagBytes);
  std::size_t written = 0;
  // An empty plaintext skips the loop, and the result is just the 16-byte tag.
  for (std::size_t from = 0; from < plaintext.size(); from += kPiece) {
    const std::size_t length = std::min(kPiece, plaintext.size() - from);
    int out = 0;
    if (EVP_EncryptUpdate(context.get(), sealed.data() + written, &out,
                          reinterpret_cast<const unsigned char*>(plaintext.data() + from),
                          static_cast<int>(length)) != 1) {
      throw std::runtime_error("AES-256-GCM encryption failed");
    }
    written += static_cast<std::size_t>(out);
  }
  int out = 0;
  // Final must run before the tag can be read. The tag is written straight after the ciphertext,
  // at offset plaintext.size().
  if (EVP_EncryptFinal_ex(context.get(), sealed.data() + written, &out) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kBackupTagBytes),
                          sealed.data() + plaintext.size()) != 1) {
    throw std::runtime_error("AES-256-GCM encryption failed");
  }
  return sealed;
}

std::optional<std::size_t> openInPlace(std::string_view passphrase, std::span<const std::uint8_t> salt,
                                       int iterations, std::span<const std::uint8_t> iv,
                                       std::span<std::uint8_t> sealed) {
  // Malformed input returns nullopt before any key work. The INT_MAX bounds keep the int casts in
  // deriveKey exact.
  if (iv.size() != kBackupIvBytes || sealed.size() < kBackupTagBytes || iterations <= 0 ||
      salt.size() > INT_MAX || passphrase.size() > INT_MAX) {
    return std::nullopt;
  }
  DerivedKey key;
  deriveKey(key, passphrase, salt, iterations);
  const CipherContext context = gcmContext(key, iv, false);
  // For a 116-byte input, the first 100 bytes are ciphertext and the last 16 are the tag.
  const std::size_t cipherBytes = sealed.size() - kBackupTagBytes;
  // GCM decrypts block by block: output over its own input is allowed.
  std::size_t written = 0;
  for (std::size_t from = 0; from < cipherBytes; from += kPiece) {
    const std::size_t length = std::min(kPiece, cipherBytes - from);
    int out = 0;
    if (EVP_DecryptUpdate(context.get(), sealed.data() + written, &out, sealed.data() + from,
                          static_cast<int>(length)) != 1) {
      // Wipes the partly decrypted bytes, so nothing unverified is left for the caller.
      OPENSSL_cleanse(sealed.data(), sealed.size());
      return std::nullopt;
    }
    written += static_cast<std::size_t>(out);
  }
  // The tag is copied out and set on the context before DecryptFinal, which is where it is
  // checked.
  Bytes tag(sealed.end() - kBackupTagBytes, sealed.end());
  int out = 0;
  // A wrong passphrase or an altered byte shows up only here, as a tag mismatch, after plaintext
  // has already been written over the buffer.
  if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag.size()), tag.data()) != 1 ||
      EVP_DecryptFinal_ex(context.get(), sealed.data() + written, &out) != 1) {
    OPENSSL_cleanse(sealed.data(), sealed.size());
    return std::nullopt;
  }
  // Returns the plaintext length; the caller's buffer still holds the tag bytes after it.
  return cipherBytes;
}

std::optional<std::string> openWithPassphrase(std::string_view passphrase, std::span<const std::uint8_t> salt,
                                              int iterations, std::span<const std::uint8_t> iv,
                                              std::span<const std::uint8_t> sealed) {
  // Decrypts in a copy, so the const input is left untouched.
  std::string plaintext(sealed.begin(), sealed.end());
  const auto opened = openInPlace(passphrase, salt, iterations, iv,
                                  {reinterpret_cast<std::uint8_t*>(plaintext.data()), plaintext.size()});
  if (!opened) return std::nullopt;
  // Drops the trailing tag bytes, leaving only the plaintext.
  plaintext.resize(*opened);
  return plaintext;
}

}  // namespace lexora::security
