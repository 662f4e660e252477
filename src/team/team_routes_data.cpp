/*
 * Serves the snapshot and change routes over a TeamState the caller has locked. A snapshot is
 * either a small delta, built from the state's list of changed rows since the revision a device
 * holds, or a hand-written head followed by a shared part holding the whole tables. That shared
 * part is made once per revision from its source by joinSharedTail, outside the lock, then cached
 * in the state by keepSharedTail. A change passes through teamChangeRequest, which checks the role
 * and fields, then through the caller's durable store, then through teamChangeOutcome, which
 * applies a stored change to the tables, tombstones and revision so the next snapshot carries it.
 */
#include "accounts/account.h"
#include "core/characters.h"
#include "core/json_members.h"
#include "core/schema.h"
#include "core/timestamps.h"
#include "http/http_response.h"
#include "team/team_routes.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <utility>

namespace lexora::team {

namespace {

// Larger versions are not ones a device counted; beyond this, +1 would no
// longer be exact in the browsers' numbers.
constexpr std::uint64_t kMaxVersion = (std::uint64_t{1} << 53) - 1;

// Answers a version only for a non-negative integer member of an object no larger than
// kMaxVersion: a float, a string, -1 and 2^53 all read as no version at all.
std::optional<std::uint64_t> versionMember(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) return std::nullopt;
  if (!found->is_number_unsigned() && found->get<std::int64_t>() < 0) return std::nullopt;
  const auto version = found->get<std::uint64_t>();
  if (version > kMaxVersion) return std::nullopt;
  return version;
}

// Every session failure answers 401 with the failure's own message.
TeamReply refusalOf(const Error& error) { return teamRefusal(401, error.message); }

// Removes every tombstone naming this table and id, not just the first, so one row never carries
// more than one tombstone.
void dropTombstones(TeamState& state, const std::string& table, const std::string& id) {
  auto& tombstones = state.tombstones;
  tombstones.erase(std::remove_if(tombstones.begin(), tombstones.end(),
                                  [&](const Json& tombstone) {
                                    return core::textMember(tombstone, "table") == table &&
                                           core::textMember(tombstone, "id") == id;
                                  }),
                   tombstones.end());
}

// A store that failed answers 503: the device keeps the change queued and
// sends it again.
int statusOf(ErrorKind kind) { return kind == ErrorKind::Failure ? 503 : http::httpStatusFor(kind); }

// The stored change in the server's copy, at a new revision.
void applyStored(TeamState& state, const TeamChange& change, const Json& record, std::int64_t nowMs) {
  // Tombstones are dropped first for both kinds: an upsert revives a deleted id with no tombstone
  // left, and a repeated delete leaves exactly one, the newest.
  dropTombstones(state, change.table, change.id);
  if (change.type == "delete") {
    // The tombstone's deleted_at is the request time nowMs written as an ISO timestamp.
    const std::string now = core::isoTimestamp(core::TimePoint(std::chrono::milliseconds(nowMs)));
    state.tombstones.push_back(
        {{"table", change.table}, {"id", change.id}, {"deleted_at", now}, {"deleted_by", change.user}});
    applyChange(state.tables, state.tableRowTexts, {{"type", "delete"}, {"table", change.table}, {"id", change.id}});
  } else {
    // The record applied is the one the store answered, so devices receive what the principal
    // kept, not necessarily what the device sent.
    applyChange(state.tables, state.tableRowTexts, {{"type", "upsert"}, {"table", change.table}, {"record", record}});
  }
  // Each stored change raises the revision by exactly one, whatever its kind, and the row is then
  // noted against the state.
  ++state.revision;
  noteChangedRow(state, change.table, change.id);
}

}  // namespace

// Does nothing without a source or when a part is already there; otherwise builds the part, which
// is meant for the time after the state lock is let go, as serve does.
void joinSharedTail(TeamReply& reply, SharedSnapshotMaker& maker) {
  if (!reply.tailSource || reply.sharedTail) return;
  reply.sharedTail = maker.make(*reply.tailSource);
}

// Keeps nothing when there is no freshly made part, or when the state already keeps one at the
// same or a later revision: kept at 12, a part at 11 or 12 answers nullptr. Otherwise the old part
// is swapped out and answered, so its release can happen outside the lock.
std::shared_ptr<const SharedSnapshot> keepSharedTail(TeamState& state, const TeamReply& reply) {
  if (!reply.tailSource || !reply.sharedTail) return nullptr;
  if (state.sharedSnapshot && state.sharedSnapshotRevision >= reply.tailSource->revision) return nullptr;
  state.sharedSnapshotRevision = reply.tailSource->revision;
  return std::exchange(state.sharedSnapshot, reply.sharedTail);
}

// Appends the made part when there is one, else writes the shared text straight from its source,
// so a reply never joined still yields the whole body.
std::string replyText(TeamReply reply) {
  if (reply.sharedTail) {
    reply.body += reply.sharedTail->text();
  } else if (reply.tailSource) {
    reply.body += sharedPartText(*reply.tailSource);
  }
  return std::move(reply.body);
}

