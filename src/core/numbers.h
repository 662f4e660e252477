#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace lexora::core {

// A stored value read as a number. Numbers are taken as they are; a text
// loses its blanks (U+0020, U+00A0, U+202F), its first "," becomes ".", and
// what remains is read as a plain decimal number (sign, digits, fraction,
// exponent), an empty text reading as 0. Anything else, and any value that
// does not fit a finite double, gives nullopt.
std::optional<double> readNumber(const nlohmann::json& value);

// Rounds to the nearest whole number, halves upward: 2.5 -> 3, -1500.5 -> -1500.
double roundHalfUp(double value);

// Digits grouped by three from the right with a blank, "-" first when negative:
// 1234567 -> "1 234 567".
std::string groupThousands(long long value);

// groupThousands for a double of any finite magnitude, its fraction dropped
// (towards zero). A value that is not finite gives "0".
std::string groupWholeNumber(double value);

// A number written as text the way a stored number reads in the interface:
// shortest digits, no trailing ".0", exponent form only below 1e-6 and from 1e21.
std::string numberToText(double value);

}  // namespace lexora::core
