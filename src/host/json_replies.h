#pragma once

#include "core/result.h"
#include "lan/http_response.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace lexora::host {

// The answers of the host's JSON routes: `{ok: true, resultat}` or
// `{ok: false, erreur}`, keys in ascending byte order.

// 400, 401, 403, 409 for a refused input, credentials, right or state; 500
// when the system failed.
int httpStatusFor(ErrorKind kind);

lan::HttpResponse jsonResponse(int status, const nlohmann::json& body);

// {erreur, ok: false} with that status.
lan::HttpResponse refusal(int status, std::string_view message);

// {ok: true, resultat}.
lan::HttpResponse success(const nlohmann::json& result);

}  // namespace lexora::host
