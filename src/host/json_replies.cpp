/*
 * Builds the host's JSON HTTP replies; refusal and success each wrap their payload and go through
 * jsonResponse.
 */
#include "host/json_replies.h"

namespace lexora::host {

http::HttpResponse jsonResponse(int status, const nlohmann::json& body) {
  return {.status = status,
          .contentType = std::string(http::kJsonType),
          .body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

http::HttpResponse refusal(int status, std::string_view message) {
  return jsonResponse(status, {{"ok", false}, {"erreur", message}});
}

http::HttpResponse success(const nlohmann::json& result) {
  return jsonResponse(200, {{"ok", true}, {"resultat", result}});
}

}  // namespace lexora::host
