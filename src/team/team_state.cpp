/*
 * Holds the local-network server's view of the team: the principal's last snapshot of accounts,
 * invitations and tables, the changes applied to those tables since, and the collaborators'
 * sessions. `applySnapshot` replaces what the principal sent. First, it works out the first
 * accesses and invitation status changes made here by comparing `comptes` and `invitations`
 * against the principal's copies in `principalComptes` and `principalInvitations`. It then sets
 * those changes again on the new data where the new data allows, and `pullAccountChanges` later
 * hands the same differences over and brings the copies into line. Table rows are found through
 * the positions of `TableRowTexts`, rebuilt when they no longer match the rows. Changed rows are
 * kept per revision in a bounded deque so devices can be sent only what changed. Sessions are
 * checked, added under a per-account cap and a total cap, and revoked by token.
 */
#include "team/team_state.h"

#include "core/json_members.h"
#include "core/text.h"
#include "security/hashing.h"

#include <algorithm>

namespace lexora::team {

namespace {

// Longer texts in a saved session are not ours: the file was damaged.
constexpr std::size_t kMaxSessionTextBytes = 1024;

// A missing member reads as an empty text. A non-string, or a text over kMaxSessionTextBytes,
// gives nullopt, which makes sessionFromJson reject the whole session.
std::optional<std::string> boundedText(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) return std::string();
  if (!found->is_string()) return std::nullopt;
  const auto& text = found->get_ref<const std::string&>();
  if (text.size() > kMaxSessionTextBytes) return std::nullopt;
  return text;
}

// A missing or non-integer member reads as 0. For `expire_le_ms`, that leaves a session already
// past its expiry at any positive time.
std::int64_t integerMember(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) return 0;
  return found->get<std::int64_t>();
}

// A linear scan where the first account with that id wins. The pointer is into `comptes` and lasts
// only until that array is changed or swapped.
const Json* findAccountById(const Json& comptes, std::string_view id) {
  for (const auto& account : comptes) {
    if (core::textMember(account, "id") == id) return &account;
  }
  return nullptr;
}

// Revokes the sessions whose account is gone or no longer active.
void revokeOrphanSessions(TeamState& state) {
  for (auto& session : state.sessions) {
    const Json* account = findAccountById(state.comptes, session.accountId);
    if (account == nullptr || !core::flagMember(*account, "actif")) session.revoked = true;
  }
}

// Entries that are not objects are skipped, and the first match wins.
Json* findById(Json& list, const char* key, std::string_view value) {
  for (auto& entry : list) {
    if (entry.is_object() && core::textMember(entry, key) == value) return &entry;
  }
  return nullptr;
}

// The first accesses made here: accounts the principal sent awaiting theirs
// that no longer are, with the secrets chosen.
Json firstAccessesMade(TeamState& state) {
  Json made = Json::array();
  for (const auto& account : state.comptes) {
    // An account still flagged `premier_acces` here has not made its first access on this server.
    if (!account.is_object() || core::flagMember(account, "premier_acces")) continue;
    const std::string id = core::textMember(account, "id");
    const Json* sent = findById(state.principalComptes, "id", id);
    // The account counts only if the principal's copy still awaits its first access. Once
    // pullAccountChanges has copied the account into `principalComptes`, it is no longer reported.
    if (id.empty() || sent == nullptr || !core::flagMember(*sent, "premier_acces")) continue;
    Json entry = {{"id", id}};
    // Each secret in kFirstAccessSecrets is copied from the local account, so every entry carries
    // all of them.
    for (const char* secret : kFirstAccessSecrets) entry[secret] = core::textMember(account, secret);
    made.push_back(std::move(entry));
  }
  return made;
}

