#pragma once

#include "core/result.h"
#include "core/timestamps.h"
#include "store/record_store.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace lexora::sync {

inline constexpr std::string_view kInvalidSyncConflict = "Conflit de synchronisation invalide.";

struct ConflictResolution {
  std::int64_t version = 0;
  std::string message;
};

// Settles a package conflict ({table, id, local, distant, source "paquet"},
// as the interface holds it) with `choice` "local" or "distant": the chosen
// row replaces the local one with version = the larger of the two versions
// + 1 (a missing version counting 1), a new op_uuid and modifie_le = now,
// written with its CONFLIT_RESOLU_LOCAL or CONFLIT_RESOLU_DISTANT entry in one
// transaction. Deletion markers are not touched. kInvalidSyncConflict when
// the table is not a module table, a row is not a record carrying the
// conflict's id, the source is not "paquet", or the choice is neither side.
Result<ConflictResolution> resolveSyncConflict(store::RecordStore& store, const nlohmann::json& conflict,
                                               std::string_view choice, std::string_view user, core::TimePoint now);

}  // namespace lexora::sync
