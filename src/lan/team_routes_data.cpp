/*
 * Serves the team snapshot and the record mutations on the shared module tables. Both routes first
 * validate the bearer session. teamMutate then checks the role, table and op_uuid, answers a
 * repeated op_uuid as idempotent, and hands a delete or an upsert to helpers. Those helpers edit
 * the tombstones and end in applied, which changes the tables and their kept row texts, records
 * the op_uuid and mutation, and bumps the revision. teamSnapshot reuses one shared text of
 * structure, tables and tombstones until the revision moves.
 */
#include "core/json_members.h"
#include "core/schema.h"
#include "core/timestamps.h"
#include "lan/team_routes.h"

#include <algorithm>

namespace lexora::lan {

namespace {

// Larger versions are not ones a device counted; beyond this, +1 would no
// longer be exact in the browsers' numbers.
constexpr std::uint64_t kMaxVersion = (std::uint64_t{1} << 53) - 1;

// Only a non-negative integer up to kMaxVersion passes; a float, a string, a negative or a larger
// number gives nullopt, which callers treat as absent.
std::optional<std::uint64_t> versionMember(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) return std::nullopt;
  // The sign is checked before the unsigned read, since a negative value would otherwise wrap to a
  // huge number.
  if (!found->is_number_unsigned() && found->get<std::int64_t>() < 0) return std::nullopt;
  const auto version = found->get<std::uint64_t>();
  if (version > kMaxVersion) return std::nullopt;
  return version;
}

TeamReply refusalOf(const Error& error) { return teamRefusal(401, error.message); }

// The revision is bumped after the change is applied, so the answer's revision includes this
// mutation; saveState asks the caller to write the state file.
TeamReply applied(WifiState& state, Json mutation, std::string opUuid, Json answer) {
  applyChange(state.tables, state.tableRowTexts, mutation);
  rememberOpUuid(state, std::move(opUuid));
  state.mutations.push_back(std::move(mutation));
  ++state.revision;
  answer["ok"] = true;
  answer["revision"] = state.revision;
  TeamReply reply = teamAnswer(200, answer);
  reply.saveState = true;
  return reply;
}

// Removes every tombstone for that table and id, so a delete leaves exactly one and an upsert that
// revives the record leaves none.
void dropTombstones(WifiState& state, const std::string& table, const std::string& id) {
  auto& tombstones = state.tombstones;
  tombstones.erase(std::remove_if(tombstones.begin(), tombstones.end(),
                                  [&](const Json& tombstone) {
                                    return core::textMember(tombstone, "table") == table &&
                                           core::textMember(tombstone, "id") == id;
                                  }),
                   tombstones.end());
}

TeamReply deleteRecord(WifiState& state, const Json& request, const std::string& table, std::string opUuid,
                       const std::string& user, const std::string& now) {
  const std::string id = core::textMember(request, "id");
  if (id.empty()) return teamRefusal(400, "Identifiant à supprimer manquant.");
  // Any earlier tombstone for the id is replaced rather than repeated.
  dropTombstones(state, table, id);
  state.tombstones.push_back({{"table", table}, {"id", id}, {"deleted_at", now}, {"deleted_by", user}});
  Json mutation = {{"op_uuid", opUuid}, {"type", "delete"}, {"table", table}, {"id", id}, {"utilisateur", user}};
  return applied(state, std::move(mutation), std::move(opUuid), Json::object());
}

TeamReply upsertRecord(WifiState& state, const Json& request, const std::string& table, std::string opUuid,
                       const std::string& user, const std::string& now) {
  const auto given = request.find("record");
  if (given == request.end() || !given->is_object()) return teamRefusal(400, "Enregistrement manquant.");
  Json record = *given;
  const std::string id = core::textMember(record, "id");
  if (id.empty()) return teamRefusal(400, "Identifiant d'enregistrement manquant.");

  // An absent or invalid base_version skips the conflict check below.
  const std::optional<std::uint64_t> base = versionMember(request, "base_version");
  std::uint64_t version = 1;
  std::string created = now;
  const auto rows = state.tables.find(table);
  if (rows != state.tables.end() && rows->is_array()) {
    const auto found = std::find_if(rows->begin(), rows->end(),
                                    [&](const Json& row) { return core::textMember(row, "id") == id; });
    if (found != rows->end()) {
      const std::uint64_t current = versionMember(*found, "version_enregistrement").value_or(1);
      // A conflict needs a base, no force flag, and a base older than the stored version: with the
      // row at 4, base 3 gets a 409 carrying the current row, while base 4 is accepted.
      if (base && !core::flagMember(request, "force") && *base < current) {
        return teamAnswer(409, {{"ok", false},
                                {"conflit", true},
                                {"erreur", "Conflit de version : cette fiche a été modifiée ailleurs."},
                                {"current", *found},
                                {"revision", state.revision}});
      }
      // The new version passes both numbers: stored 4 with base 6 gives 7; stored 4 with no base
      // gives 5; a record not yet stored keeps 1.
      version = std::max(current, base.value_or(0)) + 1;
      // The stored creation time wins over the client's; a new row, or one without a string
      // cree_le, takes now.
      if (const auto stored = found->find("cree_le"); stored != found->end() && stored->is_string()) {
        created = stored->get<std::string>();
      }
    }
  }
  // These members are set by the server and overwrite whatever the client sent.
  record["version_enregistrement"] = version;
  record["op_uuid"] = opUuid;
  record["cree_le"] = created;
  record["modifie_le"] = now;
  record["est_formation"] = false;
  dropTombstones(state, table, id);
  Json mutation = {
      {"op_uuid", opUuid}, {"type", "upsert"}, {"table", table}, {"record", record}, {"utilisateur", user}};
  return applied(state, std::move(mutation), std::move(opUuid), {{"record", std::move(record)}});
}

}  // namespace