// The invitations whose status moved here, with the status it replaced.
Json invitationUsesMade(TeamState& state) {
  Json made = Json::array();
  for (const auto& invitation : state.invitations) {
    if (!invitation.is_object()) continue;
    const std::string code = core::textMember(invitation, "code");
    const Json* sent = findById(state.principalInvitations, "code", code);
    // Invitations the principal's copy does not hold are not reported.
    if (code.empty() || sent == nullptr) continue;
    const std::string before = core::textMember(*sent, "statut");
    const std::string now = core::textMember(invitation, "statut");
    // If the principal sent status A and the invitation now reads B here, the entry is {code,
    // statut B, statut_precedent A}.
    if (before != now) made.push_back({{"code", code}, {"statut", now}, {"statut_precedent", before}});
  }
  return made;
}

// Sets again, on the principal's new copy, the first accesses and invitation
// uses made here and not yet pulled, where that copy still allows them.
void keepUnpulled(TeamState& state, const Json& firstAccesses, const Json& invitationUses) {
  // `principalComptes` is left as the principal sent it, so an account set again here still
  // differs from it and stays to pull.
  for (const auto& made : firstAccesses) {
    Json* account = findById(state.comptes, "id", core::textMember(made, "id"));
    // If the principal has deactivated the account, removed it, or already recorded its first
    // access, its new copy stands and the local first access is dropped.
    if (account == nullptr || !core::flagMember(*account, "actif") || !core::flagMember(*account, "premier_acces")) {
      continue;
    }
    for (const char* secret : kFirstAccessSecrets) (*account)[secret] = made.at(secret);
    (*account)["premier_acces"] = false;
  }
  for (const auto& made : invitationUses) {
    Json* invitation = findById(state.invitations, "code", core::textMember(made, "code"));
    // The local status is put back only over the exact status it replaced. If the principal moved
    // the invitation to any other status meanwhile, the principal's status wins.
    if (invitation == nullptr ||
        core::textMember(*invitation, "statut") != core::textMember(made, "statut_precedent")) {
      continue;
    }
    (*invitation)["statut"] = made.at("statut");
  }
}

}  // namespace

// The keys are the ones sessionFromJson reads back, so a saved session comes back with the same
// fields.
Json sessionJson(const TeamSession& session) {
  return {{"token", session.token},
          {"compte_id", session.accountId},
          {"identifiant", session.identifiant},
          {"nom_complet", session.fullName},
          {"role", session.role},
          {"device_label", session.deviceLabel},
          {"cree_le_ms", session.createdAtMs},
          {"derniere_activite_ms", session.lastActivityMs},
          {"expire_le_ms", session.expiresAtMs},
          {"revoquee", session.revoked}};
}

std::optional<TeamSession> sessionFromJson(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  TeamSession session;
  // Each of the six texts goes through the same bounded check, and the first that fails rejects
  // the session.
  const std::pair<const char*, std::string*> texts[] = {
      {"token", &session.token},           {"compte_id", &session.accountId},
      {"identifiant", &session.identifiant}, {"nom_complet", &session.fullName},
      {"role", &session.role},             {"device_label", &session.deviceLabel}};
  for (const auto& [key, target] : texts) {
    auto text = boundedText(value, key);
    if (!text) return std::nullopt;
    *target = std::move(*text);
  }
  session.createdAtMs = integerMember(value, "cree_le_ms");
  session.lastActivityMs = integerMember(value, "derniere_activite_ms");
  session.expiresAtMs = integerMember(value, "expire_le_ms");
  // Missing times read as 0 through integerMember.
  session.revoked = core::flagMember(value, "revoquee");
  return session;
}

bool isActiveSession(const TeamSession& session, std::int64_t nowMs) {
  // Example: with `lastActivityMs` at 1000, the session is still active at `nowMs` 301000 (a gap
  // of 300000, equal to kSessionIdleMs) and inactive at 301001. The expiry must lie strictly after
  // `nowMs`.
  return !session.revoked && session.expiresAtMs > nowMs && nowMs - session.lastActivityMs <= kSessionIdleMs;
}

Json activeSessionsJson(const TeamState& state, std::int64_t nowMs) {
  Json sessions = Json::array();
  for (const auto& session : state.sessions) {
    // Sessions keep their order in `state.sessions`.
    if (isActiveSession(session, nowMs)) sessions.push_back(sessionJson(session));
  }
  return sessions;
}

