/*
 * Turns a CSV file's raw bytes into UTF-8 text for the CSV reader. decodeCsvBytes refuses any NUL
 * and drops one leading UTF-8 byte-order mark. It then keeps the rest unchanged when isUtf8
 * accepts it, and otherwise re-encodes unmarked bytes from Windows-1252 through fromWindows1252,
 * reporting that fallback in CsvText. Each refusal carries the shared kCsvUnreadableMessage.
 */
#include "documents/csv_encoding.h"

#include "core/characters.h"
#include "documents/csv_format.h"

#include <array>

namespace lexora::documents {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing above U+10FFFF.
bool isUtf8(std::string_view text) {
  std::size_t index = 0;
  while (index < text.size()) {
    const auto lead = static_cast<unsigned char>(text[index]);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
      ++index;
      continue;
    }
    // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, and leads from 0xF5 would go
    // above U+10FFFF, so they fall to the refusal below, as does a continuation byte found where a
    // lead is expected.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
    } else {
      return false;
    }
    if (index + length > text.size()) return false;
    for (std::size_t next = 1; next < length; ++next) {
      const auto byte = static_cast<unsigned char>(text[index + next]);
      if ((byte & 0xC0) != 0x80) return false;
      code = (code << 6) | (byte & 0x3F);
    }
    // Example: E0 80 80 decodes to 0 with length 3, below 0x800, so this overlong form is refused;
    // ED A0 80 decodes to 0xD800, a surrogate, refused too.
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    index += length;
  }
  return true;
}

// Windows-1252's characters for 0x80 to 0x9F; 0 where it defines none. The
// bytes from 0xA0 are the code points of the same value.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

Result<std::string> fromWindows1252(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 8);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    char32_t code = byte;
    // Only 0x80 to 0x9F go through the table; any other byte is its own code point, written as one
    // UTF-8 byte below 0x80 and as two from 0xA0.
    if (byte >= 0x80 && byte < 0xA0) {
      code = kWindows1252High[byte - 0x80];
      if (code == 0) return Error{std::string(kCsvUnreadableMessage)};
    }
    core::appendUtf8(text, code);
  }
  return text;
}

}  // namespace

Result<CsvText> decodeCsvBytes(std::string_view bytes) {
  const auto unreadable = [] { return Error{std::string(kCsvUnreadableMessage)}; };
  // No text holds a NUL; every binary file, and UTF-16 text, does.
  if (bytes.find('\0') != std::string_view::npos) return unreadable();
  const bool marked = bytes.starts_with(kByteOrderMark);
  if (marked) bytes.remove_prefix(kByteOrderMark.size());
  if (isUtf8(bytes)) return CsvText{.text = std::string(bytes)};
  // A marked file that fails the UTF-8 check is refused rather than read as Windows-1252.
  if (marked) return unreadable();
  auto text = fromWindows1252(bytes);
  if (!text) return text.failure();
  return CsvText{.text = std::move(text).value(), .windows1252 = true};
}

}  // namespace lexora::documents
