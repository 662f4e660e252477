#pragma once

#include "http/http_response.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace lexora::host {

// The answers of the host's JSON routes: `{ok: true, resultat}` or
// `{ok: false, erreur}`, keys in ascending byte order.

http::HttpResponse jsonResponse(int status, const nlohmann::json& body);

// {erreur, ok: false} with that status.
http::HttpResponse refusal(int status, std::string_view message);

// {ok: true, resultat}.
http::HttpResponse success(const nlohmann::json& result);

}  // namespace lexora::host
