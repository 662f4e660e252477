#pragma once

#include "core/result.h"
#include "store/record_store.h"
#include "team/principal_rows.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace lexora::team {

// Where the team's invitations are kept, newest first, in the meta table.
inline constexpr std::string_view kInvitationsKey = "invitations_equipe";

// The invitations as the local-network server checks them: each object
// carries `expire_le_ms`, taken from `expire_le` when missing.
nlohmann::json invitationsForServer(const nlohmann::json& stored);

// What the local-network server serves, from the store: the application's
// identity, the settings, every account in full (sign-in compares their
// hashes), the invitations, the module tables without training records and
// the tombstones. The rows stay the texts the store holds, never parsed
// here: the server parses those it has not seen.
Result<team::PrincipalSnapshot> readTeamSnapshot(store::RecordStore& store);

// The same as one JSON text.
Result<std::string> buildTeamSnapshot(store::RecordStore& store);

}  // namespace lexora::team