namespace {

// The revision a device says it holds (`depuis`, with the server's
// `instance`), when the rows changed since are all known; nullopt for
// anything else, which is sent everything.
std::optional<std::uint64_t> heldRevision(const TeamState& state, std::string_view query) {
  // At most 19 digits, which always fit in 64 bits; a missing `depuis` or an `instance` other than
  // this run's gets the whole tables.
  const std::string since = queryParameter(query, "depuis");
  if (since.empty() || since.size() > 19 || queryParameter(query, "instance") != state.instance) return std::nullopt;
  std::uint64_t revision = 0;
  const auto [end, error] = std::from_chars(since.data(), since.data() + since.size(), revision);
  // A sign, trailing characters or an overflow all reject, e.g. "12x" or "-3".
  if (error != std::errc{} || end != since.data() + since.size()) return std::nullopt;
  // Below changesKnownFrom the kept list no longer reaches back that far; above the current
  // revision the device holds something this state never served.
  if (revision < state.changesKnownFrom || revision > state.revision) return std::nullopt;
  return revision;
}

// The rows changed after `held`, each once, newest change first; nullopt
// when they are more than a full snapshot is worth avoiding for.
std::optional<std::vector<std::pair<std::string, std::string>>> rowsChangedAfter(const TeamState& state,
                                                                                 std::uint64_t held) {
  std::vector<std::pair<std::string, std::string>> rows;
  std::set<std::pair<std::string_view, std::string_view>> seen;
  // Walks from the newest entry backwards and stops at the first one at or before `held`, so it
  // relies on changedRows being in ascending revision order.
  for (auto it = state.changedRows.rbegin(); it != state.changedRows.rend() && it->revision > held; ++it) {
    // A row changed several times is listed once, at its newest change; the views point into
    // state.changedRows, which is not touched during the walk.
    if (!seen.emplace(it->table, it->id).second) continue;
    // Checked before adding: exactly kMaxChangedRowsSent distinct rows still pass, and one more
    // distinct row turns the reply into a full snapshot.
    if (rows.size() == kMaxChangedRowsSent) return std::nullopt;
    rows.emplace_back(it->table, it->id);
  }
  return rows;
}

// A JSON string literal with its escapes, used for table names, ids and the instance.
std::string quotedName(const std::string& name) { return compactJson(Json(name)); }

// `{"table":[...],...}` from each table's texts, in the tables' order.
template <typename Items, typename Write>
std::string tableMembers(const std::map<std::string, Items>& tables, Write write) {
  // Only tables present in the map are written; text.size() > 1 means a member already follows the
  // brace. A table "a" with rows r1 and r2 gives {"a":[r1,r2]}.
  std::string text = "{";
  for (const auto& [table, items] : tables) {
    if (text.size() > 1) text += ',';
    text += quotedName(table) + ":[";
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) text += ',';
      write(text, items[i]);
    }
    text += ']';
  }
  return text + "}";
}

}  // namespace

TeamReply teamSnapshot(TeamState& state, const TeamContext& context, std::string_view query) {
  // The session is checked first, so nothing of the tables is written for an invalid one.
  auto grant = validateSession(state, context.bearerToken, context.nowMs);
  if (!grant) return refusalOf(grant.failure());
  // Written by hand, keys in ascending order: the tables, the bulk of it, are
  // never dumped again for each device.
  TeamReply reply{.status = 200};
  // Keys go in byte order: compte, depuis, instance, ok, revision, structure, supprimes, tables,
  // tombstones. The full form stops after revision with a trailing comma, and the shared part,
  // made from structure, tables and tombstones, follows it.
  reply.body = R"({"compte":)" + compactJson(accounts::teamAccountJson(grant->account));
  const std::string instance = R"("instance":)" + quotedName(state.instance);
  const std::string revision = R"("ok":true,"revision":)" + std::to_string(state.revision);
  const auto held = heldRevision(state, query);
  const auto changed = held ? rowsChangedAfter(state, *held) : std::nullopt;
  if (changed) {
    // Only the rows changed since the device's revision: those still there,
    // and the ids of those removed.
    std::map<std::string, std::vector<RowText>> rows;
    std::map<std::string, std::vector<std::string>> removed;
    for (const auto& [table, id] : *changed) {
      // A changed row with no text left was removed since `held`; only its id goes out, under its
      // table in supprimes.
      if (RowText text = findRowText(state, table, id)) {
        rows[table].push_back(std::move(text));
      } else {
        removed[table].push_back(id);
      }
    }
    reply.body += R"(,"depuis":)" + std::to_string(*held) + "," + instance + "," + revision;
    reply.body += R"(,"structure":)" + compactJson(state.structure);
    reply.body += R"(,"supprimes":)" +
                  tableMembers(removed, [](std::string& text, const std::string& id) { text += quotedName(id); });
    reply.body += R"(,"tables":)" +
                  tableMembers(rows, [](std::string& text, const RowText& row) { text += *row; });
    // The tombstones go whole in both forms, not only those changed since `held`.
    reply.body += R"(,"tombstones":)" + compactJson(state.tombstones) + "}";
    return reply;
  }
  // The whole tables: a shared part made once per revision and written after
  // this head without a copy.
  reply.body += "," + instance + "," + revision + ",";
  // A cached part serves only its exact revision: kept at 12 with the state at 13, a new source is
  // built for 13.
  if (state.sharedSnapshot && state.sharedSnapshotRevision == state.revision) {
    reply.sharedTail = state.sharedSnapshot;
  } else {
    reply.tailSource = SnapshotSource{.revision = state.revision,
                                      .structure = compactJson(state.structure),
                                      .tables = tablesSource(state.tables, state.tableRowTexts),
                                      .tombstones = compactJson(state.tombstones)};
  }
  return reply;
}

