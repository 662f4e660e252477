/*
 * Recognises a record text already in the store's own written form, so the host can take its id
 * without parsing and writing the text again. plainRecordId walks the text once with
 * PlainRecordReader, a forward-only cursor whose string, number and literal readers advance only
 * on success. Any shape, bound or form it cannot vouch for gives nullopt at once. The checks
 * mirror checkRecordShape, checkRecordId and storedRecordVersion, and plainDecimal holds decimals
 * to the writer's exact output.
 */
#include "core/record_text_check.h"

#include "core/numbers.h"
#include "core/record_checks.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>

namespace lexora::core {

namespace {

// Integers of up to 15 digits stay below kMaxRecordNumber and are written
// back digit for digit.
constexpr std::size_t kMaxPlainDigits = 15;

// A string's body as the JSON reader takes it: UTF-8 as RFC 3629 has it.
class PlainRecordReader {
 public:
  explicit PlainRecordReader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  bool atEnd() const { return at_ == end_; }
  char peek() const { return at_ < end_ ? *at_ : '\0'; }
  bool take(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }

  struct Text {
    std::string_view raw;  // between the quotes, escapes as written
    std::size_t decodedSize = 0;
    bool escaped = false;
  };

  // Only two-character escapes are admitted, and each decodes to one byte, so decodedSize is the
  // raw length minus the escape count: a\nb is 4 bytes raw and 3 decoded. A missing closing quote
  // fails once the text runs out.
  std::optional<Text> string() {
    if (!take('"')) return std::nullopt;
    const char* const start = at_;
    std::size_t escapes = 0;
    while (at_ < end_) {
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        Text text{{start, static_cast<std::size_t>(at_ - start)}, 0, escapes > 0};
        text.decodedSize = text.raw.size() - escapes;
        ++at_;
        return text;
      }
      // JSON forbids unescaped bytes below 0x20 inside a string.
      if (c < 0x20) return std::nullopt;
      if (c == '\\') {
        if (at_ + 1 >= end_) return std::nullopt;
        const char escape = at_[1];
        if (escape != '"' && escape != '\\' && escape != 'b' && escape != 'f' && escape != 'n' && escape != 'r' &&
            escape != 't') {
          return std::nullopt;
        }
        at_ += 2;
        ++escapes;
        continue;
      }
      if (c < 0x80) {
        ++at_;
        continue;
      }
      if (!utf8Sequence()) return std::nullopt;
    }
    return std::nullopt;
  }

  // A JSON number as written; `integer` when it has neither fraction nor
  // exponent.
  std::optional<std::string_view> number(bool& integer) {
    const char* const start = at_;
    take('-');
    if (take('0')) {
      // A leading 0 may not be followed by more digits, since "01" is not valid JSON.
      if (isDigit(peek())) return std::nullopt;
    } else if (!digits()) {
      return std::nullopt;
    }
    integer = true;
    if (take('.')) {
      integer = false;
      if (!digits()) return std::nullopt;
    }
    if (peek() == 'e' || peek() == 'E') {
      integer = false;
      ++at_;
      if (!take('+')) take('-');
      if (!digits()) return std::nullopt;
    }
    return std::string_view(start, static_cast<std::size_t>(at_ - start));
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

 private:
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  bool digits() {
    const char* const start = at_;
    while (at_ < end_ && isDigit(*at_)) ++at_;
    return at_ != start;
  }

  bool continuation(std::size_t offset, unsigned char low = 0x80, unsigned char high = 0xBF) const {
    if (at_ + offset >= end_) return false;
    const auto c = static_cast<unsigned char>(at_[offset]);
    return c >= low && c <= high;
  }

  bool utf8Sequence() {
    const auto lead = static_cast<unsigned char>(*at_);
    std::size_t length = 0;
    bool valid = false;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      valid = continuation(1);
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      // The second-byte limits exclude overlong forms after 0xE0 and UTF-16 surrogates after 0xED.
      // In the four-byte branch they exclude overlong forms after 0xF0 and code points above
      // U+10FFFF after 0xF4. Leads 0xC0, 0xC1 and 0xF5 upward are refused outright.
      const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
      const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
      valid = continuation(1, low, high) && continuation(2);
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
      const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
      valid = continuation(1, low, high) && continuation(2) && continuation(3);
    }
    if (!valid) return false;
    at_ += length;
    return true;
  }