Json serverStatusJson(const TeamState& state, bool running, std::int64_t nowMs) {
  return {{"actif", running},
          {"ip", state.ip},
          {"port", state.port},
          {"url_base", running ? "http://" + state.ip + ":" + std::to_string(state.port) : std::string()},
          {"sessions", activeSessionsJson(state, nowMs)},
          {"revision", state.revision}};
}

namespace {

// The texts of a table, made again from its rows when they do not match them
// (tables set without their texts).
TableTexts& textsOf(Json& rows, TableRowTexts& texts, const std::string& table) {
  // `texts[table]` creates an empty entry for a table not yet seen. Only the row count is
  // compared, so rows whose positions drifted are caught by rowPosition's id check instead.
  TableTexts& tableTexts = texts[table];
  if (tableTexts.rows.size() != rows.size()) tableTexts = tableTextsOf(rows);
  return tableTexts;
}

std::optional<std::size_t> rowPosition(const Json& rows, TableTexts& texts, const std::string& id) {
  // A position that no longer names its row (rows changed beside their
  // texts) has the index made again once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto found = texts.positions.find(id);
    // An id absent from the index is taken as absent, without rebuilding.
    if (found == texts.positions.end()) return std::nullopt;
    if (found->second < rows.size() && core::textMember(rows[found->second], "id") == id) return found->second;
    // The index is rebuilt from the rows and the lookup tried once more. A second mismatch gives
    // nullopt.
    indexRows(rows, texts);
  }
  return std::nullopt;
}

}  // namespace

Json* findRow(TeamState& state, const std::string& table, const std::string& id) {
  const auto rows = state.tables.find(table);
  // A missing table, or one that is not an array, has no rows.
  if (rows == state.tables.end() || !rows->is_array()) return nullptr;
  const auto position = rowPosition(*rows, textsOf(*rows, state.tableRowTexts, table), id);
  // The pointer is into `state.tables` and lasts only until that table's rows change.
  return position ? &(*rows)[*position] : nullptr;
}

RowText findRowText(TeamState& state, const std::string& table, const std::string& id) {
  const auto rows = state.tables.find(table);
  if (rows == state.tables.end() || !rows->is_array()) return nullptr;
  TableTexts& texts = textsOf(*rows, state.tableRowTexts, table);
  const auto position = rowPosition(*rows, texts, id);
  // Hands back the row's text handle held in the table's texts.
  return position ? texts.rows[*position] : nullptr;
}

void noteChangedRow(TeamState& state, const std::string& table, const std::string& id) {
  // Rows without an id are not remembered.
  if (id.empty()) return;
  state.changedRows.push_back({.revision = state.revision, .table = table, .id = id});
  while (state.changedRows.size() > kChangedRowsKept) {
    // Dropping the oldest entry raises `changesKnownFrom` to its revision. Example: dropping an
    // entry of revision 40 makes the list complete only after 40, so a device holding an earlier
    // revision is sent everything.
    state.changesKnownFrom = std::max(state.changesKnownFrom, state.changedRows.front().revision);
    state.changedRows.pop_front();
  }
}

void forgetChangedRows(TeamState& state) {
  state.changedRows.clear();
  // Only a device holding the current revision or a later one can be sent just the changes.
  state.changesKnownFrom = state.revision;
}

std::vector<std::pair<std::string, std::string>> changedRowsBetween(const TableRowTexts& before,
                                                                    TableRowTexts& after) {
  std::vector<std::pair<std::string, std::string>> changed;
  // Stands for a table absent from `before`, so that every row of that table counts as added.
  static const TableTexts kNone;
  for (auto& [table, texts] : after) {
    const auto previous = before.find(table);
    const TableTexts& old = previous == before.end() ? kNone : previous->second;
    // Positions hold one entry per id, so for repeated ids only the indexed row is compared.
    for (const auto& [id, position] : texts.positions) {
      // A row without a text id (hand-edited) cannot be named to a device.
      if (id.empty()) continue;
      const auto was = old.positions.find(id);
      const RowText* held = was == old.positions.end() ? nullptr : &old.rows[was->second];
      // The same text read again is the same pointer: no compare.
      if (held == nullptr || (*held != texts.rows[position] && **held != *texts.rows[position])) {
        changed.emplace_back(table, id);
      } else {
        // Taking `before`'s handle makes the next compare of this row a pointer compare, and lets
        // what was built from that text be reused.
        texts.rows[position] = *held;
      }
    }
  }
  // The second pass finds removals: ids that `before` holds and `after` lacks, in a table of
  // `after` or in a table it no longer has.
  for (const auto& [table, texts] : before) {
    const auto next = after.find(table);
    for (const auto& [id, position] : texts.positions) {
      if (id.empty()) continue;
      if (next == after.end() || !next->second.positions.contains(id)) changed.emplace_back(table, id);
    }
  }
  return changed;
}

