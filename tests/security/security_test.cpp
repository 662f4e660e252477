/*
 * Checks the SHA-256 helpers, the salted secret hash, and the random salt and UUID generators.
 * Fixed digests come from published examples and from a vector file shared with a browser
 * implementation, so both sides must produce the same hex. Other cases check properties instead: a
 * leading zero of the secret counts, the salt changes the result, salts must be even-length hex
 * within kMaxSaltBytes, and random output has the right shape.
 */
#include "security/hashing.h"
#include "security/random.h"
#include "support/vectors.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace lexora::security {
namespace {

TEST(Sha256, MatchesFipsExamples) {
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Sha256, FedInPiecesEqualsOneShotAndStartsAfresh) {
  Sha256 sha;
  // add returns the hasher so calls can chain; an empty piece changes nothing, and the result
  // equals hashing "abc" in one go.
  EXPECT_EQ(sha.add("a").add("").add("bc").hexDigest(), sha256Hex("abc"));
  // hexDigest resets the state, so the next digest without new input is that of the empty string.
  EXPECT_EQ(sha.hexDigest(), sha256Hex(""));
  EXPECT_EQ(sha.add("abc").hexDigest(), sha256Hex("abc"));
}

struct Pbkdf2Vector {
  const char* secret;
  const char* saltHex;
  int iterations;
  const char* expected;
};

// PBKDF2-HMAC-SHA-256 vectors published with RFC 7914 and the RFC 6070 inputs.
TEST(HashSecret, MatchesPublishedVectors) {
  const Pbkdf2Vector vectors[] = {
      {"passwd", "73616c74", 1, "55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5"},
      {"password", "73616c74", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
      {"password", "73616c74", 2, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
      {"password", "73616c74", 4096, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
  };
  for (const auto& vector : vectors) {
    EXPECT_EQ(hashSecret(vector.secret, vector.saltHex, vector.iterations), vector.expected)
        << vector.secret << " / " << vector.iterations;
  }
}

// The cases a collaborator's browser runs too: both sides must agree digit
// for digit.
TEST(HashSecret, MatchesSharedVectors) {
  // Each entry gives the secret, salt, iteration count and expected hex, and its note is printed
  // on failure.
  for (const auto& vector : testing::vectorGroup("credential_hash.json", "hashSecret")) {
    EXPECT_EQ(hashSecret(vector.at("secret").get<std::string>(), vector.at("sel_hex").get<std::string>(),
                         vector.at("iterations").get<int>()),
              vector.at("hash_hex").get<std::string>())
        << vector.at("note").get<std::string>();
  }
  for (const auto& salt : testing::vectorGroup("credential_hash.json", "refusedSalts")) {
    // A refused salt gives an empty optional rather than a hash.
    EXPECT_FALSE(hashSecret("123456", salt.get<std::string>(), 1).has_value()) << salt;
  }
}

TEST(HashSecret, KeepsLeadingZeroOfPinAndDependsOnSalt) {
  const std::string salt = "00112233445566778899aabbccddeeff";
  const std::string withZero = hashSecret("012345", salt, 1000).value();
  // The secret is hashed as text, so "012345" and "12345" differ.
  EXPECT_NE(withZero, hashSecret("12345", salt, 1000));
  EXPECT_EQ(withZero, hashSecret("012345", salt, 1000));
  EXPECT_NE(withZero, hashSecret("012345", "ffeeddccbbaa99887766554433221100", 1000));
  EXPECT_TRUE(std::regex_match(withZero, std::regex("[0-9a-f]{64}")));
}

TEST(HashSecret, RefusesASaltThatIsNotEvenHexText) {
  struct Case {
    std::string saltHex;
    bool accepted;
  };
  // An even number of hex digits in either case is accepted, the empty salt included, up to 2 ×
  // kMaxSaltBytes digits. An odd length, a non-hex character, a space, a 0x prefix or one byte
  // over the limit is refused.
  const Case cases[] = {
      {"00112233445566778899aabbccddeeff", true},
      {"00112233445566778899AABBCCDDEEFF", true},
      {"", true},
      {std::string(2 * kMaxSaltBytes, 'a'), true},
      {"00112233445566778899aabbccddeef", false},
      {"0", false},
      {"0g", false},
      {"g0", false},
      {"00 1", false},
      {"zz112233445566778899aabbccddeeff", false},
      {"0x112233", false},
      {std::string(2 * kMaxSaltBytes + 2, 'a'), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hashSecret("123456", c.saltHex, 1).has_value(), c.accepted) << c.saltHex.substr(0, 40);
  }
}

TEST(HashSecret, DefaultsToSixHundredThousandIterations) {
  const std::string salt = "a1a2a3a4a5a6a7a8a9aaabacadaeafb0";
  EXPECT_EQ(hashSecret("123456", salt), hashSecret("123456", salt, 600'000));
}

TEST(Random, SaltsAreLowerHexOfTheAskedLength) {
  // The argument is a byte count: the default gives 32 hex digits, which is 16 bytes, and 8 gives
  // 16 digits.
  EXPECT_TRUE(std::regex_match(newSaltHex(), std::regex("[0-9a-f]{32}")));
  EXPECT_TRUE(std::regex_match(newSaltHex(8), std::regex("[0-9a-f]{16}")));
  EXPECT_NE(newSaltHex(), newSaltHex());
}

TEST(Random, UuidsAreVersionFour) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string uuid = randomUuid();
    // The third group starts with 4 for version 4, and the fourth starts with 8, 9, a or b for the
    // variant bits.
    EXPECT_TRUE(std::regex_match(
        uuid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << uuid;
    seen.insert(uuid);
  }
  // 200 calls must give 200 distinct values.
  EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
}  // namespace lexora::security
