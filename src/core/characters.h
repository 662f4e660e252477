#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace lexora::core {

// Display rules count and weigh characters as the interface sees them, so an
// accented letter is one character however many UTF-8 bytes it takes.

inline bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The number of code points of UTF-8 text.
inline std::size_t characterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (char byte : utf8) count += isContinuationByte(byte) ? 0 : 1;
  return count;
}

// UTF-8 text cut into its characters, each a view of its bytes.
inline std::vector<std::string_view> splitCharacters(std::string_view utf8) {
  std::vector<std::string_view> characters;
  std::size_t start = 0;
  while (start < utf8.size()) {
    std::size_t end = start + 1;
    while (end < utf8.size() && isContinuationByte(utf8[end])) ++end;
    characters.push_back(utf8.substr(start, end - start));
    start = end;
  }
  return characters;
}

}  // namespace lexora::core
