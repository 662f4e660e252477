#include "backup/backup_envelope.h"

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

// 600 000 when missing or 0; nullopt out of bounds.
std::optional<int> iterationsOf(const BackupEnvelope& envelope) {
  const int iterations = envelope.iterations == 0 ? security::kPbkdf2Iterations : envelope.iterations;
  if (iterations < 0 || iterations > kMaxBackupIterations) return std::nullopt;
  return iterations;
}

// The layout envelopeText writes, as JSON.stringify and Python's json.dumps
// with an indentation of two write it too: donnees opens on this line, holds
// one "    nnn,\n" line per byte and closes on "\n  ]". Over 500 MB of decimal
// bytes are read this way several times faster than through the general
// reader, and a file without holding its text. A raw line break cannot be
// inside a JSON string: the opening is the member itself.
constexpr std::string_view kDonneesOpening = "\n  \"donnees\": [\n";
// Members other than donnees are short: past this, the general reader decides.
constexpr std::size_t kMaxAround = 64 * 1024;
// The longest piece a line is looked at through: four blanks, three digits, "\n  ]".
constexpr std::size_t kLineWindow = 11;

enum class Lines { Closed, NeedMore, OtherLayout };

// Decodes donnees lines from `at` on while a whole window is left. Closed
// leaves `at` past the closing bracket, NeedMore at the first line not read.
Lines decodeLines(std::string_view text, std::size_t& at, std::vector<std::uint8_t>& bytes) {
  while (text.size() - at >= kLineWindow) {
    const char* const line = text.data() + at;
    if (std::memcmp(line, "    ", 4) != 0) return Lines::OtherLayout;
    const char* const digits = line + 4;
    unsigned value = 0;
    int count = 0;
    while (count < 3 && digits[count] >= '0' && digits[count] <= '9') {
      value = value * 10 + static_cast<unsigned>(digits[count++] - '0');
    }
    if (count == 0 || (count > 1 && digits[0] == '0') || value > 255) return Lines::OtherLayout;
    bytes.push_back(static_cast<std::uint8_t>(value));
    const char* const after = digits + count;
    if (after[0] == ',' && after[1] == '\n') {
      at = static_cast<std::size_t>(after + 2 - text.data());
      continue;
    }
    if (std::memcmp(after, "\n  ]", 4) != 0) return Lines::OtherLayout;
    at = static_cast<std::size_t>(after + 4 - text.data());
    return Lines::Closed;
  }
  return Lines::NeedMore;
}

// The envelope of the members before the donnees opening and after its
// closing bracket, read by the general reader, with the decoded bytes as
// donnees. nullopt when the whole text could read otherwise.
std::optional<BackupEnvelope> joinAround(std::string_view before, std::string_view after,
                                         std::vector<std::uint8_t>& bytes) {
  if (after.size() > kMaxAround) return std::nullopt;
  // Another donnees member, or a name written with escapes that may be one,
  // would be read differently in the whole text.
  for (const std::string_view around : {before, after}) {
    if (around.find("donnees") != std::string_view::npos || around.find('\\') != std::string_view::npos) {
      return std::nullopt;
    }
  }
  std::string text(before);
  text += "\n  \"donnees\": []";
  text += after;
  auto envelope = parseEnvelopeWithParser(text);
  if (!envelope) return std::nullopt;
  envelope.value().donnees = std::move(bytes);
  return std::move(envelope).value();
}

// At least five characters per byte in this layout: no reallocation, and the
// pages reserved beyond the bytes read are never touched.
std::vector<std::uint8_t> bytesFor(std::uintmax_t characters) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(characters / 5 + 1));
  return bytes;
}

std::optional<BackupEnvelope> readLaidOut(std::string_view text) {
  const std::size_t opening = text.substr(0, kMaxAround + kDonneesOpening.size()).find(kDonneesOpening);
  if (opening == std::string_view::npos) return std::nullopt;
  std::size_t at = opening + kDonneesOpening.size();
  auto bytes = bytesFor(text.size() - at);
  if (decodeLines(text, at, bytes) != Lines::Closed) return std::nullopt;
  return joinAround(text.substr(0, opening), text.substr(at), bytes);
}

constexpr std::size_t kReadPiece = 64 * 1024;

// readLaidOut of a file as it is read: the donnees lines are decoded piece
// by piece, only the members around them are kept as text.
class LaidOutFileReader {
 public:
  LaidOutFileReader(const std::filesystem::path& file, std::uintmax_t size)
      : stream_(file, std::ios::binary), bytes_(bytesFor(size)) {}

  std::optional<BackupEnvelope> read() {
    std::size_t opening = std::string::npos;
    while ((opening = pending_.find(kDonneesOpening)) == std::string::npos) {
      if (pending_.size() > kMaxAround || !more()) return std::nullopt;
    }
    const std::string before = pending_.substr(0, opening);
    std::size_t at = opening + kDonneesOpening.size();
    for (;;) {
      const Lines state = decodeLines(pending_, at, bytes_);
      if (state == Lines::OtherLayout) return std::nullopt;
      pending_.erase(0, at);
      at = 0;
      if (state == Lines::Closed) break;
      if (!more()) return std::nullopt;
    }
    while (more()) {
      if (pending_.size() > kMaxAround) return std::nullopt;
    }
    return joinAround(before, pending_, bytes_);
  }

 private:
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
  if (auto laidOut = LaidOutFileReader(file, size).read()) return std::move(*laidOut);
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return invalid();
  std::string text;
  text.reserve(static_cast<std::size_t>(size));
  std::array<char, kReadPiece> buffer;
  while (stream.read(buffer.data(), buffer.size()) || stream.gcount() > 0) {
    if (text.size() + static_cast<std::size_t>(stream.gcount()) > kMaxBackupFileBytes) return invalid();
    text.append(buffer.data(), static_cast<std::size_t>(stream.gcount()));
  }
  if (stream.bad()) return invalid();
  return parseEnvelopeWithParser(text);
}

std::string envelopeText(const BackupEnvelope& envelope) {
  std::string text;
  text.reserve(256 + byteArrayLength("sel", envelope.sel) + byteArrayLength("iv", envelope.iv) +
               byteArrayLength("donnees", envelope.donnees));
  text += "{\n  \"version\": 1,\n  \"algorithme\": \"AES-256-GCM\",\n  \"kdf\": \"PBKDF2-SHA-256\",\n";
  text += "  \"iterations\": " + std::to_string(envelope.iterations) + ",\n";
  appendByteArray(text, "sel", envelope.sel, false);
  appendByteArray(text, "iv", envelope.iv, false);
  appendByteArray(text, "donnees", envelope.donnees, true);
  text += "}";
  return text;
}

Result<BackupEnvelope> parseEnvelope(std::string_view text) {
  if (auto laidOut = readLaidOut(text)) return std::move(*laidOut);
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
