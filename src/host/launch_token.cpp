#include "host/launch_token.h"

#include "security/random.h"

#include <openssl/crypto.h>

namespace lexora::host {

namespace {

constexpr std::size_t kLaunchTokenBytes = 32;

}  // namespace

std::string newLaunchToken() { return security::newSaltHex(kLaunchTokenBytes); }

bool matchesLaunchToken(std::string_view presented, std::string_view expected) {
  // The length is no secret: every token has 64 digits.
  return presented.size() == expected.size() && !expected.empty() &&
         CRYPTO_memcmp(presented.data(), expected.data(), expected.size()) == 0;
}

}  // namespace lexora::host