void shareEqualTexts(const TableRowTexts& from, TableRowTexts& into,
                     const std::vector<std::pair<std::string, std::string>>& rows) {
  for (const auto& [table, id] : rows) {
    const auto source = from.find(table);
    const auto target = into.find(table);
    // Rows whose table or id is missing on either side are left as they are.
    if (source == from.end() || target == into.end()) continue;
    const auto had = source->second.positions.find(id);
    const auto has = target->second.positions.find(id);
    if (had == source->second.positions.end() || has == target->second.positions.end()) continue;
    const RowText& text = source->second.rows[had->second];
    RowText& given = target->second.rows[has->second];
    // Only texts equal by content share the handle. A differing text keeps its own.
    if (*text == *given) given = text;
  }
}

void applyChange(Json& tables, TableRowTexts& texts, const Json& mutation) {
  const std::string table = core::textMember(mutation, "table");
  // `tables[table]` creates the table when absent, and a member that is not an array is replaced
  // by an empty one.
  Json& rows = tables[table];
  if (!rows.is_array()) rows = Json::array();
  TableTexts& tableTexts = textsOf(rows, texts, table);
  if (core::textMember(mutation, "type") == "delete") {
    const std::string id = core::textMember(mutation, "id");
    // Deleting an id the table does not hold changes nothing.
    if (!rowPosition(rows, tableTexts, id)) return;
    // Rare (a manager's deletion): every row of that id goes, and the
    // positions after it move.
    std::size_t kept = 0;
    // Compacts in place, keeping order, with rows and texts moved in step. Example: ids [a, b, a,
    // c] with a deleted become [b, c], then indexRows sets b to 0 and c to 1.
    for (std::size_t index = 0; index < rows.size(); ++index) {
      if (core::textMember(rows[index], "id") == id) continue;
      if (kept != index) {
        rows[kept] = std::move(rows[index]);
        tableTexts.rows[kept] = std::move(tableTexts.rows[index]);
      }
      ++kept;
    }
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(kept), rows.end());
    tableTexts.rows.resize(kept);
    indexRows(rows, tableTexts);
    return;
  }
  // `at` throws when an upsert carries no `record`.
  const Json& record = mutation.at("record");
  const std::string id = core::textMember(record, "id");
  // The stored text is the record's compact JSON, made from the record itself.
  auto text = std::make_shared<const std::string>(compactJson(record));
  // An existing id has its first indexed row and that row's text replaced in place. Otherwise the
  // row is appended, and its position is the new last index.
  if (const auto position = rowPosition(rows, tableTexts, id)) {
    rows[*position] = record;
    tableTexts.rows[*position] = std::move(text);
  } else {
    rows.push_back(record);
    tableTexts.rows.push_back(std::move(text));
    tableTexts.positions.emplace(id, rows.size() - 1);
  }
}

void applySnapshot(TeamState& state, Json&& snapshot) {
  TableRowTexts rowTexts;
  if (snapshot.is_object()) {
    // Here the texts are built from the snapshot while the caller holds whatever lock it holds. A
    // snapshot without an object `tables` gets empty texts.
    if (const auto found = snapshot.find("tables"); found != snapshot.end()) rowTexts = rowTextsOf(*found);
  }
  applySnapshot(state, std::move(snapshot), std::move(rowTexts));
}

