#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace lexora::core {

// Business dates are JJ/MM/AAAA texts; ISO dates (AAAA-MM-JJ) serve the
// native date picker and sorting only.

// The local calendar date of an instant as JJ/MM/AAAA.
std::string businessDate(std::chrono::system_clock::time_point instant);

struct DateValidation {
  bool valid = false;
  std::string iso;      // AAAA-MM-JJ when valid
  std::string message;  // the first error when not valid
};

// Full validation of a business date, on the trimmed text.
DateValidation validateDate(std::string_view text);

}  // namespace lexora::core
