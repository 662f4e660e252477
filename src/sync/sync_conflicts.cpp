/*
 * Settles one package conflict by rewriting the chosen side's row under a fresh version, op_uuid
 * and modification time. The conflict is checked before anything is written: choice, source,
 * module table, id, and then both sides through conflictRow. Each of these failures gives the same
 * kInvalidSyncConflict error. The new row and its journal note go to the store in one
 * putModuleRows call.
 */
#include "sync/sync_conflicts.h"

#include "core/characters.h"
#include "core/json_members.h"
#include "core/record_checks.h"
#include "core/schema.h"
#include "security/random.h"

#include <algorithm>

namespace lexora::sync {

using Json = nlohmann::json;

namespace {

Error invalidConflict() { return Error{std::string(kInvalidSyncConflict)}; }

// A side of the conflict: a record of the module carrying the conflict's id.
const Json* conflictRow(const Json& conflict, const char* side, const core::ModuleDefinition& module,
                        std::string_view id) {
  const auto row = conflict.find(side);
  // A side whose id differs from the conflict's is refused, so a resolution cannot write a row
  // under another id.
  if (row == conflict.end() || !row->is_object() || core::textMember(*row, "id") != id) return nullptr;
  if (!core::checkRecordShape(module, *row).ok() || !core::storedRecordVersion(*row)) return nullptr;
  return &*row;
}

// The version a side counts for: 1 when it has none.
std::int64_t countedVersion(const Json& row) { return std::max<std::int64_t>(1, *core::storedRecordVersion(row)); }

}  // namespace

Result<ConflictResolution> resolveSyncConflict(store::RecordStore& store, const Json& conflict,
                                               std::string_view choice, std::string_view user, core::TimePoint now) {
  if (!conflict.is_object() || (choice != "local" && choice != "distant")) return invalidConflict();
  if (core::textMember(conflict, "source") != "paquet") return invalidConflict();
  const core::ModuleDefinition* module = core::moduleByTable(core::textMember(conflict, "table"));
  const std::string id = core::textMember(conflict, "id");
  if (module == nullptr || id.empty() || !core::checkRecordId(id).ok()) return invalidConflict();
  const Json* local = conflictRow(conflict, "local", *module, id);
  const Json* distant = conflictRow(conflict, "distant", *module, id);
  if (local == nullptr || distant == nullptr) return invalidConflict();

  const bool keepLocal = choice == "local";
  // For local 3 and distant 5 the new version is 6; a version below 1 counts as 1, so versions 0
  // and 2 give 3.
  const std::int64_t version = std::max(countedVersion(*local), countedVersion(*distant)) + 1;
  // This is refused before anything is written, so a version at the bound never reaches the store.
  if (version >= core::kMaxRecordVersion) return invalidConflict();
  Json row = keepLocal ? *local : *distant;
  row["version_enregistrement"] = version;
  row["op_uuid"] = security::randomUuid();
  row["modifie_le"] = core::isoTimestamp(now);
  const store::RecordStore::JournalNote note{.utilisateur = std::string(user),
                                             .action = keepLocal ? "CONFLIT_RESOLU_LOCAL" : "CONFLIT_RESOLU_DISTANT",
                                             .cible = std::string(module->table) + ":" + id,
                                             .details = "version=" + std::to_string(version)};
  if (auto written = store.putModuleRows(module->table, {row}, note); !written) return written.failure();
  // The message shows at most the first 10 characters of the id.
  return ConflictResolution{version, "Conflit résolu sur " + std::string(core::leadingCharacters(id, 10)) + " (" +
                                         (keepLocal ? "version locale conservée" : "version distante appliquée") +
                                         ")."};
}

}  // namespace lexora::sync