  const char* at_;
  const char* end_;
};

// A decimal as the store's JSON writer gives it: read back and written again,
// the same characters.
std::optional<double> plainDecimal(std::string_view written) {
  double value = 0;
  const auto [end, failure] = std::from_chars(written.data(), written.data() + written.size(), value);
  if (failure != std::errc{} || end != written.data() + written.size() || !std::isfinite(value)) return std::nullopt;
  // When the JSON library writes the number again, it must give the same characters. For example,
  // 1.50 reads as 1.5 and is refused, since storing it would change the text.
  if (nlohmann::json(value).dump() != written) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string_view> plainRecordId(const ModuleDefinition& module, std::string_view text) {
  PlainRecordReader reader(text);
  if (!reader.take('{')) return std::nullopt;
  std::optional<std::string_view> id;
  std::string_view previousKey;
  std::size_t members = 0;
  std::size_t bytes = 0;
  // The do-while needs at least one member: "{}" fails at the first key, which must open with a
  // quote.
  do {
    const auto key = reader.string();
    // Names in strictly increasing order: as written, and none twice.
    if (!key || key->escaped || key->raw.size() > kMaxRecordKeyBytes || ++members > kMaxRecordMembers ||
        (members > 1 && !(previousKey < key->raw)) || !reader.take(':')) {
      return std::nullopt;
    }
    previousKey = key->raw;
    const bool isVersion = key->raw == kRecordVersionKey;
    const bool isId = key->raw == "id";
    const FieldDefinition* field = module.field(key->raw);
    const bool computed = field != nullptr && field->calcule.has_value();
    if (reader.peek() == '"') {
      const auto value = reader.string();
      // A version given as text is refused, as storedRecordVersion would refuse it.
      if (!value || value->decodedSize > kMaxRecordTextBytes || isVersion) return std::nullopt;
      bytes += key->raw.size() + 4 + value->decodedSize;
      if (isId) {
        // The raw id is returned as a view into the text, so it equals the id only when it holds
        // no escape.
        if (value->escaped || value->raw.empty() || !checkRecordId(value->raw)) return std::nullopt;
        id = value->raw;
      }
      if (isNumberField(field)) {
        // A number field's text is held to the number bound when it reads as one.
        if (value->escaped) return std::nullopt;
        const auto number = readNumber(nlohmann::json(std::string(value->raw)));
        if (number && !computed && !(std::fabs(*number) < kMaxRecordNumber)) return std::nullopt;
      }
      continue;
    }
    // Each non-text value counts 24 bytes, the same estimate checkRecordShape uses, so both checks
    // reach the same total.
    bytes += key->raw.size() + 4 + 24;
    // An id that is not text is left to the general path.
    if (isId) return std::nullopt;
    // null passes for any member other than id, the version included; storedRecordVersion reads a
    // null version as 0.
    if (reader.literal("null")) continue;
    if (reader.literal("true") || reader.literal("false")) {
      if (isVersion) return std::nullopt;
      continue;
    }
    bool integer = false;
    const auto number = reader.number(integer);
    if (!number) return std::nullopt;
    if (integer) {
      // -0 is written back as 0.
      const std::size_t digits = number->size() - (number->front() == '-' ? 1 : 0);
      // At most fifteen digits keep a whole number under 1e15 for every field, computed ones
      // included, and also under the version bound.
      if (digits > kMaxPlainDigits || *number == "-0") return std::nullopt;
      // A version must be 1 or more, so "0" and any negative value are refused.
      if (isVersion && (number->front() == '-' || *number == "0")) return std::nullopt;
      continue;
    }
    if (isVersion) return std::nullopt;
    const auto decimal = plainDecimal(*number);
    if (!decimal || (!computed && !(std::fabs(*decimal) < kMaxRecordNumber))) return std::nullopt;
  } while (reader.take(','));
  // Nothing may follow the closing brace, not even a blank. An object with no id member still
  // passes here and returns nullopt.
  if (!reader.take('}') || !reader.atEnd() || bytes > kMaxRecordBytes) return std::nullopt;
  return id;
}

}  // namespace lexora::core
