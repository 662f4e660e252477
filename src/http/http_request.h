#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::http {

class BodyFile;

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
  std::uint64_t contentLength = 0;  // as announced and accepted by the server
  std::string body;
  // Set instead of `body` for a route that asked for its body on disk.
  std::shared_ptr<const BodyFile> bodyFile;
  std::string peerAddress;

  // The value of the last header of that lower-case name.
  const std::string* header(std::string_view name) const;
  // How many headers of that lower-case name the head holds.
  std::size_t headerCount(std::string_view name) const;
};

// Where a head ends in the bytes received so far: the length of the head
// (without its empty line) and where the body begins. The empty line may end
// with CR LF or with a bare LF. `searchFrom` skips bytes already searched
// (the last two of them are searched again, the end may straddle them).
struct HeadEnd {
  std::size_t headLength;
  std::size_t bodyStart;
};
std::optional<HeadEnd> findHeadEnd(std::string_view received, std::size_t searchFrom = 0);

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

}  // namespace lexora::http
