#include "security/ed25519.h"

#include "security/base64.h"

#include <openssl/evp.h>

#include <memory>
#include <string>

namespace lexora::security {

namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> decodeBase64Url(std::string_view text) {
  // Padding given or not: "=" only at the end, and never more than completes
  // the last group.
  const std::size_t dataEnd = text.find('=');
  std::string_view data = text.substr(0, dataEnd);
  if (dataEnd != std::string_view::npos) {
    const std::string_view padding = text.substr(dataEnd);
    if (padding.find_first_not_of('=') != std::string_view::npos || padding.size() > 2 ||
        (data.size() + padding.size()) % 4 != 0) {
      return std::nullopt;
    }
  }
  if (data.size() % 4 == 1) return std::nullopt;

  return decodeBase64Symbols(data, Base64Symbols::StandardOrUrl, false);
}

bool verifyEd25519(std::span<const std::uint8_t> publicKey, std::string_view message,
                   std::span<const std::uint8_t> signature) {
  if (publicKey.size() != kEd25519PublicKeyBytes || signature.size() != kEd25519SignatureBytes) return false;
  const std::unique_ptr<EVP_PKEY, KeyFree> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()));
  const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
  if (!key || !context) return false;
  // Ed25519 hashes the message itself: no digest is named, and the message
  // goes in whole in one call.
  if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  return EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

}  // namespace lexora::security
