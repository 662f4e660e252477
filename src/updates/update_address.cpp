/*
 * Turns an update address into one canonical https spelling, and resolves redirection targets
 * against such an address. normaliseAddress splits the text after the scheme into authority, path
 * and query. isAuthority checks the authority through isHost and isPort, decodeUnreserved puts the
 * escapes of the path and the query into one form, and removeDotSegments folds "." and ".." out of
 * the decoded path. resolveAddress picks the base's origin, path or directory according to the
 * form of the reference, appends the reference, and passes the result back through
 * normaliseAddress, so every address it returns has passed the same checks.
 */
#include "updates/update_address.h"

#include "core/text.h"

namespace lexora::updates {

namespace {

constexpr std::string_view kScheme = "https://";
// Five digits at most keeps the running value in isPort far inside unsigned long; kMaxPort is the
// largest TCP port.
constexpr std::size_t kMaxPortDigits = 5;
constexpr unsigned long kMaxPort = 65535;

// The RFC 3986 unreserved set: an escape of one of these names the same resource as the raw
// character, so it is decoded.
bool isUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

bool isSubDelimiter(char c) { return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos; }

// -1 marks a non-hex digit, which decodeUnreserved treats as a broken escape.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only lower-case letters pass, so an upper-case host is refused rather than lowered; a leading
// dot or dash, a trailing dot or an empty label ("..") also fail.
bool isHost(std::string_view host) {
  if (host.empty() || host.front() == '.' || host.back() == '.' || host.front() == '-') return false;
  if (host.find("..") != std::string_view::npos) return false;
  for (const char c : host) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!kept) return false;
  }
  return true;
}

// A leading zero is refused so each port has one spelling, which also refuses "0"; example: "8443"
// builds 8, 84, 844, 8443 and passes, while "70000" exceeds 65535 and fails.
bool isPort(std::string_view port) {
  if (port.empty() || port.size() > kMaxPortDigits || port.front() == '0') return false;
  unsigned long value = 0;
  for (const char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  return value <= kMaxPort;
}

// "host" or "host:port", nothing else: no user information, no IP literal in
// brackets, no empty port.
bool isAuthority(std::string_view authority) {
  // The first colon splits host from port, so a second colon falls into the port and fails its
  // digit check; "host:" leaves an empty port, which isPort refuses.
  const std::size_t colon = authority.find(':');
  if (colon == std::string_view::npos) return isHost(authority);
  return isHost(authority.substr(0, colon)) && isPort(authority.substr(colon + 1));
}

// Decodes the unreserved escapes and writes the others in upper case;
// nullopt on a character a path (or a query, which may also hold "?") may
// not hold raw, a broken escape, or, in a path, an encoded "/" or "\".
std::optional<std::string> decodeUnreserved(std::string_view text, bool inPath) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Two characters must follow the "%": for "a%4" the size is 3 and i is 1, so 1 + 2 >= 3
      // refuses it.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // Example: "%7e" is 7*16+14 = 126, "~", unreserved and written raw; "%2f" is "/", refused in
      // a path; "%3f" is "?", rewritten as "%3F".
      const auto byte = static_cast<unsigned char>(high * 16 + low);
      const char plain = static_cast<char>(byte);
      // An encoded separator is refused outright, so it can never turn into a real segment
      // boundary once decoded.
      if (inPath && (plain == '/' || plain == '\\')) return std::nullopt;
      if (isUnreserved(plain)) {
        decoded.push_back(plain);
      } else {
        decoded += {'%', kHex[byte >> 4], kHex[byte & 0x0f]};
      }
      i += 2;
      continue;
    }
    // A raw character outside this set, such as a space, "\", "#" or a byte above 127, refuses the
    // whole address; a raw "?" is accepted only in the query, because the path ends at the first
    // one.
    const bool kept = isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '@' || c == '/' || (!inPath && c == '?');
    if (!kept) return std::nullopt;
    decoded.push_back(c);
  }
  return decoded;
}

// Drops the last segment written, with its "/".
void dropLastSegment(std::string& output) {
  // Example: "/a/b" becomes "/a"; with no "/" the whole output is erased.
  const std::size_t slash = output.rfind('/');
  output.erase(slash == std::string::npos ? 0 : slash);
}

