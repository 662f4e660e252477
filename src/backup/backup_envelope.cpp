#include "backup/backup_envelope.h"

#include <sys/mman.h>

#include "backup/plain_json_cursor.h"
#include "core/bounded_json.h"
#include "core/characters.h"
#include "security/backup_crypto.h"
#include "security/random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>

namespace lexora::backup {

using Json = nlohmann::json;

namespace {

Error invalid() { return Error{std::string(kInvalidBackup)}; }

// "    " and the byte's decimal digits then ",\n", for every byte value, each
// in a slot of its own: a large base's file text is written by copying whole
// slots and moving on by the piece's length, one short copy per byte.
struct ByteTexts {
  static constexpr std::size_t kSlot = 16;
  std::array<std::array<char, kSlot>, 256> text{};
  std::array<std::uint8_t, 256> size{};

  ByteTexts() {
    for (int byte = 0; byte < 256; ++byte) {
      const std::string piece = "    " + std::to_string(byte) + ",\n";
      std::copy(piece.begin(), piece.end(), text[byte].begin());
      size[byte] = static_cast<std::uint8_t>(piece.size());
    }
  }
};

const ByteTexts& byteTexts() {
  static const ByteTexts pieces;
  return pieces;
}

// The characters appendByteArray writes for these bytes.
std::size_t byteArrayLength(std::string_view name, const std::vector<std::uint8_t>& bytes) {
  const ByteTexts& pieces = byteTexts();
  std::size_t length = name.size() + 16;
  for (const std::uint8_t byte : bytes) length += pieces.size[byte];
  return length;
}

void appendByteArray(std::string& text, std::string_view name, const std::vector<std::uint8_t>& bytes, bool last) {
  const ByteTexts& pieces = byteTexts();
  text += "  \"";
  text += name;
  text += bytes.empty() ? "\": []" : "\": [\n";
  // Whole slots are copied into a small buffer that stays in the processor's
  // cache, then appended: the large text is touched once, never cleared first.
  constexpr std::size_t kBuffer = 64 * 1024;
  std::array<char, kBuffer + ByteTexts::kSlot> buffer;
  std::size_t filled = 0;
  for (const std::uint8_t byte : bytes) {
    std::memcpy(buffer.data() + filled, pieces.text[byte].data(), ByteTexts::kSlot);
    filled += pieces.size[byte];
    if (filled >= kBuffer) {
      text.append(buffer.data(), filled);
      filled = 0;
    }
  }
  text.append(buffer.data(), filled);
  if (!bytes.empty()) {
    // The last element has no comma after it.
    text.resize(text.size() - 2);
    text += "\n  ]";
  }
  text += last ? "\n" : ",\n";
}

// Asks the kernel for large pages under a text of hundreds of megabytes:
// far fewer page faults while it is written.
void preferLargePages(std::string& text) {
  constexpr std::uintptr_t kPage = 4096;
  const auto start = (reinterpret_cast<std::uintptr_t>(text.data()) + kPage - 1) & ~(kPage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(text.data()) + text.capacity()) & ~(kPage - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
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
class PlainEnvelopeScanner : PlainJsonCursor {
 public:
  explicit PlainEnvelopeScanner(std::string_view text) : PlainJsonCursor(text) {}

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

  // The hot loop of a restore: a number from 0 to 255 without leading zero,
  // blanks, then a comma or the closing bracket.
  bool byteArray(std::vector<std::uint8_t>& bytes) {
    take('[');
    skipSpace();
    if (take(']')) return true;
    // Every element takes at least two characters: no reallocation, and the
    // pages reserved beyond the bytes read are never touched.
    bytes.reserve(bytes.size() + (text_.size() - at_) / 2 + 1);
    const char* const end = text_.data() + text_.size();
    const char* at = text_.data() + at_;
    const auto isDigit = [end](const char* c) { return c < end && *c >= '0' && *c <= '9'; };
    const auto isSpace = [end](const char* c) {
      return c < end && (*c == ' ' || *c == '\n' || *c == '\r' || *c == '\t');
    };
    for (;;) {
      // The lines envelopeText writes, while a whole one is left: four
      // blanks, one to three digits, a comma and a line break. Anything else
      // goes through the general steps below.
      while (end - at >= 10 && std::memcmp(at, "    ", 4) == 0) {
        const char* const digits = at + 4;
        unsigned value = 0;
        int count = 0;
        while (count < 3 && digits[count] >= '0' && digits[count] <= '9') {
          value = value * 10 + static_cast<unsigned>(digits[count++] - '0');
        }
        if (count == 0 || (count > 1 && digits[0] == '0') || value > 255 || digits[count] != ',' ||
            digits[count + 1] != '\n') {
          break;
        }
        bytes.push_back(static_cast<std::uint8_t>(value));
        at = digits + count + 2;
      }
      while (isSpace(at)) ++at;
      if (!isDigit(at)) return false;
      unsigned value = static_cast<unsigned>(*at++ - '0');
      if (value != 0) {
        for (int more = 0; more < 2 && isDigit(at); ++more) value = value * 10 + static_cast<unsigned>(*at++ - '0');
      }
      if (value > 255 || isDigit(at) || (at < end && (*at == '.' || *at == 'e' || *at == 'E'))) return false;
      bytes.push_back(static_cast<std::uint8_t>(value));
      while (isSpace(at)) ++at;
      if (at == end) return false;
      const char next = *at++;
      if (next == ']') break;
      if (next != ',') return false;
    }
    at_ = static_cast<std::size_t>(at - text_.data());
    return true;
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

  void skipSpace() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }
};

// 600 000 when missing or 0; nullopt out of bounds.
std::optional<int> iterationsOf(const BackupEnvelope& envelope) {
  const int iterations = envelope.iterations == 0 ? security::kPbkdf2Iterations : envelope.iterations;
  if (iterations < 0 || iterations > kMaxBackupIterations) return std::nullopt;
  return iterations;
}

constexpr std::size_t kReadPiece = 64 * 1024;

// Reads a file laid out as envelopeText writes it without holding its text:
// the members around donnees are kept as text (a few kilobytes) and parsed
// with donnees left empty, the donnees lines are decoded as they are read.
// nullopt for any other layout, which is then read whole.
class StreamedEnvelopeReader {
 public:
  StreamedEnvelopeReader(const std::filesystem::path& file, std::uintmax_t size) : stream_(file, std::ios::binary) {
    // At least five characters per byte in this layout: no reallocation,
    // and the pages reserved beyond the bytes read are never touched.
    bytes_.reserve(static_cast<std::size_t>(size / 5 + 1));
  }

  std::optional<BackupEnvelope> read() {
    // A raw line break cannot be inside a JSON string: this opening is the
    // member itself, not text that looks like it.
    constexpr std::string_view kOpening = "\n  \"donnees\": [\n";
    std::size_t opening = std::string_view::npos;
    while ((opening = pending_.find(kOpening)) == std::string_view::npos) {
      if (pending_.size() > kMaxAround || !more()) return std::nullopt;
    }
    std::string text = pending_.substr(0, opening + kOpening.size() - 1);
    pending_.erase(0, opening + kOpening.size());
    if (!lines()) return std::nullopt;
    while (more()) {
      if (pending_.size() > kMaxAround) return std::nullopt;
    }
    // Another donnees member would be read differently in the whole text.
    if (text.find("donnees") != opening + 4 || pending_.find("donnees") != std::string::npos) return std::nullopt;
    text += ']';
    text += pending_;
    auto envelope = parseEnvelope(text);
    if (!envelope || !envelope->donnees.empty()) return std::nullopt;
    envelope.value().donnees = std::move(bytes_);
    return std::move(envelope).value();
  }

 private:
  // Members other than donnees are short: past this, the file is read whole.
  static constexpr std::size_t kMaxAround = 64 * 1024;

  // False at the end of the file, or past the size a backup may have (a
  // file that grows while it is read).
  bool more() {
    if (!stream_) return false;
    std::array<char, kReadPiece> buffer;
    stream_.read(buffer.data(), buffer.size());
    const auto count = static_cast<std::size_t>(stream_.gcount());
    read_ += count;
    if (read_ > kMaxBackupFileBytes) return false;
    pending_.append(buffer.data(), count);
    return count > 0;
  }

  // "    nnn,\n" lines up to "    nnn\n  ]"; pending_ keeps what follows.
  bool lines() {
    std::size_t at = 0;
    for (;;) {
      // The longest piece looked at: four blanks, three digits, "\n  ]".
      if (pending_.size() - at < 11) {
        pending_.erase(0, at);
        at = 0;
        if (!more() && pending_.size() < 11) return false;
        continue;
      }
      const char* const line = pending_.data() + at;
      if (std::memcmp(line, "    ", 4) != 0) return false;
      const char* const digits = line + 4;
      unsigned value = 0;
      int count = 0;
      while (count < 3 && digits[count] >= '0' && digits[count] <= '9') {
        value = value * 10 + static_cast<unsigned>(digits[count++] - '0');
      }
      if (count == 0 || (count > 1 && digits[0] == '0') || value > 255) return false;
      bytes_.push_back(static_cast<std::uint8_t>(value));
      const char* const after = digits + count;
      if (after[0] == ',' && after[1] == '\n') {
        at = static_cast<std::size_t>(after + 2 - pending_.data());
        continue;
      }
      if (std::memcmp(after, "\n  ]", 4) != 0) return false;
      pending_.erase(0, static_cast<std::size_t>(after + 4 - pending_.data()));
      return true;
    }
  }

  std::ifstream stream_;
  std::uintmax_t read_ = 0;
  std::string pending_;
  std::vector<std::uint8_t> bytes_;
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
  const auto iterations = iterationsOf(envelope);
  if (!iterations) return invalid();
  const auto plaintext =
      security::openWithPassphrase(passphrase, envelope.sel, *iterations, envelope.iv, envelope.donnees);
  if (!plaintext) return invalid();
  auto payload = core::parseBoundedJson(*plaintext);
  if (!payload || !payload->is_object()) return invalid();
  return std::move(*payload);
}

Result<std::string_view> openBackup(BackupEnvelope& envelope, std::string_view passphrase) {
  const auto iterations = iterationsOf(envelope);
  if (!iterations) return invalid();
  const auto length = security::openInPlace(passphrase, envelope.sel, *iterations, envelope.iv, envelope.donnees);
  if (!length) return invalid();
  return std::string_view(reinterpret_cast<const char*>(envelope.donnees.data()), *length);
}

Result<BackupEnvelope> readEnvelopeFile(const std::filesystem::path& file) {
  std::error_code failure;
  const std::uintmax_t size = std::filesystem::file_size(file, failure);
  if (failure || size > kMaxBackupFileBytes) return invalid();
  if (auto streamed = StreamedEnvelopeReader(file, size).read()) return std::move(*streamed);
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return invalid();
  std::string text;
  text.reserve(static_cast<std::size_t>(size));
  preferLargePages(text);
  std::array<char, kReadPiece> buffer;
  while (stream.read(buffer.data(), buffer.size()) || stream.gcount() > 0) {
    if (text.size() + static_cast<std::size_t>(stream.gcount()) > kMaxBackupFileBytes) return invalid();
    text.append(buffer.data(), static_cast<std::size_t>(stream.gcount()));
  }
  if (stream.bad()) return invalid();
  return parseEnvelope(text);
}

std::string envelopeText(const BackupEnvelope& envelope) {
  std::string text;
  text.reserve(256 + byteArrayLength("sel", envelope.sel) + byteArrayLength("iv", envelope.iv) +
               byteArrayLength("donnees", envelope.donnees));
  preferLargePages(text);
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
  return parseEnvelopeWithParser(text);
}

Result<BackupEnvelope> parseEnvelopeWithParser(std::string_view text) {
  BackupEnvelope envelope;
  EnvelopeReader reader(envelope);
  if (!Json::sax_parse(text.begin(), text.end(), &reader, Json::input_format_t::json, true) || !reader.sawObject()) {
    return invalid();
  }
  return envelope;
}

}  // namespace lexora::backup
