/*
 * Decodes Base64 by shifting each symbol's 6 bits into a group and emitting three bytes for every
 * four symbols. A short last group is handled after the loop.
 */
#include "security/base64.h"

namespace lexora::security {

namespace {

int symbolValue(char c, Base64Symbols symbols) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  const bool urlToo = symbols == Base64Symbols::StandardOrUrl;
  if (c == '+' || (urlToo && c == '-')) return 62;
  if (c == '/' || (urlToo && c == '_')) return 63;
  return -1;
}

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

}  // namespace

std::optional<std::vector<std::uint8_t>> decodeBase64Symbols(std::string_view text, Base64Symbols symbols,
                                                             bool skipWhiteSpace) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() * 3 / 4);
  std::uint32_t group = 0;
  int count = 0;
  for (const char c : text) {
    if (skipWhiteSpace && isWhiteSpace(c)) continue;
    // Everything after the first '=' is ignored, whether or not it is valid padding.
    if (c == '=') break;
    const int value = symbolValue(c, symbols);
    if (value < 0) return std::nullopt;
    group = (group << 6) | static_cast<std::uint32_t>(value);
    if (++count == 4) {
      bytes.push_back(static_cast<std::uint8_t>(group >> 16));
      bytes.push_back(static_cast<std::uint8_t>(group >> 8));
      bytes.push_back(static_cast<std::uint8_t>(group));
      group = 0;
      count = 0;
    }
  }
  // Two leftover symbols hold 12 bits: one byte plus 4 spare bits. Three hold 18 bits: two bytes
  // plus 2 spare. A single leftover symbol is dropped.
  if (count == 2) {
    bytes.push_back(static_cast<std::uint8_t>(group >> 4));
  } else if (count == 3) {
    bytes.push_back(static_cast<std::uint8_t>(group >> 10));
    bytes.push_back(static_cast<std::uint8_t>(group >> 2));
  }
  return bytes;
}

}  // namespace lexora::security
