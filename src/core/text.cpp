#include "core/text.h"

#include "core/characters.h"

#include <array>

namespace lexora::core {

namespace {

char32_t lowerLetter(char32_t code) {
  if (code >= U'A' && code <= U'Z') return code + 32;
  if (code >= 0xC0 && code <= 0xDE && code != 0xD7) return code + 32;
  // Latin Extended-A pairs an upper-case letter with the next code point,
  // even then odd, except in the run from U+0139 to U+0148 (odd then even).
  if (code >= 0x100 && code <= 0x137 && code % 2 == 0) return code + 1;
  if (code >= 0x139 && code <= 0x148 && code % 2 == 1) return code + 1;
  if (code >= 0x14A && code <= 0x177 && code % 2 == 0) return code + 1;
  if (code == 0x178) return 0xFF;
  if ((code == 0x179 || code == 0x17B || code == 0x17D)) return code + 1;
  return code;
}

// Decodes UTF-8 and hands every code point to `append`, which writes its
// replacement; bytes that are not UTF-8 are kept as they are.
template <typename Append>
std::string mapCodePoints(std::string_view utf8, Append append) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                                                     : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > utf8.size()) {
      out.push_back(utf8[i++]);
      continue;
    }
    char32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    append(out, code);
    i += length;
  }
  return out;
}

// The base letter of each code point from U+00C0 to U+017F whose canonical
// decomposition is a letter and combining marks; "-" where there is none.
constexpr char32_t kFirstAccented = 0xC0;
constexpr std::string_view kBaseLetters =
    "AAAAAA-CEEEEIIII-NOOOOO--UUUUY--aaaaaa-ceeeeiiii-nooooo--uuuuy-y"
    "AaAaAaCcCcCcCcDd--EeEeEeEeEeGgGgGgGgHh--IiIiIiIiI---JjKk-LlLlLl----NnNnNn---OoOoOo--RrRrRrSsSsSsSsTtTt--"
    "UuUuUuUuUuUuWwYyYZzZzZz-";
static_assert(kBaseLetters.size() == 0x180 - kFirstAccented);

}  // namespace

std::string lowerCase(std::string_view utf8) {
  return mapCodePoints(utf8, [](std::string& out, char32_t code) { appendUtf8(out, lowerLetter(code)); });
}

std::string stripAccents(std::string_view utf8) {
  return mapCodePoints(utf8, [](std::string& out, char32_t code) {
    if (code >= 0x300 && code <= 0x36F) return;
    if (code >= kFirstAccented && code < kFirstAccented + kBaseLetters.size() &&
        kBaseLetters[code - kFirstAccented] != '-') {
      out.push_back(kBaseLetters[code - kFirstAccented]);
      return;
    }
    appendUtf8(out, code);
  });
}

std::string_view trimText(std::string_view text) {
  static constexpr auto kWhiteSpace = std::to_array<std::string_view>(
      {"\t", "\n", "\v", "\f", "\r", " ", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
       "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
       "\uFEFF"});
  const auto strip = [&](bool front) {
    for (std::string_view space : kWhiteSpace) {
      if (front ? text.starts_with(space) : text.ends_with(space)) {
        front ? text.remove_prefix(space.size()) : text.remove_suffix(space.size());
        return true;
      }
    }
    return false;
  };
  while (strip(true)) {
  }
  while (strip(false)) {
  }
  return text;
}

}  // namespace lexora::core
