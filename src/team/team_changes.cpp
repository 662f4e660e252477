/*
 * Writes into the principal's store what the team server passed on, each call in one store.write
 * transaction. storeTeamChange checks the op_uuid, then deletes or saves the row after a version
 * check, and notes the op_uuid only after the row's write succeeded. storeAccountChanges applies
 * first accesses, then invitation status changes, each checked again against the row as stored.
 */
#include "team/team_changes.h"

#include "core/json_members.h"
#include "core/record_checks.h"
#include "team/team_snapshot.h"
#include "team/team_state.h"

#include <algorithm>
#include <string>
#include <vector>

namespace lexora::team {

using Json = nlohmann::json;

namespace {

// The secrets a first access sets: hex digests, of which none is longer.
constexpr std::size_t kMaxSecretHexDigits = 128;

bool isHexSecret(const std::string& text) {
  return !text.empty() && text.size() <= kMaxSecretHexDigits &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// The stored row's version, 1 for a row that names none.
std::int64_t storedVersion(const Json& row) {
  // A stored version of 0 or below, or none, counts as 1, so a base version of 0 conflicts with
  // any stored row.
  return std::max<std::int64_t>(1, core::storedRecordVersion(row).value_or(1));
}

// Applied in the caller's write, against the accounts as stored there.
void storeFirstAccesses(store::StoreSession& session, const Json& firstAccesses) {
  store::WriteBatch batch;
  for (const auto& made : firstAccesses) {
    const std::string id = core::textMember(made, "id");
    if (id.empty()) continue;
    const auto stored = session.readOne("comptes", id);
    // Revoked, or already personalised, meanwhile: the store stands.
    if (!stored || !core::flagMember(*stored, "actif") || !core::flagMember(*stored, "premier_acces")) continue;
    Json account = *stored;
    // The account is a copy: if any secret is empty, longer than 128 characters or not hex, the
    // copy is dropped and the stored account keeps its first access.
    bool secretsRead = true;
    for (const char* secret : kFirstAccessSecrets) {
      const std::string value = core::textMember(made, secret);
      secretsRead = secretsRead && isHexSecret(value);
      account[secret] = value;
    }
    if (!secretsRead) continue;
    account["premier_acces"] = false;
    batch.put("comptes", id, account);
  }
  session.apply(batch);
}

void storeInvitationUses(store::StoreSession& session, const Json& uses) {
  if (uses.empty()) return;
  const auto stored = session.readValue("meta", kInvitationsKey);
  if (!stored || !stored->is_array()) return;
  Json invitations = *stored;
  bool changed = false;
  for (const auto& use : uses) {
    const std::string code = core::textMember(use, "code");
    for (auto& invitation : invitations) {
      // Only over the status the server saw: an invitation the owner
      // cancelled meanwhile stays cancelled.
      if (!invitation.is_object() || code.empty() || core::textMember(invitation, "code") != code ||
          core::textMember(invitation, "statut") != core::textMember(use, "statut_precedent")) {
        continue;
      }
      // Each invitation with that code and that previous status takes the new status.
      invitation["statut"] = core::textMember(use, "statut");
      changed = true;
    }
  }
  if (!changed) return;
  store::WriteBatch batch;
  batch.put("meta", kInvitationsKey, {{"cle", kInvitationsKey}, {"valeur", invitations}});
  session.apply(batch);
}

const Json& arrayMember(const Json& object, const char* key) {
  static const Json kEmpty = Json::array();
  const auto found = object.find(key);
  // A missing member, or one that is not an array, reads as the static empty array, so the loops
  // see nothing.
  return found != object.end() && found->is_array() ? *found : kEmpty;
}

}  // namespace

Result<team::StoredChange> storeTeamChange(store::RecordStore& store, const team::TeamChange& change) {
  team::StoredChange result;
  const Status written = store.write([&](store::StoreSession& session) -> Status {
    if (session.knowsTeamOperation(change.opUuid)) {
      result.outcome = team::StoredChange::Outcome::AlreadyStored;
      return Done{};
    }
    // Applied only once the delete or save has succeeded: a failed write leaves the op_uuid
    // unknown, so the device may send it again.
    store::WriteBatch noted;
    noted.noteTeamOperation(change.opUuid);
    if (change.type == "delete") {
      // Deletes carry no version check; their result keeps a null record.
      if (auto removed = store::removeRecords(session, change.table, {change.id}, change.user); !removed) {
        return removed.failure();
      }
      session.apply(noted);
      return Done{};
    }
    const auto stored = session.readOne(change.table, change.id);
    // Checked against the row as stored, in the transaction that writes it.
    if (stored && change.baseVersion && !change.force &&
        static_cast<std::int64_t>(*change.baseVersion) < storedVersion(*stored)) {
      // Base 3 against stored version 4 answers Conflict with the stored row. Nothing is written
      // and the op_uuid stays unnoted, so a forced resend under it is stored.
      result = {.outcome = team::StoredChange::Outcome::Conflict, .record = *stored};
      return Done{};
    }
    Json partial = change.record;
    partial["op_uuid"] = change.opUuid;
    // As the principal's own save: only loading the examples makes one.
    partial["est_exemple"] = false;
    auto saved = store::saveRecord(session, change.table, partial, change.user, false);
    if (!saved) return saved.failure();
    result.record = std::move(saved).value();
    session.apply(noted);
    return Done{};
  });
  if (!written) return written.failure();
  return result;
}

Status storeAccountChanges(store::RecordStore& store, const Json& pulled) {
  return store.write([&](store::StoreSession& session) -> Status {
    // First accesses come before invitation uses, both in this one transaction.
    storeFirstAccesses(session, arrayMember(pulled, "premiers_acces"));
    storeInvitationUses(session, arrayMember(pulled, "invitations"));
    return Done{};
  });
}

}  // namespace lexora::team