ChangeRequest teamChangeRequest(TeamState& state, const Json& request, const TeamContext& context) {
  auto grant = validateSession(state, context.bearerToken, context.nowMs);
  if (!grant) return refusalOf(grant.failure());
  // An empty role reads as lecteur, so a session without one can only read; an empty identifiant
  // is credited as "collab".
  const std::string role = grant->session->role.empty() ? "lecteur" : grant->session->role;
  const std::string user = grant->session->identifiant.empty() ? "collab" : grant->session->identifiant;
  const std::string type = core::textMember(request, "type");
  // The role is checked before any field, so a lecteur gets 403 even for a malformed request.
  if (role == "lecteur") return teamRefusal(403, "Rôle Lecteur : accès strictement en lecture seule.");
  if (type == "delete" && role == "operateur") {
    return teamRefusal(403, "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.");
  }
  const std::string table = core::textMember(request, "table");
  std::string opUuid = core::textMember(request, "op_uuid");
  if (table.empty() || opUuid.empty()) return teamRefusal(400, "Paramètres de mutation incomplets (table/op_uuid).");
  // The principal's store keeps every identifier: one of megabytes would
  // fill it.
  if (core::characterCount(opUuid) > kMaxOpUuidCharacters) {
    return teamRefusal(400, "Identifiant de modification (op_uuid) trop long : 128 caractères au plus.");
  }
  // Accounts, settings and the journal are the principal's alone.
  if (!core::isModuleTable(table)) return teamRefusal(400, "Table inconnue : " + core::messageExcerpt(table) + ".");
  TeamChange change{.opUuid = std::move(opUuid), .type = type, .table = table, .user = user};
  // A delete carries only its id: no record, base version or force is read.
  if (type == "delete") {
    change.id = core::textMember(request, "id");
    if (change.id.empty()) return teamRefusal(400, "Identifiant à supprimer manquant.");
    return change;
  }
  if (type != "upsert") return teamRefusal(400, "Type de mutation inconnu.");
  const auto given = request.find("record");
  if (given == request.end() || !given->is_object()) return teamRefusal(400, "Enregistrement manquant.");
  change.id = core::textMember(*given, "id");
  if (change.id.empty()) return teamRefusal(400, "Identifiant d'enregistrement manquant.");
  change.record = *given;
  // An absent or unusable base_version leaves the change without one.
  change.baseVersion = versionMember(request, "base_version");
  change.force = core::flagMember(request, "force");
  return change;
}

TeamReply teamChangeOutcome(TeamState& state, const TeamChange& change, const Result<StoredChange>& outcome,
                            std::int64_t nowMs) {
  // A failed store answers its error kind's status, Failure as 503, and leaves the server's copy
  // untouched.
  if (!outcome) return teamRefusal(statusOf(outcome.errorKind()), outcome.error());
  switch (outcome->outcome) {
    // An op_uuid the store already holds is answered as a success at the current revision, with
    // nothing applied again.
    case StoredChange::Outcome::AlreadyStored:
      return teamAnswer(200, {{"ok", true}, {"idempotent", true}, {"revision", state.revision}});
    // The stored record goes back under `current` so the device can resolve the conflict; the
    // state is unchanged.
    case StoredChange::Outcome::Conflict:
      return teamAnswer(409, {{"ok", false},
                              {"conflit", true},
                              {"erreur", "Conflit de version : cette fiche a été modifiée ailleurs."},
                              {"current", outcome->record},
                              {"revision", state.revision}});
    case StoredChange::Outcome::Stored:
      break;
  }
  // Only a Stored outcome reaches the server's copy; the answer then gives the revision just
  // raised.
  applyStored(state, change, outcome->record, nowMs);
  Json answer = {{"ok", true}, {"revision", state.revision}};
  if (change.type == "upsert") answer["record"] = outcome->record;
  return teamAnswer(200, answer);
}

}  // namespace lexora::team
