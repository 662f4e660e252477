// The request-head reader on any bytes: where the head ends, the request
// line and headers, the decoded path and every Content-Length value. Beyond
// not crashing, each result must keep the promises its callers rely on.
#include "http/http_request.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t point = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      point = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    if ((length == 3 && point < 0x800) || (length == 4 && (point < 0x10000 || point > 0x10FFFF)) ||
        (point >= 0xD800 && point <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

bool isLowerToken(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    if (c >= 'A' && c <= 'Z') return false;
    if (static_cast<unsigned char>(c) <= 0x20 || c == ':' || static_cast<unsigned char>(c) >= 0x7F) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  using namespace lexora::http;

  require(isValidUtf8(http::formDecodePath(input)));

  // The end found at once and the end found in two pieces, searching the
  // second from where the first stopped, as the server does, agree.
  const auto end = http::findHeadEnd(input);
  if (end) require(end->headLength < end->bodyStart && end->bodyStart <= input.size());
  const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
  if (!http::findHeadEnd(input.substr(0, split))) {
    const auto pieced = http::findHeadEnd(input, split);
    require(pieced.has_value() == end.has_value());
    require(!end || (pieced->headLength == end->headLength && pieced->bodyStart == end->bodyStart));
  }

  const auto request = http::parseRequestHead(end ? input.substr(0, end->headLength) : input);
  if (!request) return 0;
  require(!request->path.empty() && request->path.front() == '/');
  require(isValidUtf8(request->path));
  require(request->target.front() == '/');
  for (const auto& header : request->headers) {
    require(isLowerToken(header.name));
    require(header.value.find_first_of("\r\n") == std::string::npos);
    if (const auto length = parseContentLength(header.value)) {
      require(parseContentLength(std::to_string(*length)) == length);
    }
  }
  require((request->header("host") != nullptr) == (request->headerCount("host") > 0));
  return 0;
}
