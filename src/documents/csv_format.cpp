#include "documents/csv_format.h"

#include "core/text.h"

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
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    index += length;
  }
  return true;
}

Error unreadable() { return Error{std::string(kCsvUnreadableMessage)}; }

}  // namespace

std::string quotedCsvValue(std::string_view value) {
  if (value.find_first_of(";\"\r\n") == std::string_view::npos) return std::string(value);
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::vector<std::string> parseCsvLine(std::string_view line, char separator) {
  std::vector<std::string> fields;
  std::string current;
  bool quoted = false;
  for (std::size_t index = 0; index < line.size(); ++index) {
    const char c = line[index];
    if (quoted) {
      if (c == '"' && index + 1 < line.size() && line[index + 1] == '"') {
        current += '"';
        ++index;
      } else if (c == '"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == separator) {
      fields.emplace_back(core::trimText(current));
      current.clear();
    } else {
      current += c;
    }
  }
  fields.emplace_back(core::trimText(current));
  return fields;
}

Result<std::vector<std::vector<std::string>>> parseCsvText(std::string_view text) {
  if (text.size() > kMaxCsvBytes) {
    return Error{"Fichier CSV trop volumineux : " + std::to_string(kMaxCsvBytes / (1024 * 1024)) + " Mo au plus."};
  }
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  if (!isUtf8(text)) return unreadable();

  // A line ends at a LF outside quotes; a quote toggles the state, so a
  // doubled one inside a quoted value leaves it unchanged.
  std::vector<std::string_view> lines;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t index = 0; index <= text.size(); ++index) {
    const bool end = index == text.size();
    if (!end && text[index] == '"') quoted = !quoted;
    if (!end && (quoted || text[index] != '\n')) continue;
    std::string_view line = text.substr(start, index - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    start = index + 1;
    if (core::trimText(line).empty()) continue;
    if (lines.size() == kMaxCsvLines) {
      return Error{"Fichier CSV trop long : " + std::to_string(kMaxCsvLines) + " lignes au plus."};
    }
    lines.push_back(line);
  }
  if (quoted) return unreadable();

  const char separator = !lines.empty() && lines.front().find(';') != std::string_view::npos ? ';' : ',';
  std::vector<std::vector<std::string>> rows;
  rows.reserve(lines.size());
  for (const auto line : lines) rows.push_back(parseCsvLine(line, separator));
  return rows;
}

}  // namespace lexora::documents
