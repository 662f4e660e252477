#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace lexora::core {

// Business dates are JJ/MM/AAAA texts; ISO dates (AAAA-MM-JJ) serve the
// native date picker and sorting only.

// Today's local calendar date as JJ/MM/AAAA.
std::string today();

// The local calendar date of an instant as JJ/MM/AAAA.
std::string businessDate(std::chrono::system_clock::time_point instant);

struct DateValidation {
  bool valid = false;
  std::string iso;      // AAAA-MM-JJ when valid
  std::string message;  // the first error when not valid
};

// Full validation of a business date, on the trimmed text.
DateValidation validateDate(std::string_view text);

// The message shown under a date input while the user types, or none.
std::optional<std::string> checkDateWhileTyping(std::string_view text, bool required);

// The message shown when the user leaves a date input, or none.
std::optional<std::string> checkDateOnLeave(std::string_view text, bool required);

// The input's text after a keystroke or a paste: digits re-masked as
// JJ/MM/AAAA, or a pasted ISO date converted.
std::string maskTypedDate(std::string_view raw);

// JJ/MM/AAAA when the text begins with AAAA-MM-JJ, else the text unchanged.
std::string isoToBusinessDate(std::string_view text);

}  // namespace lexora::core
