/*
 * Builds Ed25519 keys and signatures through OpenSSL and writes their bytes as unpadded base64url.
 * A TestSigningKey generates a fresh key when constructed. It then gives its public key as
 * base64url text, its private key as PEM text, and raw signatures over any message. base64Url
 * encodes the byte vectors that publicBase64Url and sign return.
 */
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::testing {

// Base64url without padding, as the maker writes keys and signatures.
inline std::string base64Url(const std::vector<unsigned char>& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text;
  std::size_t i = 0;
  // Each whole three-byte group becomes four characters. The loop stops before a tail of one or
  // two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) text.push_back(kAlphabet[(group >> shift) & 63]);
  }
  // One leftover byte gives two characters and two leftover bytes give three, with no padding. For
  // example, 4 bytes give 4 + 2 = 6 characters.
  if (i + 1 == bytes.size()) {
    const unsigned group = bytes[i] << 16;
    text += {kAlphabet[(group >> 18) & 63], kAlphabet[(group >> 12) & 63]};
  } else if (i + 2 == bytes.size()) {
    const unsigned group = (bytes[i] << 16) | (bytes[i + 1] << 8);
    text += {kAlphabet[(group >> 18) & 63], kAlphabet[(group >> 12) & 63], kAlphabet[(group >> 6) & 63]};
  }
  return text;
}

// A throw-away Ed25519 key made for one test: the project's own keys never
// sign anything in tests.
class TestSigningKey {
 public:
  // EVP_PKEY_Q_keygen yields null on failure, which the check below turns into an exception. The
  // unique_ptr frees the key with EVP_PKEY_free.
  TestSigningKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free) {
    if (!key_) throw std::runtime_error("Ed25519 key generation failed");
  }
  TestSigningKey(const TestSigningKey&) = delete;
  TestSigningKey& operator=(const TestSigningKey&) = delete;

  std::string publicBase64Url() const {
    // An Ed25519 public key is 32 bytes. size is updated to what OpenSSL wrote, and the vector is
    // trimmed to it.
    std::vector<unsigned char> raw(32);
    std::size_t size = raw.size();
    if (EVP_PKEY_get_raw_public_key(key_.get(), raw.data(), &size) != 1) throw std::runtime_error("no public key");
    raw.resize(size);
    return base64Url(raw);
  }

  // The private key as PKCS#8 PEM, as the maker's signing tools read it.
  std::string privatePem() const {
    const std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
    if (!out || PEM_write_bio_PrivateKey(out.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
      throw std::runtime_error("PEM export failed");
    }
    char* data = nullptr;
    // BIO_get_mem_data points into the BIO's own buffer, so the text is copied into a string
    // before out frees it.
    const long size = BIO_get_mem_data(out.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
  }

  std::vector<unsigned char> sign(std::string_view message) const {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // An Ed25519 signature is 64 bytes. The digest argument is null because Ed25519 signs the
    // whole message in one EVP_DigestSign call.
    std::vector<unsigned char> signature(64);
    std::size_t size = signature.size();
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
        EVP_DigestSign(context.get(), signature.data(), &size,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
      throw std::runtime_error("Ed25519 signing failed");
    }
    signature.resize(size);
    return signature;
  }

 private:
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

}  // namespace lexora::testing
