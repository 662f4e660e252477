/*
 * Pulls chosen top-level members out of the text of a JSON object with a hand-written Scanner, and
 * reads typed members from parsed nlohmann::json rows without throwing. The Scanner is a cursor
 * over a string_view: each public step skips whitespace first, strings are decoded to UTF-8, and
 * any other value is skipped to its end and handed back as raw text. readJsonMembers drives it one
 * member at a time, sending each value to the slot of its key or to a throwaway string. textMember
 * and flagMember work on parsed documents and treat a wrong type as absent.
 */
#include "core/json_members.h"

#include "core/characters.h"

#include <algorithm>

namespace lexora::core {

namespace {

// Its only state is the text and the cursor at_. Each method moves at_ past what it accepts. A
// false return can leave at_ partway through the failed token, so callers abandon the whole text
// rather than retry.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  // Skips only the four JSON whitespace characters; a no-break space or any other byte ends the
  // run.
  void skipSpace() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' ||
                                  text_[at_] == '\r')) {
      ++at_;
    }
  }

  bool take(char expected) {
    skipSpace();
    if (at_ >= text_.size() || text_[at_] != expected) return false;
    ++at_;
    return true;
  }

  // Looks ahead without consuming, which is how readJsonMembers accepts {} without taking its
  // brace.
  bool peek(char expected) {
    skipSpace();
    return at_ < text_.size() && text_[at_] == expected;
  }

  // A JSON string, decoded to UTF-8 into `out`.
  bool string(std::string& out) {
    out.clear();
    if (!take('"')) return false;
    while (at_ < text_.size()) {
      // Copies the run up to the next quote or backslash in one piece. If no quote comes before
      // the end, the string is unterminated and the read fails.
      const std::size_t plain = text_.find_first_of("\"\\", at_);
      if (plain == std::string_view::npos) return false;
      out.append(text_.substr(at_, plain - at_));
      // at_ now sits just past the quote or backslash. After a backslash the escape code must
      // follow, so a text that ends in a lone backslash fails.
      at_ = plain + 1;
      if (text_[plain] == '"') return true;
      if (at_ >= text_.size() || !escape(out)) return false;
    }
    return false;
  }

  // Any value: a string decoded, anything else as its raw text.
  bool value(std::string& out) {
    skipSpace();
    if (at_ >= text_.size()) return false;
    // Strings are decoded; numbers, literals, arrays and objects come back as their exact source
    // text, e.g. 12.50 stays "12.50" and [1, 2] keeps its inner space.
    if (text_[at_] == '"') return string(out);
    const std::size_t start = at_;
    if (!skipValue()) return false;
    out.assign(text_.substr(start, at_ - start));
    return true;
  }

  bool atEnd() {
    skipSpace();
    return at_ == text_.size();
  }

 private:
  bool escape(std::string& out) {
    // Reads the character after the backslash. Only the JSON escapes are accepted, so \x or \'
    // fails the whole read.
    const char code = text_[at_++];
    switch (code) {
      case '"': out.push_back('"'); return true;
      case '\\': out.push_back('\\'); return true;
      case '/': out.push_back('/'); return true;
      case 'b': out.push_back('\b'); return true;
      case 'f': out.push_back('\f'); return true;
      case 'n': out.push_back('\n'); return true;
      case 'r': out.push_back('\r'); return true;
      case 't': out.push_back('\t'); return true;
      case 'u': return unicodeEscape(out);
      default: return false;
    }
  }

  // Shifts in one hex digit per step, so "00e9" builds 0x0, 0x0, 0xE, then 0xE9. Fewer than four
  // characters left, or a non-hex digit, fails.
  bool hex4(char32_t& unit) {
    if (at_ + 4 > text_.size()) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      unit <<= 4;
      if (c >= '0' && c <= '9') unit |= static_cast<char32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') unit |= static_cast<char32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') unit |= static_cast<char32_t>(c - 'A' + 10);
      else return false;
    }
    return true;
  }

  bool unicodeEscape(std::string& out) {
    char32_t code = 0;
    if (!hex4(code)) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      char32_t low = 0;
      if (at_ + 2 > text_.size() || text_[at_] != '\\' || text_[at_ + 1] != 'u') return false;
      at_ += 2;
      if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      return false;
    }
    appendUtf8(out, code);
    return true;
  }

  // Skips a number or literal up to its delimiter, or an array or object to
  // its closing bracket (strings inside are skipped whole, so that their
  // brackets do not count). Validates nothing more: the caller only needs
  // where the value ends.
  bool skipValue() {
    const std::size_t start = at_;
    if (text_[at_] != '{' && text_[at_] != '[') {
      // A scalar runs to the first comma, closing bracket or whitespace, or to the end of the
      // text. An empty run, such as a comma where a value should be, fails.
      at_ = std::min(text_.size(), text_.find_first_of(",}] \t\r\n", at_));
      return at_ > start;
    }
    // depth counts every opening bracket, the first one included, and a closing bracket of either
    // kind lowers it. The value ends at the bracket that brings depth back to zero; a text that
    // ends first fails.
    int depth = 0;
    std::string ignored;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '"') {
        // string() moves at_ past the whole string, so brackets and escaped quotes inside it never
        // change depth.
        if (!string(ignored)) return false;
        continue;
      }
      ++at_;
      if (c == '{' || c == '[') {
        ++depth;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        return true;
      }
    }
    return false;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

// For keys {"id", "n"} and the text {"id": "7", "x": {"n": 1}, "n": 12}, values become "7" and
// "12". The nested n is skipped along with its object and never seen.
bool readJsonMembers(std::string_view json, std::span<const std::string_view> keys,
                     std::span<std::string> values) {
  // Cleared first, so a key the object lacks reads as empty text; after a false return some slots
  // may already hold values. values[i] receives the member named keys[i], so values must be at
  // least as long as keys.
  for (auto& value : values) value.clear();
  Scanner scanner(json);
  if (!scanner.take('{')) return false;
  std::string key;
  std::string ignored;
  // peek lets {} through with every slot empty. A trailing comma, as in {"a":1,}, fails when the
  // next key is read.
  if (!scanner.peek('}')) {
    do {
      if (!scanner.string(key) || !scanner.take(':')) return false;
      // A key listed twice in keys only ever fills its first slot. A member repeated in the object
      // overwrites its earlier value, because value() replaces the slot's text. Members nobody
      // asked for are still read, into ignored, so the scan reaches the next member.
      const auto wanted = std::find(keys.begin(), keys.end(), key);
      std::string& target =
          wanted == keys.end() ? ignored : values[static_cast<std::size_t>(wanted - keys.begin())];
      if (!scanner.value(target)) return false;
    } while (scanner.take(','));
  }
  // Needs both the closing brace and nothing but whitespace after it, so {"a":1} x fails.
  return scanner.take('}') && scanner.atEnd();
}

std::string textMember(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return {};
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool flagMember(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return false;
  const auto found = object.find(key);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace lexora::core
