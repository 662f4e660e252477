/*
 * Validates and writes records of module tables through a StoreSession. saveRecord lays a partial
 * JSON object over the stored row and treats a repeated op_uuid as an already applied save. It
 * then checks the training mode, any tombstone and the version read, fills the computed and system
 * fields and checks the shape. Only then does it hand one WriteBatch to session.apply.
 * removeRecords checks every id first, then erases and tombstones each one under a single grouped
 * journal note. Every refusal returns an Error before apply is reached, so it writes nothing.
 */
#include "store/record_writes.h"

#include "core/dates.h"
#include "core/json_members.h"
#include "core/record_checks.h"
#include "core/record_rules.h"
#include "core/schema.h"
#include "security/random.h"

namespace lexora::store {

using Json = nlohmann::json;

namespace {

// An `id` or `op_uuid` given with a record: a bounded text when present,
// empty when absent.
Result<std::string> optionalId(const Json& object, const char* key) {
  // An absent or null member gives an empty text, which saveRecord takes as a request for a fresh
  // uuid. A member that is not a string is refused, and a string must pass core::checkRecordId.
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::string();
  if (!found->is_string()) {
    return Error{std::string("Enregistrement invalide : « ") + key + " » doit être un texte."};
  }
  const std::string& text = found->get_ref<const std::string&>();
  if (auto checked = core::checkRecordId(text); !checked) return invalidRecord(checked.failure());
  return text;
}

// Carries ErrorKind::Failure, so a row the base cannot read is reported apart from refused input.
Error damagedRecord(std::string_view table, std::string_view id, std::string_view what) {
  return Error{"Donnée illisible dans la base locale : la fiche « " + std::string(id) + " » de « " +
                   std::string(table) + " » " + std::string(what),
               ErrorKind::Failure};
}

// Who deleted the record and on which local day, as the user reads it.
Error deletedRecord(const Tombstone& tombstone) {
  // A deleted_at that does not parse as an ISO timestamp is shown as stored, and an empty
  // deleted_by reads as another device.
  const auto instant = core::parseIsoTimestamp(tombstone.deleted_at);
  const std::string day = instant ? core::businessDate(*instant) : tombstone.deleted_at;
  const std::string who = tombstone.deleted_by.empty() ? std::string("un autre appareil") : tombstone.deleted_by;
  return Error{"Cette fiche a été supprimée par " + who + " le " + day + ".", ErrorKind::Gone};
}

}  // namespace

Error unknownTable(std::string_view table) { return Error{"Table inconnue : " + std::string(table) + "."}; }

Error invalidRecord(const Error& reason) { return Error{"Enregistrement invalide : " + reason.message}; }

Error otherModeRecord(bool training) {
  // The real record would leave the lists, and its change the journal.
  return Error{training ? "Enregistrement refusé : cette fiche appartient à vos données réelles, elle ne "
                          "peut pas être modifiée en mode entraînement."
                        : "Enregistrement refusé : cette fiche a été créée en mode entraînement, elle ne "
                          "peut être modifiée qu'en mode entraînement.",
               ErrorKind::Conflict};
}

Result<Json> saveRecord(StoreSession& session, std::string_view table, const Json& partial, std::string_view user,
                        bool training, const SaveChecks& checks) {
  const core::ModuleDefinition* module = core::moduleByTable(table);
  if (module == nullptr) return unknownTable(table);
  if (!partial.is_object()) return Error{"Enregistrement invalide : un objet est attendu."};
  auto givenId = optionalId(partial, "id");
  if (!givenId) return givenId.failure();
  auto givenOp = optionalId(partial, "op_uuid");
  if (!givenOp) return givenOp.failure();
  const std::string id = givenId->empty() ? security::randomUuid() : *givenId;
  const std::string opUuid = givenOp->empty() ? security::randomUuid() : *givenOp;

  const core::TimePoint instant = session.now();
  const std::string stamp = core::isoTimestamp(instant);
  // readOne gives nothing both for a missing row and for an unreadable one. hasRow separates the
  // two cases, so a damaged row is refused rather than overwritten as a new record.
  const std::optional<Json> stored = session.readOne(table, id);
  if (!stored && session.hasRow(table, id)) return damagedRecord(table, id, "n'est pas un objet JSON lisible.");
  // A stored op_uuid equal to this one means this save was already applied, so the stored record
  // is returned and nothing is written. The check comes before the version check because a
  // replayed save would otherwise collide with its own version bump.
  if (stored && core::textMember(*stored, "op_uuid") == opUuid) return *stored;
  if (stored && core::flagMember(*stored, "est_formation") != training) return otherModeRecord(training);
  // Only a real-mode save that names its own id and finds no row can hit a tombstone. A generated
  // id has never been deleted.
  if (!stored && !training && checks.askBeforeRestoring && !givenId->empty()) {
    if (const Tombstone* deleted = session.tombstones().find(table, id)) return deletedRecord(*deleted);
  }
  // A new record counts from 0, so its first save stores version 1. storedRecordVersion gives
  // nothing for an out-of-range value, which is reported as damage.
  const auto storedVersion = stored ? core::storedRecordVersion(*stored) : std::optional<std::int64_t>(0);
  if (!storedVersion) return damagedRecord(table, id, "porte une version d'enregistrement hors limites.");
  // Compared only when a row exists. A form opened at version 3 against a stored version 4 is
  // refused.
  if (stored && checks.versionRead && *checks.versionRead != *storedVersion) {
    return Error{"Conflit de version : cette fiche a été modifiée ailleurs.", ErrorKind::Conflict};
  }

  // Merged, computed and written under one transaction: a computed field
  // always follows the operands stored with it, whatever saves interleave.
  Json record = stored.value_or(Json::object());
  // The merge is shallow: each top-level member of partial replaces the stored one whole, nested
  // objects included.
  for (const auto& [key, value] : partial.items()) record[key] = value;
  core::applyComputedFields(*module, record);
  const std::int64_t version = *storedVersion + 1;
  // The system fields are set after the merge, so partial cannot change id, op_uuid, the version,
  // cree_le, modifie_le or est_formation. cree_le keeps its first stamp, while est_exemple is only
  // defaulted.
  const std::string storedCreation = stored ? core::textMember(*stored, "cree_le") : std::string();
  record["id"] = id;
  record["op_uuid"] = opUuid;
  record["version_enregistrement"] = version;
  record["cree_le"] = storedCreation.empty() ? stamp : storedCreation;
  record["modifie_le"] = stamp;
  record["est_formation"] = training;
  if (!record.contains("est_exemple")) record["est_exemple"] = false;
  // The shape is checked on the final record, system and computed fields included.
  if (auto checked = core::checkRecordShape(*module, record); !checked) return invalidRecord(checked.failure());

  WriteBatch batch;
  batch.put(table, id, record);
  // A training save stores the row only, with no tombstone change and no journal entry.
  if (!training) {
    // A real save of a deleted id lifts its tombstone, so the record counts as live again.
    batch.dropTombstone(table, id);
    // For example, a second save of id abc in table t notes MODIFICATION, target "t:abc" and
    // details "version=2".
    batch.note({std::string(user), stored ? "MODIFICATION" : "CREATION", std::string(table) + ":" + id,
                "version=" + std::to_string(version)},
               instant);
  }
  session.apply(batch);
  return record;
}

Result<int> removeRecords(StoreSession& session, std::string_view table, const std::vector<std::string>& ids,
                          std::string_view user) {
  if (!core::isModuleTable(table)) return unknownTable(table);
  // An empty list writes nothing, not even a journal entry.
  if (ids.empty()) return 0;
  // Every id is checked before any step is queued, so one bad id refuses the whole deletion.
  for (const auto& id : ids) {
    if (auto checked = core::checkRecordId(id); !checked) return Error{"Suppression refusée : " + checked.error()};
  }
  const core::TimePoint instant = session.now();
  const std::string stamp = core::isoTimestamp(instant);
  WriteBatch batch;
  // Each id given is erased and tombstoned whether or not a row exists. The count returned is the
  // number of ids given, and one note records it, such as "nb=3".
  for (const auto& id : ids) {
    batch.erase(table, id);
    // The stamp and user become the deleted_at and deleted_by that deletedRecord later shows.
    batch.setTombstone({std::string(table), id, stamp, std::string(user)});
  }
  batch.note({std::string(user), "SUPPRESSION_GROUPEE", std::string(table), "nb=" + std::to_string(ids.size())},
             instant);
  session.apply(batch);
  return static_cast<int>(ids.size());
}

}  // namespace lexora::store
