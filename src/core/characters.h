#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::core {

// Display rules count and weigh characters as the interface sees them, so an
// accented letter is one character however many UTF-8 bytes it takes.

// Digits and letters of protocols and file formats, which are ASCII whatever the
// locale; a code point or a byte, as the reader has it.
constexpr bool isAsciiDigit(char32_t code) { return code >= U'0' && code <= U'9'; }

constexpr char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = lowerAscii(c);
  return lower;
}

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

// The first `count` characters of UTF-8 text (all of it when shorter), never
// cutting a character in two.
inline std::string_view leadingCharacters(std::string_view utf8, std::size_t count) {
  std::size_t end = 0;
  for (; end < utf8.size(); ++end) {
    if (!isContinuationByte(utf8[end]) && count-- == 0) break;
  }
  return utf8.substr(0, end);
}

// What a message shows of a value it did not accept: the value's first
// characters, "…" standing for the rest, so that a huge value is not sent
// back whole.
inline std::string messageExcerpt(std::string_view utf8) {
  constexpr std::size_t kShown = 60;
  const std::string_view shown = leadingCharacters(utf8, kShown);
  return shown.size() == utf8.size() ? std::string(utf8) : std::string(shown) + "…";
}

// Appends one code point to `out` in UTF-8.
inline void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace lexora::core
