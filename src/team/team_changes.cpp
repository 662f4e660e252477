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
  return std::max<std::int64_t>(1, core::storedRecordVersion(row).value_or(1));
}

Status storeFirstAccesses(store::RecordStore& store, const Json& firstAccesses) {
  std::vector<store::RecordStore::SystemRow> rows;
  for (const auto& made : firstAccesses) {
    const std::string id = core::textMember(made, "id");
    if (id.empty()) continue;
    auto stored = store.readOne("comptes", id);
    if (!stored) return stored.failure();
    // Revoked, or already personalised, meanwhile: the store stands.
    if (!*stored || !core::flagMember(**stored, "actif") || !core::flagMember(**stored, "premier_acces")) continue;
    Json account = **stored;
    bool secretsRead = true;
    for (const char* secret : kFirstAccessSecrets) {
      const std::string value = core::textMember(made, secret);
      secretsRead = secretsRead && isHexSecret(value);
      account[secret] = value;
    }
    if (!secretsRead) continue;
    account["premier_acces"] = false;
    rows.push_back({"comptes", id, std::move(account)});
  }
  if (rows.empty()) return Done{};
  return store.writeSystemRows(rows);
}

Status storeInvitationUses(store::RecordStore& store, const Json& uses) {
  if (uses.empty()) return Done{};
  auto stored = store.readValue("meta", kInvitationsKey);
  if (!stored) return stored.failure();
  if (!*stored || !(*stored)->is_array()) return Done{};
  Json invitations = **stored;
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
      invitation["statut"] = core::textMember(use, "statut");
      changed = true;
    }
  }
  if (!changed) return Done{};
  return store.writeValue("meta", kInvitationsKey, invitations);
}

const Json& arrayMember(const Json& object, const char* key) {
  static const Json kEmpty = Json::array();
  const auto found = object.find(key);
  return found != object.end() && found->is_array() ? *found : kEmpty;
}

}  // namespace

Result<team::StoredChange> storeTeamChange(store::RecordStore& store, const team::TeamChange& change) {
  team::StoredChange result;
  const Status written = store.writeTogether([&]() -> Status {
    auto known = store.knowsTeamOperation(change.opUuid);
    if (!known) return known.failure();
    if (*known) {
      result.outcome = team::StoredChange::Outcome::AlreadyStored;
      return Done{};
    }
    if (change.type == "delete") {
      if (auto removed = store.remove(change.table, {change.id}, change.user); !removed) return removed.failure();
      return store.noteTeamOperation(change.opUuid);
    }
    auto stored = store.readOne(change.table, change.id);
    if (!stored) return stored.failure();
    // Checked against the row as stored, in the transaction that writes it.
    if (*stored && change.baseVersion && !change.force &&
        static_cast<std::int64_t>(*change.baseVersion) < storedVersion(**stored)) {
      result = {.outcome = team::StoredChange::Outcome::Conflict, .record = **stored};
      return Done{};
    }
    Json partial = change.record;
    partial["op_uuid"] = change.opUuid;
    // As the principal's own save: only loading the examples makes one.
    partial["est_exemple"] = false;
    auto saved = store.save(change.table, partial, change.user, false);
    if (!saved) return saved.failure();
    result.record = std::move(saved).value();
    return store.noteTeamOperation(change.opUuid);
  });
  if (!written) return written.failure();
  return result;
}

Status storeAccountChanges(store::RecordStore& store, const Json& pulled) {
  return store.writeTogether([&]() -> Status {
    if (auto written = storeFirstAccesses(store, arrayMember(pulled, "premiers_acces")); !written) return written;
    return storeInvitationUses(store, arrayMember(pulled, "invitations"));
  });
}

}  // namespace lexora::team
