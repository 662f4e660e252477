#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::lan {

struct HttpHeader {
  std::string name;  // lower case
  std::string value;
};

// One request: its head as parsed, then the body and the peer that sent it.
struct HttpRequest {
  std::string method;
  std::string target;  // as sent
  std::string path;    // the target before "?", form-decoded
  std::string query;   // the target after "?", as sent
  std::vector<HttpHeader> headers;
  std::string body;
  std::string peerAddress;

  // The value of the last header of that lower-case name.
  const std::string* header(std::string_view name) const;
};

// Parses a request head: the bytes before the empty line that ends it. Lines
// end with LF, a CR before it being dropped. The request line is
// "METHOD target HTTP/1.x", the target an origin path; every header line is
// "name: value", its name a token. Anything else is malformed (nullopt).
std::optional<HttpRequest> parseRequestHead(std::string_view head);

// Form decoding of a path: "%" and two hex digits give that byte, "+" gives a
// space, any other "%" stays; the bytes are then read as UTF-8, each invalid
// sequence becoming U+FFFD.
std::string formDecodePath(std::string_view encoded);

// Decimal digits with an optional leading "+"; nullopt for anything else,
// including a value above 2^64 - 1.
std::optional<std::uint64_t> parseContentLength(std::string_view value);

}  // namespace lexora::lan
