// Amounts in words: the shared cases of tests/vectors/words.json, plus the
// whole-number wording and the range limits only the native side has.

#include "documents/amount_words.h"

#include "support/vectors.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>

namespace lexora::documents {
namespace {

using nlohmann::json;

TEST(AmountWordsVectors, AmountInWords) {
  for (const json& c : testing::vectorGroup("words.json", "amountInWords")) {
    // The amount is passed as the case's JSON value, so both numbers and texts reach
    // amountInWords.
    EXPECT_EQ(amountInWords(c.at("amount"), c.at("currency").get<std::string>()), c.at("words").get<std::string>())
        << c.dump();
  }
}

TEST(AmountWords, NumberInWordsIsLowerCase) {
  const struct {
    std::int64_t number;
    const char* words;
  } cases[] = {
      {0, "zéro"},
      {71, "soixante et onze"},
      {80, "quatre-vingts"},
      {80'000, "quatre-vingt mille"},
      {180'000, "cent quatre-vingt mille"},
      {200'200, "deux cent mille deux cents"},
      {1'080'000'080, "un milliard quatre-vingts millions quatre-vingts"},
      {-2'000'000, "moins deux millions"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberInWords(c.number), c.words) << c.number;
}

TEST(AmountWords, WholeRangeOfNumbersHasWords) {
  // The int64 minimum cannot be negated within int64, so it tests sign handling at the bottom
  // edge; only the ends of its long wording are checked.
  const std::string lowest = numberInWords(std::numeric_limits<std::int64_t>::min());
  EXPECT_TRUE(lowest.starts_with("moins neuf milliards deux cent vingt-trois millions")) << lowest;
  EXPECT_TRUE(lowest.ends_with("huit cent huit")) << lowest;
  EXPECT_TRUE(numberInWords(std::numeric_limits<std::int64_t>::max()).ends_with("huit cent sept"));
}

TEST(AmountWords, AmountsPastWholeNumbersKeepTheirDigits) {
  // Past the whole-number range the amount falls back to grouped digits with the currency name,
  // and a text that overflows a double reads as zero.
  EXPECT_EQ(amountInWords(1e20, "FCFA"), "100 000 000 000 000 000 000 francs CFA");
  EXPECT_EQ(amountInWords(-1e20, "EUR"), "-100 000 000 000 000 000 000 euros");
  EXPECT_EQ(amountInWords("1e400", "FCFA"), "Zéro franc CFA");
}

TEST(AmountWords, CurrencyNames) {
  // Codes are trimmed and matched regardless of case, and the flag picks the plural name.
  EXPECT_EQ(currencyName("CDF", false), "franc congolais");
  EXPECT_EQ(currencyName(" usd ", true), "dollars américains");
  EXPECT_EQ(currencyName("FCFA", true), "francs CFA");
}

}  // namespace
}  // namespace lexora::documents
