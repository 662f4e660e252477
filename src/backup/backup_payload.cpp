#include "backup/backup_payload.h"

#include "core/bounded_json.h"
#include "core/schema.h"

#include <algorithm>
#include <cstddef>

namespace lexora::backup {

namespace {

// Deeper values are left to the general parser.
constexpr int kMaxScannedDepth = 32;

// Reads a payload in the layout this program writes, leaving anything else
// to the general parser.
class PayloadScanner {
 public:
  explicit PayloadScanner(std::string_view text) : text_(text) {}

  std::optional<PayloadTexts> scan() {
    PayloadTexts payload;
    std::vector<std::string_view> names;
    if (!take('{')) return std::nullopt;
    if (!take('}')) {
      do {
        const auto name = plainString();
        if (!name || !take(':') || std::ranges::find(names, *name) != names.end()) return std::nullopt;
        names.push_back(*name);
        const core::ModuleDefinition* module = core::moduleByTable(*name);
        if (module != nullptr && peek() == '[') {
          auto rows = rowTexts();
          if (!rows) return std::nullopt;
          payload.tables.push_back({module->table, std::move(*rows)});
          continue;
        }
        if (*name == "structure" && peek() == '{') {
          const std::size_t start = at_;
          if (!skipNested()) return std::nullopt;
          auto structure = core::parseBoundedJson(text_.substr(start, at_ - start));
          if (!structure) return std::nullopt;
          payload.structure = std::move(*structure);
          continue;
        }
        if (!skipValue(0)) return std::nullopt;
      } while (take(','));
      if (!take('}')) return std::nullopt;
    }
    if (at_ != text_.size()) return std::nullopt;
    // Module order, whatever the order of the members.
    std::vector<store::RecordStore::ModuleRowTexts> ordered;
    for (const auto& module : core::modules()) {
      const auto found = std::ranges::find(payload.tables, module.table, &store::RecordStore::ModuleRowTexts::table);
      if (found != payload.tables.end()) ordered.push_back(std::move(*found));
    }
    payload.tables = std::move(ordered);
    return payload;
  }

 private:
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool take(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }

  // Printable ASCII without escapes: member names and the plain texts passed over.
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

  // A row runs to the first closing brace outside its strings; a nested
  // value is not a row of this kind.
  std::optional<std::vector<std::string_view>> rowTexts() {
    take('[');
    std::vector<std::string_view> rows;
    if (take(']')) return rows;
    do {
      const std::size_t start = at_;
      if (!take('{')) return std::nullopt;
      for (;;) {
        const std::size_t stop = text_.find_first_of("\"{}[]", at_);
        if (stop == std::string_view::npos) return std::nullopt;
        at_ = stop + 1;
        const char c = text_[stop];
        if (c == '}') break;
        if (c != '"') return std::nullopt;
        if (!skipStringBody()) return std::nullopt;
      }
      rows.push_back(text_.substr(start, at_ - start));
    } while (take(','));
    if (!take(']')) return std::nullopt;
    return rows;
  }

  // Past the bracket that closes the one at hand, for a value the general
  // parser then reads whole.
  bool skipNested() {
    int depth = 0;
    do {
      const std::size_t stop = text_.find_first_of("\"{}[]", at_);
      if (stop == std::string_view::npos) return false;
      at_ = stop + 1;
      const char c = text_[stop];
      if (c == '"') {
        if (!skipStringBody()) return false;
      } else if (c == '{' || c == '[') {
        if (++depth > kMaxScannedDepth) return false;
      } else {
        --depth;
      }
    } while (depth > 0);
    return true;
  }

  // Past the closing quote; the text's content is checked by whoever reads it.
  bool skipStringBody() {
    for (;;) {
      const std::size_t stop = text_.find_first_of("\"\\", at_);
      if (stop == std::string_view::npos) return false;
      at_ = stop + 1;
      if (text_[stop] == '"') return true;
      if (at_ >= text_.size()) return false;
      ++at_;
    }
  }

  // A value other than the rows, checked strictly as it is passed over.
  bool skipValue(int depth) {
    if (depth > kMaxScannedDepth) return false;
    const char c = peek();
    if (c == '"') return plainString().has_value();
    if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      ++at_;
      if (take(close)) return true;
      do {
        if (c == '{' && (!plainString() || !take(':'))) return false;
        if (!skipValue(depth + 1)) return false;
      } while (take(','));
      return take(close);
    }
    if (literal("true") || literal("false") || literal("null")) return true;
    return integer();
  }

  bool literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool integer() {
    take('-');
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9' && at_ - start < 18) ++at_;
    const std::size_t digits = at_ - start;
    if (digits == 0 || (digits > 1 && text_[start] == '0')) return false;
    const char next = peek();
    return !((next >= '0' && next <= '9') || next == '.' || next == 'e' || next == 'E');
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<PayloadTexts> splitPayload(std::string_view text) { return PayloadScanner(text).scan(); }

}  // namespace lexora::backup