void applySnapshot(TeamState& state, Json&& snapshot, TableRowTexts&& rowTexts) {
  if (!snapshot.is_object()) return;
  // No changed rows are given, and forgetChangedRows follows, so every device is sent everything
  // at its next snapshot.
  applySnapshot(state, std::move(snapshot), std::move(rowTexts), {});
  forgetChangedRows(state);
}

void applySnapshot(TeamState& state, Json&& snapshot, TableRowTexts&& rowTexts,
                   const std::vector<std::pair<std::string, std::string>>& changed) {
  if (!snapshot.is_object()) return;
  const std::pair<const char*, std::string*> texts[] = {{"app_nom", &state.appNom},
                                                        {"app_version", &state.appVersion},
                                                        {"identifiant_paquet", &state.identifiantPaquet}};
  for (const auto& [key, target] : texts) {
    const auto found = snapshot.find(key);
    // Members that are missing or not strings keep the current values.
    if (found != snapshot.end() && found->is_string()) *target = found->get<std::string>();
  }
  if (const auto found = snapshot.find("structure"); found != snapshot.end() && found->is_object()) {
    // Swapped, not copied, so `snapshot` is left holding the structure it replaced.
    state.structure.swap(*found);
  }
  // The principal's accounts and invitations always stand: a revocation
  // made there is never undone by what was made here meanwhile.
  const Json firstAccesses = firstAccessesMade(state);
  const Json invitationUses = invitationUsesMade(state);
  if (const auto found = snapshot.find("comptes"); found != snapshot.end() && found->is_array()) {
    state.comptes.swap(*found);
    // The principal's copy is taken before keepUnpulled sets local changes again, so those changes
    // still differ from it and stay to pull.
    state.principalComptes = state.comptes;
  }
  if (const auto found = snapshot.find("invitations"); found != snapshot.end() && found->is_array()) {
    state.invitations.swap(*found);
    state.principalInvitations = state.invitations;
  }
  keepUnpulled(state, firstAccesses, invitationUses);
  // Runs after keepUnpulled, on the accounts as they now stand.
  revokeOrphanSessions(state);
  if (const auto found = snapshot.find("tables"); found != snapshot.end() && found->is_object()) {
    state.tables.swap(*found);
    // Tables and their texts are swapped together, only when `tables` is an object. Otherwise the
    // current tables keep their texts.
    state.tableRowTexts.swap(rowTexts);
  }
  if (const auto found = snapshot.find("tombstones"); found != snapshot.end() && found->is_array()) {
    state.tombstones.swap(*found);
  }
  // The previous snapshot's revision bounds the changes recorded since that snapshot.
  const std::uint64_t previous = state.snapshotRevision;
  ++state.revision;
  state.snapshotRevision = state.revision;
  // The changed rows the caller listed are recorded at the new revision.
  for (const auto& [table, id] : changed) noteChangedRow(state, table, id);
  // A change the devices saw since the last snapshot may have been written
  // over on the principal meanwhile while its row reads as in the previous
  // snapshot: each is named again.
  std::vector<std::pair<std::string, std::string>> again;
  // The deque is read newest first, back to the previous snapshot. Entries at the new revision
  // were just noted and are skipped by the test below. Example: with the previous snapshot at 10,
  // changes at 11 and 12, and this snapshot making 13, the rows of 11 and 12 are noted again at
  // 13.
  for (auto it = state.changedRows.rbegin(); it != state.changedRows.rend() && it->revision > previous; ++it) {
    if (it->revision < state.revision) again.emplace_back(it->table, it->id);
  }
  // These are collected before being noted, because noteChangedRow appends to the deque, and may
  // drop from it, while it is being walked.
  for (const auto& [table, id] : again) noteChangedRow(state, table, id);
}

