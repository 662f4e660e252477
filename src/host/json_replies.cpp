#include "host/json_replies.h"

namespace lexora::host {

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
  return 500;
}

lan::HttpResponse jsonResponse(int status, const nlohmann::json& body) {
  return {.status = status,
          .contentType = std::string(lan::kJsonType),
          .body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

lan::HttpResponse refusal(int status, std::string_view message) {
  return jsonResponse(status, {{"ok", false}, {"erreur", message}});
}

lan::HttpResponse success(const nlohmann::json& result) {
  return jsonResponse(200, {{"ok", true}, {"resultat", result}});
}

}  // namespace lexora::host
