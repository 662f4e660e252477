/*
 * Checks Ed25519 signature verification against published vectors and against inputs altered one
 * at a time. It also checks the base64url decoder, which accepts both the url-safe and the
 * standard alphabet, with or without padding. fromHex turns the hex strings of the vectors into
 * bytes for these calls.
 */
#include "security/ed25519.h"
#include "security/hashing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lexora::security {
namespace {

// Reads two hex digits at a time, so a trailing odd digit is dropped and an empty string gives no
// bytes; the first vector's empty message relies on that.
std::vector<std::uint8_t> fromHex(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

struct Rfc8032Vector {
  const char* publicKey;
  const char* messageHex;
  const char* signature;
};

// Tests 1 to 3 of RFC 8032, section 7.1.
constexpr Rfc8032Vector kVectors[] = {
    {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe2465"
     "5141438e7a100b"},
    {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aee"
     "b00d291612bb0c00"},
    {"fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc"
     "027beceea1ec40a"},
};

// Verification takes the message as a string, so the decoded bytes are copied into one.
std::string messageOf(const Rfc8032Vector& vector) {
  const auto bytes = fromHex(vector.messageHex);
  return {bytes.begin(), bytes.end()};
}

TEST(Ed25519, VerifiesThePublishedVectors) {
  for (const auto& vector : kVectors) {
    EXPECT_TRUE(verifyEd25519(fromHex(vector.publicKey), messageOf(vector), fromHex(vector.signature)))
        << vector.messageHex;
  }
}

TEST(Ed25519, RefusesAnAlteredMessageSignatureOrKey) {
  const auto& vector = kVectors[1];
  const auto key = fromHex(vector.publicKey);
  auto signature = fromHex(vector.signature);
  // Each check changes one thing in a valid triple: the message, the key, or one bit of signature
  // byte 10.
  EXPECT_FALSE(verifyEd25519(key, "s", signature));
  EXPECT_FALSE(verifyEd25519(fromHex(kVectors[2].publicKey), messageOf(vector), signature));
  signature[10] ^= 0x01;
  EXPECT_FALSE(verifyEd25519(key, messageOf(vector), signature));
  // Flipping the bit back restores the valid signature, so the next two checks test only the
  // 31-byte key and the 63-byte signature, each one byte short.
  signature[10] ^= 0x01;
  EXPECT_FALSE(verifyEd25519(std::span(key).first(31), messageOf(vector), signature));
  EXPECT_FALSE(verifyEd25519(key, messageOf(vector), std::span(signature).first(63)));
}

struct Base64UrlCase {
  const char* text;
  std::optional<std::string> bytesHex;
};

TEST(Base64Url, DecodesBothAlphabetsWithOrWithoutPadding) {
  // Padding is optional, but when present it must complete a group of four. A lone character left
  // in a group, "=" inside the text, a space, or a character from neither alphabet is refused.
  const Base64UrlCase cases[] = {
      {"", ""},
      {"-_8", "fbff"},
      {"+/8", "fbff"},
      {"-_8=", "fbff"},
      {"YQ", "61"},
      {"YQ==", "61"},
      {"YWJj", "616263"},
      {"YQ=", std::nullopt},     // padding that does not complete the group
      {"YQ===", std::nullopt},
      {"Y=Q=", std::nullopt},    // "=" inside
      {"YWJjZ", std::nullopt},   // one character left over
      {"YW Jj", std::nullopt},
      {"YW*j", std::nullopt},
  };
  for (const auto& item : cases) {
    const auto decoded = decodeBase64Url(item.text);
    // Presence is checked first, so bytes are only compared when both sides have them.
    ASSERT_EQ(decoded.has_value(), item.bytesHex.has_value()) << item.text;
    if (decoded) {
      EXPECT_EQ(toHex(*decoded), *item.bytesHex) << item.text;
    }
  }
}

}  // namespace
}  // namespace lexora::security
