/*
 * Builds the replies every team route shares and reads the two request inputs they all take, a
 * query parameter and a bearer token, keeping no state of its own.
 */
#include "core/text.h"
#include "http/http_request.h"
#include "team/team_routes.h"

namespace lexora::team {

TeamReply teamAnswer(int status, const Json& body) {
  return {.status = status, .body = body.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

TeamReply teamRefusal(int status, std::string_view message) {
  return teamAnswer(status, {{"ok", false}, {"erreur", message}});
}

// Walks the query one `&`-separated part at a time, comparing only what precedes `=`: for
// `a=1&depuis=7` and name "depuis" the second pass answers "7", while a bare `depuis` part answers
// empty.
std::string queryParameter(std::string_view query, std::string_view name) {
  while (true) {
    const auto end = query.find('&');
    const std::string_view part = query.substr(0, end);
    const auto equals = part.find('=');
    if (part.substr(0, equals) == name) {
      return equals == std::string_view::npos ? std::string() : http::formDecodePath(part.substr(equals + 1));
    }
    if (end == std::string_view::npos) return {};
    query.remove_prefix(end + 1);
  }
}

// Both accepted prefixes are seven characters long, so the same cut serves either.
std::string bearerToken(std::string_view authorization) {
  if (!authorization.starts_with("Bearer ") && !authorization.starts_with("bearer ")) return {};
  return std::string(core::trimText(authorization.substr(7)));
}

}  // namespace lexora::team
