#pragma once

#include "core/characters.h"
#include "core/text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace lexora::testing {

// A parameterized case's name: its index, then the letters and digits of a
// text that tells the case, accents dropped and every other run of characters
// made one underscore, so that a failure says which case it is about.
inline std::string caseName(std::size_t index, std::string_view text) {
  constexpr std::size_t kMaxTextChars = 40;
  std::string name = std::to_string(index);
  bool pendingSeparator = true;
  for (const char c : core::stripAccents(text)) {
    if (name.size() >= kMaxTextChars) break;
    const bool wordChar = core::isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!wordChar) {
      pendingSeparator = true;
      continue;
    }
    if (pendingSeparator) name += '_';
    pendingSeparator = false;
    name += c;
  }
  return name;
}

// Names the cases of a suite by their index and one of their texts:
// INSTANTIATE_TEST_SUITE_P(Cases, Suite, values, CaseNamedBy<&Case::label>()).
template <auto Text>
struct CaseNamedBy {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return caseName(info.index, info.param.*Text);
  }
};

// For suites whose cases are texts themselves.
struct CaseNamedByText {
  std::string operator()(const ::testing::TestParamInfo<std::string>& info) const {
    return caseName(info.index, info.param);
  }
};

}  // namespace lexora::testing
