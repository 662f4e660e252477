/*
 * Spells whole numbers and currency amounts in French words. numberInWords splits the magnitude
 * into billions, millions, thousands and a last group of three digits, and spells each group with
 * hundredsInWords and tensInWords. scaled attaches the scale word and recurses into numberInWords
 * when billions pass 999. amountInWords rounds the amount, spells it, appends the name from
 * currencyName and capitalises the first letter.
 */
#include "documents/amount_words.h"

#include "core/numbers.h"
#include "core/text.h"

#include <array>
#include <cmath>

namespace lexora::documents {

namespace {

constexpr std::array<std::string_view, 20> kUnits = {
    "zéro",    "un",       "deux",   "trois", "quatre",   "cinq",     "six",      "sept",     "huit",     "neuf",
    "dix",     "onze",     "douze",  "treize", "quatorze", "quinze",  "seize",    "dix-sept", "dix-huit", "dix-neuf"};

constexpr std::array<std::string_view, 10> kTens = {
    "", "dix", "vingt", "trente", "quarante", "cinquante", "soixante", "soixante", "quatre-vingt", "quatre-vingt"};

// 0 to 99. `plural` lets a bare 80 take its "s" (not before "mille").
std::string tensInWords(int n, bool plural) {
  if (n < 20) return std::string(kUnits[n]);
  const int tens = n / 10;
  const int unit = n % 10;
  std::string words(kTens[tens]);
  // Seventy and ninety are built as sixty or eighty plus ten to nineteen, so 75 gives
  // "soixante-quinze" and 91 gives "quatre-vingt-onze"; only 71 takes "et".
  if (tens == 7 || tens == 9) {
    if (n == 71) return words + " et onze";
    return words + "-" + std::string(kUnits[10 + unit]);
  }
  if (tens == 8) {
    if (unit == 0) return plural ? words + "s" : words;
    return words + "-" + std::string(kUnits[unit]);
  }
  if (unit == 0) return words;
  // Only 21 to 61 join with "et" here, for example 41 gives "quarante et un".
  if (unit == 1) return words + " et un";
  return words + "-" + std::string(kUnits[unit]);
}

// 0 to 999; "cents" takes its "s" only when nothing follows and `plural` allows.
std::string hundredsInWords(int n, bool plural) {
  if (n < 100) return tensInWords(n, plural);
  const int hundreds = n / 100;
  const int rest = n % 100;
  std::string words = hundreds == 1 ? std::string("cent") : std::string(kUnits[hundreds]) + " cent";
  // 200 gives "deux cents" when plural and "deux cent" before "mille"; a lone 100 never takes an
  // "s".
  if (rest == 0) return plural && hundreds > 1 ? words + "s" : words;
  return words + " " + tensInWords(rest, plural);
}

void appendPart(std::string& words, const std::string& part) {
  if (part.empty()) return;
  if (!words.empty()) words += ' ';
  words += part;
}

// A count followed by its scale word, plural above one.
std::string scaled(std::uint64_t count, std::string_view scale) {
  // Counts are spelled with plural on, so 200 millions reads "deux cents millions".
  const std::string countWords = count < 1000 ? hundredsInWords(static_cast<int>(count), true)
                                              : numberInWords(static_cast<std::int64_t>(count));
  return countWords + " " + std::string(scale) + (count > 1 ? "s" : "");
}

std::string upperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

std::string numberInWords(std::int64_t number) {
  if (number == 0) return std::string(kUnits[0]);
  // The magnitude as unsigned, so the most negative number has one too.
  const std::uint64_t magnitude =
      number < 0 ? 0ULL - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
  const std::uint64_t billions = magnitude / 1'000'000'000;
  const auto millions = static_cast<int>(magnitude / 1'000'000 % 1000);
  const auto thousands = static_cast<int>(magnitude / 1000 % 1000);
  const auto last = static_cast<int>(magnitude % 1000);

  std::string words;
  if (billions > 0) appendPart(words, scaled(billions, "milliard"));
  if (millions > 0) appendPart(words, scaled(static_cast<std::uint64_t>(millions), "million"));
  // One thousand is a bare "mille", never "un mille". 200000 gives "deux cent mille", since plural
  // is off before "mille".
  if (thousands == 1) appendPart(words, "mille");
  if (thousands > 1) appendPart(words, hundredsInWords(thousands, false) + " mille");
  if (last > 0) appendPart(words, hundredsInWords(last, true));
  return number < 0 ? "moins " + words : words;
}

std::string_view currencyName(std::string_view currencyCode, bool plural) {
  // Only ASCII letters are upper-cased, so the bytes of "€" pass through unchanged and still
  // match.
  const std::string code = upperAscii(core::trimText(currencyCode));
  if (code == "CDF") return plural ? "francs congolais" : "franc congolais";
  if (code == "EUR" || code == "€") return plural ? "euros" : "euro";
  if (code == "USD" || code == "$") return plural ? "dollars américains" : "dollar américain";
  return plural ? "francs CFA" : "franc CFA";
}

std::string amountInWords(const nlohmann::json& amount, std::string_view currencyCode) {
  const double rounded = core::roundHalfUp(core::readNumber(amount).value_or(0.0));
  // Past the range of whole numbers the amount keeps its digits.
  constexpr double kLimit = 9'223'372'036'854'775'808.0;  // 2^63
  // Only values strictly inside ±2^63 are cast to int64, where the cast is defined; others are
  // written by core::groupWholeNumber.
  std::string words = rounded > -kLimit && rounded < kLimit
                          ? numberInWords(static_cast<std::int64_t>(rounded))
                          : core::groupWholeNumber(rounded);
  // Magnitudes up to 1 stay singular, so 1 gives "Un franc CFA" and 0 gives "Zéro franc CFA".
  words.append(" ").append(currencyName(currencyCode, std::fabs(rounded) > 1));
  // Only an ASCII first letter is capitalised, which covers every word numberInWords can start
  // with, "moins" included.
  if (words[0] >= 'a' && words[0] <= 'z') words[0] = static_cast<char>(words[0] - 'a' + 'A');
  return words;
}

}  // namespace lexora::documents
