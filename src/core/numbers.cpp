/*
 * Converts between JSON values and number text, and formats numbers for display. readNumber
 * accepts a JSON number or a string that may contain digit-group blanks and a decimal comma. It
 * checks the string against a strict decimal grammar before std::from_chars parses it. The
 * formatters round half up, group digits in threes with spaces, and print doubles with shortest
 * round-trip digits in ECMAScript layout.
 */
#include "core/numbers.h"

#include "core/characters.h"
#include "core/text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace lexora::core {

namespace {

// Blanks that users and spreadsheets put between thousands.
constexpr std::array<std::string_view, 3> kDigitGroupBlanks = {" ", "\u00A0", "\u202F"};

std::string removeDigitGroupBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool skipped = false;
    for (std::string_view blank : kDigitGroupBlanks) {
      if (text.substr(i).starts_with(blank)) {
        i += blank.size();
        skipped = true;
        break;
      }
    }
    if (!skipped) out += text[i++];
  }
  return out;
}

// For a plain decimal text that a double cannot hold: whether it is too large
// (rather than too small, which reads as 0), from the decimal exponent of its
// first significant digit.
bool overflows(std::string_view mantissa, long long exponent) {
  // position ends as the decimal exponent of the first significant digit plus one: "123" gives 3,
  // "0.005" gives -2 (two zeros after the point).
  long long position = 0;
  bool seenSignificant = false;
  bool afterPoint = false;
  for (char c : mantissa) {
    if (c == '.') {
      afterPoint = true;
    } else if (!seenSignificant && c == '0') {
      if (afterPoint) --position;
    } else if (!seenSignificant) {
      seenSignificant = true;
      if (!afterPoint) ++position;
    } else if (!afterPoint) {
      ++position;
    }
  }
  // "0.005" with exponent 400 gives 398 > 0, so it overflows; "12" with exponent -400 gives -398,
  // so it underflows.
  return position + exponent > 0;
}

// Reads [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)?; nothing else.
std::optional<double> parsePlainDecimal(std::string_view text) {
  bool negative = false;
  // The sign is taken off here because std::from_chars rejects a leading '+'; it is put back at
  // the end.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::size_t i = 0;
  std::size_t mantissaDigits = 0;
  while (i < text.size() && isAsciiDigit(text[i])) ++i, ++mantissaDigits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isAsciiDigit(text[i])) ++i, ++mantissaDigits;
  }
  // A bare "." or a sign alone has no digits and is rejected, while "5." and ".5" pass.
  if (mantissaDigits == 0) return std::nullopt;
  const std::string_view mantissa = text.substr(0, i);
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    const std::size_t exponentStart = i;
    while (i < text.size() && isAsciiDigit(text[i])) {
      // Saturate: beyond this every value has already over- or underflowed.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    // "1e" and "1e-" carry no exponent digits and are rejected.
    if (i == exponentStart) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  // The grammar check keeps "inf", "nan", hex and trailing text such as "1.5kg" away from
  // from_chars.
  if (i != text.size()) return std::nullopt;

  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Only the decimal magnitude decides this, since from_chars leaves value untouched on this
    // error.
    if (overflows(mantissa, exponent)) return std::nullopt;
    value = 0;
  } else if (ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  // Negating afterwards means "-0" yields -0.0.
  return negative ? -value : value;
}

std::string groupDigits(std::string_view digits) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A space goes before each digit whose remaining count is a multiple of three: "1234567"
    // becomes "1 234 567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::optional<double> readNumber(const nlohmann::json& value) {
  if (value.is_number()) {
    const double number = value.get<double>();
    if (!std::isfinite(number)) return std::nullopt;
    return number;
  }
  if (!value.is_string()) return std::nullopt;
  std::string text = removeDigitGroupBlanks(value.get_ref<const std::string&>());
  // Only the first comma becomes a point, so "1,234,5" keeps a comma and fails the grammar.
  if (const auto comma = text.find(','); comma != std::string::npos) text[comma] = '.';
  const std::string_view trimmed = trimText(text);
  // A blank string reads as 0 rather than as missing.
  if (trimmed.empty()) return 0.0;
  return parsePlainDecimal(trimmed);
}

double roundHalfUp(double value) {
  if (!std::isfinite(value)) return value;
  // floor(value + 0.5) would round 0.49999999999999994 up; value - floor is exact.
  const double floor = std::floor(value);
  // Halves round toward positive infinity: -2.5 has floor -3 and a difference of 0.5, giving -2.
  return value - floor >= 0.5 ? floor + 1 : floor;
}

std::string groupThousands(long long value) {
  const unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  return (value < 0 ? "-" : "") + groupDigits(std::to_string(magnitude));
}

std::string groupWholeNumber(double value) {
  const double whole = std::isfinite(value) ? std::trunc(value) : 0.0;
  // 400 chars hold the largest double's 309 integer digits in fixed form.
  std::array<char, 400> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(whole), std::chars_format::fixed, 0);
  // trunc(-0.3) is -0.0, which is not < 0, so no lone "-" is printed.
  return (whole < 0 ? "-" : "") + groupDigits(std::string_view(buffer.data(), result.ptr - buffer.data()));
}

std::string numberToText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (value == 0) return "0";

  // Shortest round-trip digits, then laid out as ECMAScript's Number::toString does.
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                    std::chars_format::scientific);
  const std::string_view scientific(buffer.data(), result.ptr - buffer.data());
  const std::size_t e = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, e)) {
    if (c != '.') digits += c;
  }
  // For 1234.5 the scientific text is "1.2345e+03", which gives digits "12345", k = 5 and n = 4.
  const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;

  std::string out = value < 0 ? "-" : "";
  // With n from 1 to 21, 1234.5 takes the second branch and prints "1234.5". 1e21 has n = 22 and
  // prints "1e+21". 0.000001 has n = -5 and prints "0.000001", while 1e-7 has n = -6 and prints
  // "1e-7".
  if (k <= n && n <= 21) {
    out += digits + std::string(n - k, '0');
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, n) + "." + digits.substr(n);
  } else if (-6 < n && n <= 0) {
    out += "0." + std::string(-n, '0') + digits;
  } else {
    out += digits.substr(0, 1);
    if (k > 1) out += "." + digits.substr(1);
    out += (n - 1 < 0 ? "e-" : "e+") + std::to_string(std::abs(n - 1));
  }
  return out;
}

}  // namespace lexora::core
