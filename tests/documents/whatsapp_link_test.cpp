// The WhatsApp click-to-chat links that carry shared summaries.

#include "documents/whatsapp_link.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lexora::documents {
namespace {

// The link used when the recipient has no digits: the chat prefix, the support number and an empty
// text parameter, to which the encoded message is appended.
const std::string kDefaultLink = std::string(kWhatsAppChatPrefix) + std::string(kSupportWhatsAppNumber) + "?text=";

TEST(WhatsAppLink, EncodesTheMessageAsAUriComponent) {
  const struct {
    const char* message;
    const char* encoded;
  } cases[] = {
      {"", ""},
      {"Bonjour Maître", "Bonjour%20Ma%C3%AEtre"},
      {"*Cabinet*\n- Statut : Réglé", "*Cabinet*%0A-%20Statut%20%3A%20R%C3%A9gl%C3%A9"},
      {"A & B ? C=D #1 +2 50%", "A%20%26%20B%20%3F%20C%3DD%20%231%20%2B2%2050%25"},
      {"Keep-_.!~*'()az09", "Keep-_.!~*'()az09"},
      {"Réf. — 1\u00A0000 FCFA", "R%C3%A9f.%20%E2%80%94%201%C2%A0000%20FCFA"},
      {"a/b\\c\"d", "a%2Fb%5Cc%22d"},
  };
  // Letters, digits and - _ . ! ~ * ' ( ) stay as they are. Every other byte, including each byte
  // of a UTF-8 character and the newline, becomes %XX in upper-case hex.
  for (const auto& c : cases) EXPECT_EQ(encodeUriComponent(c.message), c.encoded) << c.message;
}

TEST(WhatsAppLink, RecipientKeepsOnlyItsDigits) {
  // Spaces, dots, dashes and the plus sign are dropped from the number.
  EXPECT_EQ(whatsAppLink("Salut", "+242 06.512 34-78"), std::string(kWhatsAppChatPrefix) + "242065123478?text=Salut");
}

TEST(WhatsAppLink, RecipientWithoutDigitsFallsBackToSupport) {
  for (const std::optional<std::string_view> recipient :
       {std::optional<std::string_view>(), std::optional<std::string_view>(""), std::optional<std::string_view>("—"),
        std::optional<std::string_view>("+ ( )")}) {
    // No recipient, an empty one, or one holding no digit all fall back to the support number.
    EXPECT_EQ(whatsAppLink("Salut tous", recipient), kDefaultLink + "Salut%20tous");
  }
}

TEST(WhatsAppLink, SupportNumberIsDigitsOnly) {
  ASSERT_FALSE(kSupportWhatsAppNumber.empty());
  // Every character must be a digit.
  EXPECT_EQ(kSupportWhatsAppNumber.find_first_not_of("0123456789"), std::string_view::npos);
}

TEST(WhatsAppLink, SupportNumberReadsInGroups) { EXPECT_EQ(supportNumberForDisplay(), "+242 06 600 00 00"); }

}  // namespace
}  // namespace lexora::documents
