/*
 * Parses the head of an HTTP/1.x request from raw bytes. findHeadEnd locates the empty line, then
 * parseRequestHead splits the head into lines and words, checks the request line and each header
 * line, and fills an HttpRequest with lower-cased header names. The path part of the target is
 * percent- and plus-decoded, then repaired into valid UTF-8; the raw target and the query are kept
 * as sent. Any malformed input gives nullopt, never an error text.
 */
#include "http/http_request.h"

#include "core/characters.h"

#include <algorithm>
#include <limits>

namespace lexora::http {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// RFC 9110 token characters, which method and header names are made of.
bool isTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

std::string_view trimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A final LF adds no empty last line, but an empty line in the middle is kept and later fails
// header parsing for lack of a colon.
std::vector<std::string_view> splitLines(std::string_view head) {
  std::vector<std::string_view> lines;
  while (!head.empty()) {
    const auto end = head.find('\n');
    std::string_view line = head.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    head.remove_prefix(end + 1);
  }
  return lines;
}

// Runs of spaces and tabs count as one separator, so "GET  /  HTTP/1.1" still gives three words.
std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t position = 0;
  while (true) {
    const auto start = line.find_first_not_of(" \t", position);
    if (start == std::string_view::npos) break;
    const auto end = line.find_first_of(" \t", start);
    words.push_back(line.substr(start, end - start));
    if (end == std::string_view::npos) break;
    position = end;
  }
  return words;
}

bool isHttp1Version(std::string_view version) {
  return version.size() == 8 && version.substr(0, 7) == "HTTP/1." && version[7] >= '0' &&
         version[7] <= '9';
}

bool hasControlChar(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // A tab counts as a control character here, so a tab left inside a header value or in the
    // target refuses the head.
    return byte < 0x20 || byte == 0x7F;
  });
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes as UTF-8, each maximal invalid subpart replaced by U+FFFD, the
// way browsers decode.
std::string validUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    int needed = 0;
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    if (lead < 0x80) {
      text.push_back(bytes[i++]);
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      needed = 2;
      // These bounds narrow only the second byte: E0 needs A0..BF, ED needs 80..9F, F0 needs
      // 90..BF and F4 needs 80..8F; the loop widens them back to 80..BF after it.
      if (lead == 0xE0) lower = 0xA0;
      if (lead == 0xED) upper = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      needed = 3;
      if (lead == 0xF0) lower = 0x90;
      if (lead == 0xF4) upper = 0x8F;
    } else {
      text.append(kReplacementCharacter);
      ++i;
      continue;
    }
    std::size_t next = i + 1;
    int seen = 0;
    while (seen < needed && next < bytes.size()) {
      const auto byte = static_cast<unsigned char>(bytes[next]);
      if (byte < lower || byte > upper) break;
      lower = 0x80;
      upper = 0xBF;
      ++seen;
      ++next;
    }
    if (seen == needed) {
      text.append(bytes.substr(i, next - i));
    } else {
      // A truncated sequence, the lead and the continuations it accepted, becomes one U+FFFD, and
      // `i` resumes on the byte that broke it, so E2 82 41 gives U+FFFD then "A".
      text.append(kReplacementCharacter);
    }
    i = next;
  }
  return text;
}

}  // namespace

const std::string* HttpRequest::header(std::string_view name) const {
  // Searched from the back so that the last of repeated headers wins; the comparison is exact.
  const auto found = std::find_if(headers.rbegin(), headers.rend(),
                                  [&](const HttpHeader& header) { return header.name == name; });
  return found == headers.rend() ? nullptr : &found->value;
}

std::size_t HttpRequest::headerCount(std::string_view name) const {
  return static_cast<std::size_t>(std::count_if(headers.begin(), headers.end(),
                                                [&](const HttpHeader& header) { return header.name == name; }));
}

std::optional<HeadEnd> findHeadEnd(std::string_view received, std::size_t searchFrom) {
  // Starts two bytes back because the first LF of "\n\n" or "\n\r\n" may lie in bytes already
  // searched. For "GET / HTTP/1.0\n\n" the LF at 14 is followed by another LF, giving head length
  // 14 and body start 16. With CR LF endings the head keeps the CR of its last line, which
  // splitLines drops.
  for (auto lineEnd = received.find('\n', searchFrom >= 2 ? searchFrom - 2 : 0); lineEnd != std::string_view::npos;
       lineEnd = received.find('\n', lineEnd + 1)) {
    if (lineEnd + 1 < received.size() && received[lineEnd + 1] == '\n') return HeadEnd{lineEnd, lineEnd + 2};
    if (lineEnd + 2 < received.size() && received[lineEnd + 1] == '\r' && received[lineEnd + 2] == '\n') {
      return HeadEnd{lineEnd, lineEnd + 3};
    }
  }
  return std::nullopt;
}

std::optional<HttpRequest> parseRequestHead(std::string_view head) {
  const auto lines = splitLines(head);
  if (lines.empty()) return std::nullopt;
  const auto words = splitWords(lines.front());
  if (words.size() != 3 || !isToken(words[0]) || !isHttp1Version(words[2])) return std::nullopt;
  // words[1] is never empty, since splitWords yields no empty words; "*" and absolute URLs are
  // refused here.
  if (words[1].front() != '/' || hasControlChar(words[1])) return std::nullopt;

  HttpRequest request;
  request.method = std::string(words[0]);
  request.target = std::string(words[1]);
  const auto question = words[1].find('?');
  request.path = formDecodePath(words[1].substr(0, question));
  if (question != std::string_view::npos) request.query = std::string(words[1].substr(question + 1));

  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const auto colon = line.find(':');
    // A space before the colon, or a folded continuation line, puts a blank in the name, which is
    // then no token.
    if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) return std::nullopt;
    const std::string_view value = trimBlanks(line.substr(colon + 1));
    if (hasControlChar(value)) return std::nullopt;
    request.headers.push_back({core::lowerAscii(line.substr(0, colon)), std::string(value)});
  }
  return request;
}

std::string formDecodePath(std::string_view encoded) {
  std::string bytes;
  bytes.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c == '+') {
      bytes.push_back(' ');
    } else if (c == '%' && i + 2 < encoded.size() && hexValue(encoded[i + 1]) >= 0 &&
               hexValue(encoded[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2])));
      i += 2;
    } else {
      bytes.push_back(c);
    }
  }
  // "%41+b" gives "A b"; a decoded byte that is not valid UTF-8 becomes U+FFFD.
  return validUtf8(bytes);
}

std::optional<std::uint64_t> parseContentLength(std::string_view value) {
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  std::uint64_t length = 0;
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Checked before multiplying: at 1844674407370955161 a next digit of 5 still fits but 6 would
    // pass 2^64 - 1, so "18446744073709551616" gives nullopt.
    if (length > (kMax - digit) / 10) return std::nullopt;
    length = length * 10 + digit;
  }
  return length;
}

}  // namespace lexora::http
