#include "backup/backup_envelope.h"

#include "core/bounded_json.h"
#include "core/characters.h"
#include "security/backup_crypto.h"
#include "security/random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace lexora::backup {

using Json = nlohmann::json;

namespace {

Error invalid() { return Error{std::string(kInvalidBackup)}; }

// ",\n    " and the byte's decimal digits, for every byte value: the file text
// of a large base is written by copying these pieces.
struct ByteTexts {
  std::array<std::array<char, 12>, 256> text{};
  std::array<std::uint8_t, 256> size{};

  ByteTexts() {
    for (int byte = 0; byte < 256; ++byte) {
      const std::string piece = ",\n    " + std::to_string(byte);
      std::copy(piece.begin(), piece.end(), text[byte].begin());
      size[byte] = static_cast<std::uint8_t>(piece.size());
    }
  }
};

void appendByteArray(std::string& text, std::string_view name, const std::vector<std::uint8_t>& bytes, bool last) {
  static const ByteTexts pieces;
  text += "  \"";
  text += name;
  text += "\": [";
  std::size_t length = 0;
  for (const std::uint8_t byte : bytes) length += pieces.size[byte];
  std::size_t at = text.size();
  text.resize(at + length);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The first element follows the bracket without a comma.
    const std::size_t skip = i == 0 ? 1 : 0;
    const auto& piece = pieces.text[bytes[i]];
    std::copy(piece.begin() + skip, piece.begin() + pieces.size[bytes[i]], text.begin() + at);
    at += pieces.size[bytes[i]] - skip;
  }
  text.resize(at);
  text += bytes.empty() ? "]" : "\n  ]";
  text += last ? "\n" : ",\n";
}

