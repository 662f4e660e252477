#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace lexora::documents {

// A whole number in lower-case French words: 71 -> "soixante et onze",
// 80 -> "quatre-vingts", 200000 -> "deux cent mille", -5 -> "moins cinq".
// Billions past 999 are counted in words too ("mille milliards").
std::string numberInWords(std::int64_t number);

// The currency's name in words, singular or plural, chosen by its code
// trimmed and upper-cased: "CDF" -> "franc congolais", "EUR" or "€" -> "euro",
// "USD" or "$" -> "dollar américain", anything else -> "franc CFA".
std::string_view currencyName(std::string_view currencyCode, bool plural);

// An amount (a number or numeric text, anything else counting 0) rounded to
// the whole unit, halves upward, in words with the currency's name, first
// letter in upper case, no final full stop:
// 2000000 "FCFA" -> "Deux millions francs CFA".
std::string amountInWords(const nlohmann::json& amount, std::string_view currencyCode);

}  // namespace lexora::documents
