/*
 * Turns a response into HTTP/1.1 text: the status line with its reason phrase, fixed headers, the
 * extra headers, "Connection: close", a blank line, then the body unless it is omitted.
 */
#include "lan/http_response.h"

namespace lexora::lan {

std::string_view reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    // Any unlisted code, a 201 or a 302 as well, keeps its own number in the status line but gets
    // this phrase.
    default: return "Internal Server Error";
  }
}

std::string serializeHead(const HttpResponse& response) {
  std::string text = "HTTP/1.1 " + std::to_string(response.status) + " ";
  text.append(reasonPhrase(response.status));
  text += "\r\nContent-Type: " + response.contentType;
  // Always the body's size, even with omitBody set, so a HEAD answer announces the same length as
  // the GET.
  text += "\r\nContent-Length: " + std::to_string(response.body.size());
  text += "\r\nCache-Control: " + response.cacheControl;
  for (const auto& header : response.extraHeaders) {
    // Names and values are written as given, in the order given.
    text += "\r\n" + header.name + ": " + header.value;
  }
  text += "\r\nConnection: close\r\n\r\n";
  return text;
}

std::string serializeResponse(const HttpResponse& response) {
  std::string text = serializeHead(response);
  if (!response.omitBody) text += response.body;
  return text;
}

HttpResponse plainStatus(int status) {
  // plainStatus(404), for example, gives status 404, body "Not Found", and defaults for every
  // other field.
  return {.status = status, .body = std::string(reasonPhrase(status))};
}

}  // namespace lexora::lan