// Collects the envelope's members as the parser meets them. Anything nested
// in sel, iv or donnees other than a number from 0 to 255 stops the parse,
// and so does nesting deeper than the envelope could need.
class EnvelopeReader : public nlohmann::json_sax<Json> {
 public:
  explicit EnvelopeReader(BackupEnvelope& envelope) : envelope_(envelope) {}

  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t number) override {
    if (number < 0) return target_ == nullptr && value();
    return number_unsigned(static_cast<number_unsigned_t>(number));
  }
  bool number_unsigned(number_unsigned_t number) override {
    if (target_ != nullptr) {
      if (depth_ != 2 || number > 255) return false;
      target_->push_back(static_cast<std::uint8_t>(number));
      return true;
    }
    if (depth_ == 1 && key_ == "iterations") {
      if (number > static_cast<number_unsigned_t>(kMaxBackupIterations)) return false;
      envelope_.iterations = number == 0 ? security::kPbkdf2Iterations : static_cast<int>(number);
    }
    return value();
  }
  // 6e5 is a count written another way.
  bool number_float(number_float_t number, const string_t&) override {
    if (target_ == nullptr && depth_ == 1 && key_ == "iterations" && number >= 0 &&
        number <= kMaxBackupIterations && number == std::floor(number)) {
      return number_unsigned(static_cast<number_unsigned_t>(number));
    }
    return value();
  }
  bool string(string_t&) override { return value(); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(true); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override {
    if (depth_ == 1) key_ = name;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  bool sawObject() const { return sawObject_; }

 private:
  static constexpr int kMaxDepth = 16;

  // A scalar: at the top it would not be an envelope, in a byte array only
  // numbers are taken, elsewhere it is skipped.
  bool value() const { return depth_ > 0 && target_ == nullptr; }

  bool open(bool array) {
    if (target_ != nullptr || depth_ >= kMaxDepth) return false;
    if (depth_ == 0) {
      if (array) return false;
      sawObject_ = true;
    } else if (depth_ == 1 && array) {
      if (key_ == "sel") target_ = &envelope_.sel;
      if (key_ == "iv") target_ = &envelope_.iv;
      if (key_ == "donnees") target_ = &envelope_.donnees;
      if (target_ != nullptr) target_->clear();
    }
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    if (depth_ == 1) target_ = nullptr;
    return true;
  }

  BackupEnvelope& envelope_;
  int depth_ = 0;
  std::string key_;
  std::vector<std::uint8_t>* target_ = nullptr;
  bool sawObject_ = false;
};

// Reads the envelopes this program and common JSON writers produce: an
// object whose members are integers, plain ASCII strings without escapes, or
// arrays of integers. Over 500 MB of decimal bytes go through it several
// times faster than through the general parser's callbacks. nullopt for
// anything else, which the general parser then decides on.
class PlainEnvelopeScanner {
 public:
  explicit PlainEnvelopeScanner(std::string_view text) : text_(text) {}

  std::optional<BackupEnvelope> scan() {
    BackupEnvelope envelope;
    skipSpace();
    if (!take('{')) return std::nullopt;
    skipSpace();
    if (take('}')) return finish(envelope);
    do {
      skipSpace();
      const auto name = plainString();
      skipSpace();
      if (!name || !take(':')) return std::nullopt;
      skipSpace();
      if (!member(*name, envelope)) return std::nullopt;
      skipSpace();
    } while (take(','));
    if (!take('}')) return std::nullopt;
    return finish(envelope);
  }

 private:
  std::optional<BackupEnvelope> finish(BackupEnvelope& envelope) {
    skipSpace();
    if (at_ != text_.size()) return std::nullopt;
    return std::move(envelope);
  }

  bool member(std::string_view name, BackupEnvelope& envelope) {
    if (peek() == '"') return plainString().has_value();
    if (peek() == '[') {
      std::vector<std::uint8_t> ignored;
      std::vector<std::uint8_t>& bytes = name == "sel"       ? envelope.sel
                                         : name == "iv"      ? envelope.iv
                                         : name == "donnees" ? envelope.donnees
                                                             : ignored;
      bytes.clear();
      return byteArray(bytes);
    }
    const auto number = unsignedInteger();
    if (!number) return false;
    if (name == "iterations") {
      if (*number > static_cast<std::uint64_t>(kMaxBackupIterations)) return false;
      envelope.iterations = *number == 0 ? security::kPbkdf2Iterations : static_cast<int>(*number);
    }
    return true;
  }

  bool byteArray(std::vector<std::uint8_t>& bytes) {
    take('[');
    skipSpace();
    if (take(']')) return true;
    do {
      skipSpace();
      const auto number = unsignedInteger();
      if (!number || *number > 255) return false;
      bytes.push_back(static_cast<std::uint8_t>(*number));
      skipSpace();
    } while (take(','));
    return take(']');
  }

  // A JSON integer without sign, fraction or exponent, of at most 18 digits.
  std::optional<std::uint64_t> unsignedInteger() {
    const std::size_t start = at_;
    std::uint64_t value = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9' && at_ - start < 18) {
      value = value * 10 + static_cast<std::uint64_t>(text_[at_++] - '0');
    }
    const std::size_t digits = at_ - start;
    if (digits == 0 || (digits > 1 && text_[start] == '0')) return std::nullopt;
    const char next = peek();
    if ((next >= '0' && next <= '9') || next == '.' || next == 'e' || next == 'E') return std::nullopt;
    return value;
  }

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

  void skipSpace() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool take(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

Result<BackupEnvelope> encryptBackup(std::string_view payloadText, std::string_view passphrase, int iterations) {
  if (core::characterCount(passphrase) < kMinPassphraseCharacters) {
    return Error{std::string(kShortBackupPassphrase)};
  }
  BackupEnvelope envelope{.iterations = iterations,
                          .sel = security::randomBytes(security::kBackupSaltBytes),
                          .iv = security::randomBytes(security::kBackupIvBytes)};
  envelope.donnees =
      security::sealWithPassphrase(passphrase, envelope.sel, envelope.iterations, envelope.iv, payloadText);
  return envelope;
}

Result<Json> decryptBackup(const BackupEnvelope& envelope, std::string_view passphrase) {
  const int iterations = envelope.iterations == 0 ? security::kPbkdf2Iterations : envelope.iterations;
  if (iterations < 0 || iterations > kMaxBackupIterations) return invalid();
  const auto plaintext =
      security::openWithPassphrase(passphrase, envelope.sel, iterations, envelope.iv, envelope.donnees);
  if (!plaintext) return invalid();
  auto payload = core::parseBoundedJson(*plaintext);
  if (!payload || !payload->is_object()) return invalid();
  return std::move(*payload);
}

std::string envelopeText(const BackupEnvelope& envelope) {
  std::string text;
  // Up to four characters and a line break's indentation per byte.
  text.reserve(256 + 10 * (envelope.sel.size() + envelope.iv.size() + envelope.donnees.size()));
  text += "{\n  \"version\": 1,\n  \"algorithme\": \"AES-256-GCM\",\n  \"kdf\": \"PBKDF2-SHA-256\",\n";
  text += "  \"iterations\": " + std::to_string(envelope.iterations) + ",\n";
  appendByteArray(text, "sel", envelope.sel, false);
  appendByteArray(text, "iv", envelope.iv, false);
  appendByteArray(text, "donnees", envelope.donnees, true);
  text += "}";
  return text;
}

Result<BackupEnvelope> parseEnvelope(std::string_view text) {
  if (auto plain = PlainEnvelopeScanner(text).scan()) return std::move(*plain);
  BackupEnvelope envelope;
  EnvelopeReader reader(envelope);
  if (!Json::sax_parse(text.begin(), text.end(), &reader, Json::input_format_t::json, true) || !reader.sawObject()) {
    return invalid();
  }
  return envelope;
}

}  // namespace lexora::backup
