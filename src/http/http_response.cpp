/*
 * Builds HTTP responses as text. It maps error kinds to status codes and statuses to reason
 * phrases, and serializeHead writes a status line and headers whose Content-Length counts the
 * body, the optional shared tail and the ending. serializeResponse appends those three parts
 * unless omitBody is set, and the head still announces their full length then.
 * attachmentDisposition builds a Content-Disposition value for a download name.
 */
#include "http/http_response.h"

namespace lexora::http {

int httpStatusFor(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Invalid:
      return 400;
    case ErrorKind::Unauthorized:
      return 401;
    case ErrorKind::Forbidden:
      return 403;
    case ErrorKind::Conflict:
      return 409;
    case ErrorKind::Gone:
      return 410;
    case ErrorKind::Failure:
      break;
  }
  // Failure, and any kind not listed, gives 500.
  return 500;
}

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
    // Every status not listed, 500 among them, gets this phrase.
    default: return "Internal Server Error";
  }
}

std::size_t bodyLength(const HttpResponse& response) {
  return response.body.size() + (response.sharedTail ? response.sharedTail->size() : 0) + response.ending.size();
}

std::string serializeHead(const HttpResponse& response) {
  std::string text = "HTTP/1.1 " + std::to_string(response.status) + " ";
  text.append(reasonPhrase(response.status));
  text += "\r\nContent-Type: " + response.contentType;
  text += "\r\nContent-Length: " + std::to_string(bodyLength(response));
  text += "\r\nCache-Control: " + response.cacheControl;
  for (const auto& header : response.extraHeaders) {
    text += "\r\n" + header.name + ": " + header.value;
  }
  // Every response closes the connection, after the fixed headers and then the extra ones in their
  // given order.
  text += "\r\nConnection: close\r\n\r\n";
  return text;
}

std::string serializeResponse(const HttpResponse& response) {
  std::string text = serializeHead(response);
  if (!response.omitBody) {
    text += response.body;
    if (response.sharedTail) text += *response.sharedTail;
    text += response.ending;
  }
  return text;
}

HttpResponse plainStatus(int status) {
  return {.status = status, .body = std::string(reasonPhrase(status))};
}

namespace {

// The attr-char of RFC 8187: kept as they are in an encoded value.
bool isAttributeCharacter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string attachmentDisposition(std::string_view fileName) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string quoted;
  std::string encoded;
  for (const char byte : fileName) {
    const auto c = static_cast<unsigned char>(byte);
    // The plain filename is a fallback in which control, non-ASCII, quote, backslash and percent
    // bytes become "_"; filename* carries every byte, percent-encoded with upper-case hex. So "a
    // b%.txt" gives filename="a b_.txt" and filename*=UTF-8''a%20b%25.txt.
    quoted += (c < 0x20 || c >= 0x7f || c == '"' || c == '\\' || c == '%') ? '_' : byte;
    if (isAttributeCharacter(c)) {
      encoded += byte;
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0x0f];
    }
  }
  return "attachment; filename=\"" + quoted + "\"; filename*=UTF-8''" + encoded;
}

}  // namespace lexora::http
