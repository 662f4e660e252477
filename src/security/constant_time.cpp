/*
 * Compares secrets with CRYPTO_memcmp after a length check, and never matches an empty expected
 * value.
 */
#include "security/constant_time.h"

#include <openssl/crypto.h>

namespace lexora::security {

bool equalSecrets(std::string_view presented, std::string_view expected) {
  return !expected.empty() && presented.size() == expected.size() &&
         CRYPTO_memcmp(presented.data(), expected.data(), expected.size()) == 0;
}

}  // namespace lexora::security
