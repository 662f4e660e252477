#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace lexora::core {

// Lower case for ASCII and the Latin letters of French and neighbouring
// languages (Latin-1 and Latin Extended-A); other characters are kept.
std::string lowerCase(std::string_view utf8);

// The text with its accented Latin letters reduced to their base letter and
// combining marks (U+0300 to U+036F) removed, so that "Réf." and "Ref." compare
// equal. Letters without a decomposition (æ, œ, ø, ł, ß) are kept.
std::string stripAccents(std::string_view utf8);

// The text without leading and trailing white space (ASCII controls \t..\r,
// blanks and the Unicode space separators, as browsers trim).
std::string_view trimText(std::string_view text);

// Whether the text holds any of the words, anywhere.
template <typename Words>
bool containsAny(std::string_view text, const Words& words) {
  return std::ranges::any_of(words, [text](std::string_view word) { return text.find(word) != std::string_view::npos; });
}

}  // namespace lexora::core
