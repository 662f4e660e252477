#pragma once

#include "core/result.h"
#include "store/record_store.h"
#include "team/team_change.h"

#include <nlohmann/json.hpp>

namespace lexora::team {

// Stores a collaborator's change in one durable transaction: the row (or its
// deletion), its journal entry by the collaborator's identifiant, and its
// op_uuid. An op_uuid already stored answers AlreadyStored, unwritten; an
// upsert whose base version is behind the stored row's, unless forced,
// answers Conflict with that row. Records are saved as the principal's own
// save command saves them: never as examples, never as training data, within
// the store's bounds (a refusal carries the store's message).
Result<team::StoredChange> storeTeamChange(store::RecordStore& store, const team::TeamChange& change);

// Writes what the team server pulled (team::pullAccountChanges), each for its
// own account or invitation and only where the store still allows it: a
// first access onto an account still active and awaiting it, an invitation's
// new status over the status it replaced. Nothing else of the accounts is
// ever written from the server's copy.
Status storeAccountChanges(store::RecordStore& store, const nlohmann::json& pulled);

}  // namespace lexora::team
