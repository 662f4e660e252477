#pragma once

#include "lan/http_response.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace lexora::host {

// The answers of the host's JSON routes: `{ok: true, resultat}` or
// `{ok: false, erreur}`, keys in ascending byte order.

lan::HttpResponse jsonResponse(int status, const nlohmann::json& body);

// {erreur, ok: false} with that status.
lan::HttpResponse refusal(int status, std::string_view message);

// {ok: true, resultat}.
lan::HttpResponse success(const nlohmann::json& result);

}  // namespace lexora::host