// RFC 3986, 5.2.4.
std::string removeDotSegments(std::string_view path) {
  // Input is consumed from the front, one segment at a time moving to output, and each ".." pops
  // output's last segment; example: "/a/b/../c/./d" gives "/a", "/a/b", back to "/a", "/a/c", then
  // "/a/c/d".
  std::string input(path);
  std::string output;
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.erase(0, 3);
    } else if (input.starts_with("./")) {
      input.erase(0, 2);
    } else if (input.starts_with("/./")) {
      input.erase(0, 2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.starts_with("/../")) {
      input.erase(0, 3);
      dropLastSegment(output);
    } else if (input == "/..") {
      input = "/";
      dropLastSegment(output);
    } else if (input == "." || input == "..") {
      input.clear();
    } else {
      // A segment runs to the next "/" after its own leading one; npos takes the rest, and erasing
      // up to npos empties the input and ends the loop.
      const std::size_t end = input.find('/', input.front() == '/' ? 1 : 0);
      output += input.substr(0, end);
      input.erase(0, end);
    }
  }
  return output;
}

// A scheme ("https:", "http:", "javascript:"...) before any "/", "?" or "#".
bool hasScheme(std::string_view reference) {
  // A colon at position 0 gives an empty scheme and is read as a relative reference; a "/", "?" or
  // "#" before the colon puts it inside a path or query, as in "a/b:c".
  const std::size_t colon = reference.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  return reference.substr(0, colon).find_first_of("/?#") == std::string_view::npos;
}

}  // namespace

std::optional<std::string> normaliseAddress(std::string_view url) {
  if (!url.starts_with(kScheme)) return std::nullopt;
  const std::string_view rest = url.substr(kScheme.size());
  // A "#" anywhere refuses the address; it is not stripped.
  if (rest.find('#') != std::string_view::npos) return std::nullopt;
  // The authority ends at the first "/" or "?", or at the end; example: "h:8443?x" gives authority
  // "h:8443" and tail "?x", with an empty path.
  const std::size_t authorityEnd = std::min(rest.find_first_of("/?"), rest.size());
  const std::string_view authority = rest.substr(0, authorityEnd);
  if (!isAuthority(authority)) return std::nullopt;

  const std::string_view tail = rest.substr(authorityEnd);
  const std::size_t question = tail.find('?');
  // Only the text before the first "?" is decoded as a path; the query is decoded on its own, so a
  // "?" inside it stays legal.
  const auto path = decodeUnreserved(tail.substr(0, question), true);
  if (!path) return std::nullopt;
  // Dot segments are removed after decoding, so "%2E%2E" is folded exactly like "..".
  std::string normal = std::string(kScheme) + std::string(authority) + removeDotSegments(*path);
  if (question != std::string_view::npos) {
    const auto query = decodeUnreserved(tail.substr(question + 1), false);
    if (!query) return std::nullopt;
    normal += "?" + *query;
  }
  return normal;
}

std::optional<std::string> resolveAddress(std::string_view base, std::string_view location) {
  const std::string_view reference = core::trimText(location);
  if (reference.empty()) return std::nullopt;
  // An absolute reference ignores the base, and normaliseAddress refuses one with another scheme.
  if (hasScheme(reference)) return normaliseAddress(reference);
  // A network-path reference "//host/p" takes the base's scheme, which here can only be https.
  if (reference.starts_with("//")) return normaliseAddress("https:" + std::string(reference));

  if (!base.starts_with(kScheme)) return std::nullopt;
  const std::size_t pathStart = std::min(base.find_first_of("/?", kScheme.size()), base.size());
  const std::string_view origin = base.substr(0, pathStart);
  // With no "?" in the base, find gives npos and the length wraps to a huge value, which substr
  // clamps to the rest of the base.
  const std::string_view basePath = base.substr(pathStart, base.find('?', pathStart) - pathStart);
  // An absolute path keeps only the origin; a query-only reference keeps the base path and
  // replaces its query.
  if (reference.front() == '/') return normaliseAddress(std::string(origin) + std::string(reference));
  if (reference.front() == '?') {
    return normaliseAddress(std::string(origin) + std::string(basePath) + std::string(reference));
  }
  // A relative path replaces the base's last segment (RFC 3986, 5.2.3).
  const std::size_t lastSlash = basePath.rfind('/');
  const std::string directory =
      lastSlash == std::string_view::npos ? "/" : std::string(basePath.substr(0, lastSlash + 1));
  return normaliseAddress(std::string(origin) + directory + std::string(reference));
}

}  // namespace lexora::updates