Result<SessionGrant> validateSession(TeamState& state, std::string_view token, std::int64_t nowMs) {
  const auto refuse = [](std::string message) { return Error{std::move(message), ErrorKind::Unauthorized}; };
  if (token.empty()) return refuse("Jeton de session manquant.");
  // Compares the token with each session's through security::sameSecret, and stops at the first
  // match.
  const auto found = std::find_if(state.sessions.begin(), state.sessions.end(), [&](const TeamSession& session) {
    return security::sameSecret(token, session.token);
  });
  if (found == state.sessions.end()) return refuse("Session inconnue ou expirée.");
  TeamSession& session = *found;
  if (session.revoked) return refuse("Session révoquée par le Propriétaire.");
  // Past its 24 hours, the session is marked revoked so that later requests fail at the check
  // above.
  if (session.expiresAtMs < nowMs) {
    session.revoked = true;
    return refuse("Session expirée (durée maximale de 24 heures atteinte).");
  }
  // A last activity later than `nowMs` counts as no idle time, through the floor of 0.
  if (std::max<std::int64_t>(0, nowMs - session.lastActivityMs) > kSessionIdleMs) {
    session.revoked = true;
    return refuse("Session expirée après 5 minutes d'inactivité.");
  }
  const Json* account = findAccountById(state.comptes, session.accountId);
  // A missing account is refused without marking the session revoked.
  if (account == nullptr) return refuse("Compte collaborateur introuvable.");
  if (!core::flagMember(*account, "actif")) {
    session.revoked = true;
    return refuse("Ce compte a été révoqué par le Propriétaire.");
  }
  // Only a request that passes every check refreshes the activity time.
  session.lastActivityMs = nowMs;
  // The account is copied into the grant. The session pointer is into `state.sessions` and lasts
  // only until addSession grows or erases that vector.
  return SessionGrant{&session, *account};
}

void addSession(TeamState& state, TeamSession session, std::int64_t nowMs) {
  auto& sessions = state.sessions;
  std::vector<TeamSession*> inUse;
  for (auto& held : sessions) {
    if (held.accountId == session.accountId && isActiveSession(held, nowMs)) inUse.push_back(&held);
  }
  std::sort(inUse.begin(), inUse.end(),
            [](const TeamSession* a, const TeamSession* b) { return a->createdAtMs < b->createdAtMs; });
  // Example: with 10 active sessions for the account, sessions at indices 0 to 2 of the sorted
  // list are revoked, leaving 7, and the new one makes 8.
  for (std::size_t i = 0; i + kSessionsPerAccount <= inUse.size(); ++i) inUse[i]->revoked = true;
  // The sweep runs only while at least kSessionsKept sessions are held. It erases unusable
  // sessions from the front, oldest added first, and stops once the count drops below. Active
  // sessions are never erased, so the count can stay higher.
  for (auto it = sessions.begin(); sessions.size() >= kSessionsKept && it != sessions.end();) {
    it = isActiveSession(*it, nowMs) ? std::next(it) : sessions.erase(it);
  }
  sessions.push_back(std::move(session));
}

bool revokeSessions(TeamState& state, std::string_view token) {
  bool matched = false;
  // Every session is checked, so all sessions carrying the token are revoked.
  for (auto& session : state.sessions) {
    if (security::sameSecret(token, session.token)) {
      session.revoked = true;
      matched = true;
    }
  }
  return matched;
}

Json pullAccountChanges(TeamState& state, std::int64_t nowMs) {
  // The differences are worked out exactly as applySnapshot does. Each reported id and code was
  // found in both lists.
  Json firstAccesses = firstAccessesMade(state);
  Json invitationUses = invitationUsesMade(state);
  for (const auto& made : firstAccesses) {
    const std::string id = core::textMember(made, "id");
    *findById(state.principalComptes, "id", id) = *findById(state.comptes, "id", id);
  }
  for (const auto& made : invitationUses) {
    (*findById(state.principalInvitations, "code", core::textMember(made, "code")))["statut"] = made.at("statut");
  }
  state.accountsChanged = false;
  state.invitationsChanged = false;
  return {{"premiers_acces", std::move(firstAccesses)},
          {"invitations", std::move(invitationUses)},
          {"sessions", activeSessionsJson(state, nowMs)},
          {"revision", state.revision}};
}

}  // namespace lexora::team