TeamReply teamSnapshot(WifiState& state, const TeamContext& context) {
  auto grant = validateSession(state, context.bearerToken, context.nowMs);
  if (!grant) return refusalOf(grant.failure());
  // Written by hand around the shared part, so that the tables, the bulk of
  // it, are neither copied nor written again for each device, and joined
  // from the rows' kept texts at a new revision; the keys stay in ascending
  // order.
  if (state.sharedSnapshotRevision != state.revision) {
    // The cached text has no opening brace, so the per-device "compte", "ok" and "revision" go
    // before it and the keys stay ascending.
    state.sharedSnapshotText = R"("structure":)" + compactJson(state.structure) + R"(,"tables":)" +
                               tablesText(state.tables, state.tableRowTexts) + R"(,"tombstones":)" +
                               compactJson(state.tombstones);
    state.sharedSnapshotRevision = state.revision;
  }
  std::string body = R"({"compte":)" + compactJson(accountPublicForm(grant->account));
  body += R"(,"ok":true,"revision":)" + std::to_string(state.revision) + ",";
  body += state.sharedSnapshotText;
  body += "}";
  return {.status = 200, .body = std::move(body)};
}

TeamReply teamMutate(WifiState& state, const Json& request, const TeamContext& context) {
  auto grant = validateSession(state, context.bearerToken, context.nowMs);
  if (!grant) return refusalOf(grant.failure());
  // A session without a role is treated as read-only, and one without an identifiant is recorded
  // as "collab".
  const std::string role = grant->session->role.empty() ? "lecteur" : grant->session->role;
  const std::string user = grant->session->identifiant.empty() ? "collab" : grant->session->identifiant;
  const std::string type = core::textMember(request, "type");
  // Role checks come before the table and op_uuid checks, so a reader is refused even on an
  // incomplete request.
  if (role == "lecteur") return teamRefusal(403, "Rôle Lecteur : accès strictement en lecture seule.");
  if (type == "delete" && role == "operateur") {
    return teamRefusal(403, "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.");
  }
  const std::string table = core::textMember(request, "table");
  std::string opUuid = core::textMember(request, "op_uuid");
  if (table.empty() || opUuid.empty()) return teamRefusal(400, "Paramètres de mutation incomplets (table/op_uuid).");
  // Accounts, settings and the journal are the principal's alone.
  if (!core::isModuleTable(table)) return teamRefusal(400, "Table inconnue : " + table + ".");
  // A known op_uuid applies nothing and returns success with the current revision, so a retried
  // request is never applied twice.
  if (knowsOpUuid(state, opUuid)) {
    return teamAnswer(200, {{"ok", true}, {"idempotent", true}, {"revision", state.revision}});
  }
  // Checked after the op_uuid check, so a replay still succeeds while the queue of
  // kQueuedMutationsKept or more refuses new mutations.
  if (state.mutations.size() >= kQueuedMutationsKept) {
    return teamRefusal(503, "L'appareil maître enregistre les modifications en attente : réessayez dans un instant.");
  }
  // The timestamp comes from the context's nowMs, which is used for cree_le, modifie_le and
  // deleted_at alike.
  const std::string now = core::isoTimestamp(core::TimePoint(std::chrono::milliseconds(context.nowMs)));
  if (type == "delete") return deleteRecord(state, request, table, std::move(opUuid), user, now);
  if (type == "upsert") return upsertRecord(state, request, table, std::move(opUuid), user, now);
  return teamRefusal(400, "Type de mutation inconnu.");
}

}  // namespace lexora::lan
