#pragma once

#include "team/sign_in_throttle.h"
#include "team/team_change.h"
#include "team/team_state.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace lexora::team {

// What a team route answers: a status and its JSON text, keys in ascending
// byte order. Each route runs under the state lock and touches nothing but
// the state it is given.
struct TeamReply {
  int status = 200;
  std::string body;
  // Written after `body`: a snapshot's shared part.
  std::shared_ptr<const SharedSnapshot> sharedTail;
  // A shared part still to be joined, by joinSharedTail once the lock is
  // released.
  std::optional<SnapshotSource> tailSource;
  // The sessions changed: the state file is due.
  bool saveState = false;
};

// Makes the reply's shared part from its source, if it has one; needs no
// lock.
void joinSharedTail(TeamReply& reply, SharedSnapshotMaker& maker);
// Keeps a shared part just made for the next snapshots of its revision,
// unless a later one is kept already; under the state lock. Answers the part
// it replaced, for the caller to let go once the lock is released.
std::shared_ptr<const SharedSnapshot> keepSharedTail(TeamState& state, const TeamReply& reply);
// The whole body as text: `body`, then the shared part, joined if it is
// still to be.
std::string replyText(TeamReply reply);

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

// The form-decoded value of the first query parameter of that exact name;
// empty when there is none.
std::string queryParameter(std::string_view query, std::string_view name);

// The session token of an `authorization` value: what follows "Bearer " or
// "bearer ", trimmed; empty otherwise.
std::string bearerToken(std::string_view authorization);

// GET /api/wifi/info, /api/wifi/salt (the raw query), POST /api/wifi/rejoindre.
TeamReply teamInfo(const TeamState& state);
TeamReply teamSalt(const TeamState& state, std::string_view query);
TeamReply teamJoin(TeamState& state, const Json& request, const TeamContext& context);

// POST /api/wifi/login and /api/wifi/logout.
TeamReply teamLogin(TeamState& state, const Json& request, const TeamContext& context);
TeamReply teamLogout(TeamState& state, const TeamContext& context);

// A snapshot of only what changed names at most this many rows; past it,
// the whole tables are sent.
inline constexpr std::size_t kMaxChangedRowsSent = 2000;

// GET /api/wifi/snapshot. A snapshot carries the
// server's `instance`; asked with `depuis` (a revision the device holds) and
// that `instance`, while the rows changed since are known, it answers only
// those rows (`tables`) and the ids of those removed (`supprimes`), with
// `depuis` echoed. Otherwise it answers the whole tables; at a revision whose
// shared part is not joined yet, with its source (tailSource).
TeamReply teamSnapshot(TeamState& state, const TeamContext& context, std::string_view query = {});

// POST /api/wifi/mutate, in two steps around the principal's durable write
// (ChangeHook), each under the state lock: the request checked, which gives
// the refusal to answer or the change to store; then the outcome answered
// and, once stored, applied to the server's copy so that devices see it.
using ChangeRequest = std::variant<TeamReply, TeamChange>;
ChangeRequest teamChangeRequest(TeamState& state, const Json& request, const TeamContext& context);
TeamReply teamChangeOutcome(TeamState& state, const TeamChange& change, const Result<StoredChange>& outcome,
                            std::int64_t nowMs);

}  // namespace lexora::team
