/*
 * Checks that lowerCase lowers ASCII and Latin capitals but leaves other scripts, symbols, emoji
 * and an invalid UTF-8 byte as they are, and that trimText strips no-break spaces as well as ASCII
 * white space.
 */
#include "core/text.h"

#include <gtest/gtest.h>

namespace lexora::core {
namespace {

TEST(LowerCase, HandlesAsciiAndLatinLetters) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"MAÎTRE", "maître"},     {"Élodie ÇA", "élodie ça"}, {"ŒUVRE Ÿ", "œuvre ÿ"},
      {"ĽUBOŠ", "ľuboš"},       {"déjà", "déjà"},           {"×÷", "×÷"},
      {"Ω 東京 😀", "Ω 東京 😀"}, {"", ""},                   {"A\xff" "B", "a\xff" "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(lowerCase(c.text), c.expected) << c.text;
}

TEST(TrimText, RemovesBrowserWhiteSpace) {
  EXPECT_EQ(trimText(" \t\u00A0 Maître \u202F\n"), "Maître");
  EXPECT_EQ(trimText("   "), "");
}

}  // namespace
}  // namespace lexora::core
