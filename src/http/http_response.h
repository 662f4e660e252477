#pragma once

#include "core/result.h"
#include "http/http_request.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::http {

// 400, 401, 403, 409, 410 for a refused input, credentials, right, state or
// a record deleted meanwhile; 500 when the system failed.
int httpStatusFor(ErrorKind kind);

inline constexpr std::string_view kJsonType = "application/json; charset=utf-8";
inline constexpr std::string_view kTextType = "text/plain";

// A response, written in one piece on a connection that is then closed.
struct HttpResponse {
  int status = 200;
  std::string contentType = std::string(kTextType);
  std::string body;
  // Written after `body`: bytes many answers share (a snapshot's bulk), held
  // by each answer without a copy.
  std::shared_ptr<const std::string> sharedTail;
  // Written after the shared tail: what closes a compressed body.
  std::string ending;
  std::string cacheControl = "no-store";
  std::vector<HttpHeader> extraHeaders;  // names as they are to be written
  // The answer to a HEAD request: the head as for GET, Content-Length
  // included, and no body.
  bool omitBody = false;
};

// The body's length, the shared tail and the ending included.
std::size_t bodyLength(const HttpResponse& response);

// "OK", "Not Found", ...; "Internal Server Error" for a code not listed.
std::string_view reasonPhrase(int status);

// Status line, Content-Type, Content-Length, Cache-Control, the extra
// headers, "Connection: close" and an empty line, lines ending with CR LF.
std::string serializeHead(const HttpResponse& response);

// The head, then the body, its tail and its ending unless they are omitted.
std::string serializeResponse(const HttpResponse& response);

// A plain-text answer whose body is the reason phrase ("Not Found").
HttpResponse plainStatus(int status);

// The Content-Disposition value of a download named `fileName`:
// `attachment; filename="<name>"; filename*=UTF-8''<name percent-encoded>`.
// In the quoted form every byte outside printable ASCII, '"', '\' and '%'
// becomes '_', so that no name can end the quotes or the header early; the
// encoded form keeps the name as it is for the browsers that read it.
std::string attachmentDisposition(std::string_view fileName);

}  // namespace lexora::http
