#pragma once

#include "lan/sign_in_throttle.h"
#include "lan/wifi_state.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lexora::lan {

// What a team route answers: a status and its JSON text, keys in ascending
// byte order. Each route runs under the state lock and touches nothing but
// the state it is given.
struct TeamReply {
  int status = 200;
  std::string body;
  // The sessions or the applied identifiers changed: the state file is due.
  bool saveState = false;
};

// Everything a route needs besides the state and the request.
struct TeamContext {
  std::int64_t nowMs = 0;
  std::string peerAddress;
  std::string bearerToken;  // empty when the request carries none
  std::function<std::string()> newToken;
  SignInThrottle* throttle = nullptr;
};

TeamReply teamAnswer(int status, const Json& body);
// {erreur, ok: false} with that status.
TeamReply teamRefusal(int status, std::string_view message);

// The session token of an `authorization` value: what follows "Bearer " or
// "bearer ", trimmed; empty otherwise.
std::string bearerToken(std::string_view authorization);

// GET /api/wifi/info, /api/wifi/salt (the raw query), POST /api/wifi/rejoindre.
TeamReply teamInfo(const WifiState& state);
TeamReply teamSalt(const WifiState& state, std::string_view query);
TeamReply teamJoin(WifiState& state, const Json& request, const TeamContext& context);

// POST /api/wifi/login and /api/wifi/logout.
TeamReply teamLogin(WifiState& state, const Json& request, const TeamContext& context);
TeamReply teamLogout(WifiState& state, const TeamContext& context);

// GET /api/wifi/snapshot and POST /api/wifi/mutate.
TeamReply teamSnapshot(WifiState& state, const TeamContext& context);
TeamReply teamMutate(WifiState& state, const Json& request, const TeamContext& context);

}  // namespace lexora::lan
