#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace lexora::backup {

// The position of a hand-written scanner in a JSON text it reads in the
// layouts this program writes, leaving anything else to the general parser.
class PlainJsonCursor {
 protected:
  explicit PlainJsonCursor(std::string_view text) : text_(text) {}

  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool take(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }

  // Printable ASCII without escapes: names, dates and identifiers.
  std::optional<std::string_view> plainString() {
    if (!take('"')) return std::nullopt;
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] != '"') {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c < 0x20 || c >= 0x80 || c == '\\') return std::nullopt;
      ++at_;
    }
    if (!take('"')) return std::nullopt;
    return text_.substr(start, at_ - start - 1);
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace lexora::backup
