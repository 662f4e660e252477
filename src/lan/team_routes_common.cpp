/*
 * Builds the replies shared by the team routes: a body dumped compactly with invalid UTF-8
 * replaced, a refusal on top of it, and the token taken from an authorization header.
 */
#include "core/text.h"
#include "lan/team_routes.h"

namespace lexora::lan {

TeamReply teamAnswer(int status, const Json& body) {
  return {.status = status, .body = body.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

TeamReply teamRefusal(int status, std::string_view message) {
  return teamAnswer(status, {{"ok", false}, {"erreur", message}});
}

std::string bearerToken(std::string_view authorization) {
  if (!authorization.starts_with("Bearer ") && !authorization.starts_with("bearer ")) return {};
  return std::string(core::trimText(authorization.substr(7)));
}

}  // namespace lexora::lan
