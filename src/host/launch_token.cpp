/*
 * Makes the launch token from random bytes and compares presented tokens through the security
 * module's secret comparison.
 */
#include "host/launch_token.h"

#include "security/hashing.h"
#include "security/random.h"

namespace lexora::host {

namespace {

// 32 bytes give a 64-character hex token.
constexpr std::size_t kLaunchTokenBytes = 32;

}  // namespace

std::string newLaunchToken() { return security::newSaltHex(kLaunchTokenBytes); }

bool matchesLaunchToken(std::string_view presented, std::string_view expected) {
  return security::sameSecret(presented, expected);
}

}  // namespace lexora::host
