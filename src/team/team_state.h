#pragma once

#include "core/result.h"
#include "team/shared_snapshot.h"
#include "team/table_texts.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lexora::team {

using Json = nlohmann::json;

inline constexpr std::int64_t kSessionLifetimeMs = 86'400'000;
inline constexpr std::int64_t kSessionIdleMs = 300'000;
// Sessions kept; past this, the oldest that can no longer be used are let go
// so that repeated sign-ins never grow the state without end.
inline constexpr std::size_t kSessionsKept = 1000;
// Sessions in use per account: a device more revokes the account's oldest.
inline constexpr std::size_t kSessionsPerAccount = 8;

// Changed rows remembered for snapshots of only what changed since a
// device's revision; past this, the oldest go, and a device holding an
// older revision is sent everything.
inline constexpr std::size_t kChangedRowsKept = 20000;

// The secrets a first access sets on its account.
inline constexpr const char* kFirstAccessSecrets[] = {"sel_hex", "pin_hash_hex", "mot_de_passe_hash_hex"};

// A row of the tables that a revision wrote, added or removed.
struct ChangedRow {
  std::uint64_t revision = 0;
  std::string table;
  std::string id;
};

// A collaborator's sign-in on this server; never deleted while the server
// lives, only marked revoked.
struct TeamSession {
  std::string token;  // 64 lower-case hex digits
  std::string accountId;
  std::string identifiant;
  std::string fullName;
  std::string role;
  std::string deviceLabel;
  std::int64_t createdAtMs = 0;
  std::int64_t lastActivityMs = 0;
  std::int64_t expiresAtMs = 0;
  bool revoked = false;
};

Json sessionJson(const TeamSession& session);
// A session read back from the state file, by type; nullopt for anything
// that is not a session object of bounded texts.
std::optional<TeamSession> sessionFromJson(const Json& value);

// Not revoked, not past its 24 hours, used within the last 5 minutes.
bool isActiveSession(const TeamSession& session, std::int64_t nowMs);

// What the local-network server knows: the principal's last snapshot with the
// changes stored since, the sessions, and the first accesses and invitation
// uses the principal has to pull.
struct TeamState {
  std::string appNom = "TALMOR";
  std::string appVersion = "1.2.0";
  std::string identifiantPaquet = "com.talmor.app";
  Json comptes = Json::array();
  Json invitations = Json::array();
  Json tombstones = Json::array();
  std::vector<TeamSession> sessions;
  // The accounts and invitations as the principal last sent them or was
  // told since: what differs in `comptes` and `invitations` is still to pull.
  Json principalComptes = Json::array();
  Json principalInvitations = Json::array();
  std::string ip = "127.0.0.1";
  Json structure = Json::object();
  Json tables = Json::object();
  TableRowTexts tableRowTexts;  // the texts of `tables`, row for row
  std::uint64_t revision = 0;
  std::uint16_t port = 47820;
  bool accountsChanged = false;
  bool invitationsChanged = false;
  // What every device's snapshot shares (structure, tables, tombstones) as
  // JSON members, made once per revision outside the lock and handed to each
  // answer without a copy: each change moves the revision.
  std::shared_ptr<const SharedSnapshot> sharedSnapshot;
  std::uint64_t sharedSnapshotRevision = 0;
  // This run of the server: a revision names the same tables only within it.
  std::string instance;
  // The rows each revision changed, oldest first, complete after
  // `changesKnownFrom`: a device holding a revision from there on can be sent
  // only the rows changed since.
  std::deque<ChangedRow> changedRows;
  std::uint64_t changesKnownFrom = 0;
  // The revision the last snapshot from the principal made.
  std::uint64_t snapshotRevision = 0;
};

// One per process: the running flag and the state behind its lock.
struct TeamRuntime {
  std::atomic<bool> running{false};
  std::mutex mutex;
  TeamState state;
};

// The active sessions, whole objects.
Json activeSessionsJson(const TeamState& state, std::int64_t nowMs);

// {actif, ip, port, url_base, sessions, revision}.
Json serverStatusJson(const TeamState& state, bool running, std::int64_t nowMs);

// Replaces what the principal sent. A first access not yet pulled is kept on
// its account while the principal's copy still has it active and awaiting
// its first access, and an invitation's new status while the principal's
// status is the one it replaced; revokes the sessions of accounts gone or
// inactive. What it
// takes is swapped out of `snapshot`, which is left holding the values it
// replaced: a caller under the state lock frees them after releasing it,
// and a base of thousands of records is neither copied nor freed under it.
void applySnapshot(TeamState& state, Json&& snapshot);
// The same with the texts of the snapshot's tables, made by the caller
// (rowTextsOf) before taking the state lock; the texts replaced are swapped
// out into `rowTexts` in the same way.
void applySnapshot(TeamState& state, Json&& snapshot, TableRowTexts&& rowTexts);
// The same, told which rows of the tables differ from the principal's
// previous snapshot (`changed`, a table and an id each), so that devices are
// still sent only what changed; without it, every device is sent everything
// at its next snapshot.
void applySnapshot(TeamState& state, Json&& snapshot, TableRowTexts&& rowTexts,
                   const std::vector<std::pair<std::string, std::string>>& changed);

// Remembers a row the current revision changed.
void noteChangedRow(TeamState& state, const std::string& table, const std::string& id);
// Everything may have changed at the current revision: no device is sent
// only what changed since an earlier one.
void forgetChangedRows(TeamState& state);

// The rows of each table that differ between two sets of texts (written,
// added or removed), as {table, id}. The rows of `after` that did not change
// take over the texts of `before`, so that what was made of those texts
// (compressed runs of a snapshot) is made again only for the rows changed.
std::vector<std::pair<std::string, std::string>> changedRowsBetween(const TableRowTexts& before,
                                                                    TableRowTexts& after);

// The listed rows of `into` whose text equals their text in `from` take
// over `from`'s, as changedRowsBetween does for the rows that did not change.
void shareEqualTexts(const TableRowTexts& from, TableRowTexts& into,
                     const std::vector<std::pair<std::string, std::string>>& rows);

// Applies one accepted change (upsert or delete) to the tables and their
// texts; an upsert finds its row by the texts' positions.
void applyChange(Json& tables, TableRowTexts& texts, const Json& mutation);

// The first row of `table` whose id is `id`, found by the texts' positions;
// nullptr when there is none.
Json* findRow(TeamState& state, const std::string& table, const std::string& id);
// The text of that row, or nullptr.
RowText findRowText(TeamState& state, const std::string& table, const std::string& id);

// The session of a bearer token checked at `nowMs`, with a copy of its
// account; the failure (401) carries the message to answer. Marks a session
// past its limits revoked; counts the request as activity.
struct SessionGrant {
  TeamSession* session;
  Json account;
};
Result<SessionGrant> validateSession(TeamState& state, std::string_view token, std::int64_t nowMs);

// Adds a new session: first revokes the account's oldest sessions in use
// past kSessionsPerAccount, then lets go of the oldest unusable ones
// (revoked, past 24 hours or idle) while kSessionsKept are held.
void addSession(TeamState& state, TeamSession session, std::int64_t nowMs);

// Marks revoked every session of that token; true when one matched.
bool revokeSessions(TeamState& state, std::string_view token);

// What the principal has to write, each for its own account or invitation:
// {premiers_acces: [{id, sel_hex, pin_hash_hex, mot_de_passe_hash_hex}],
//  invitations: [{code, statut, statut_precedent}], sessions, revision}.
// What it hands over is no longer to pull; clears both change flags.
Json pullAccountChanges(TeamState& state, std::int64_t nowMs);

}  // namespace lexora::team
