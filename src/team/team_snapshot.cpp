/*
 * Gathers the principal's store into the snapshot the team server serves: structure, accounts,
 * stored invitations, tombstones and the row texts of each module's table. Any read that fails
 * stops the gathering and its failure is returned. readTeamSnapshot gives the rows as stored, for
 * comparing with the previous ones; buildTeamSnapshot turns them into one text for a first start.
 */
#include "team/team_snapshot.h"

#include "accounts/accounts.h"
#include "core/profile.h"
#include "core/schema.h"
#include "core/timestamps.h"
#include "store/settings.h"

namespace lexora::team {

using Json = nlohmann::json;

// Anything but an array gives an empty list, and items that are not objects are dropped. An item
// lacking a numeric expire_le_ms gets one from expire_le when that string parses as an ISO
// timestamp; otherwise it is kept without one.
Json invitationsForServer(const Json& stored) {
  Json invitations = Json::array();
  if (!stored.is_array()) return invitations;
  for (const auto& item : stored) {
    if (!item.is_object()) continue;
    Json invitation = item;
    const auto expiry = invitation.find("expire_le");
    if (!invitation.contains("expire_le_ms") || !invitation["expire_le_ms"].is_number()) {
      if (expiry != invitation.end() && expiry->is_string()) {
        if (const auto instant = core::parseIsoTimestamp(expiry->get_ref<const std::string&>())) {
          invitation["expire_le_ms"] = instant->time_since_epoch().count();
        }
      }
    }
    invitations.push_back(std::move(invitation));
  }
  return invitations;
}

Result<team::PrincipalSnapshot> readTeamSnapshot(store::RecordStore& store) {
  auto structure = store::readStructure(store);
  if (!structure) return structure.failure();
  auto accounts = accounts::readAccounts(store);
  if (!accounts) return accounts.failure();
  auto invitations = store.readValue("meta", kInvitationsKey);
  // When no invitations value is stored, value_or gives null, which invitationsForServer turns
  // into an empty list.
  if (!invitations) return invitations.failure();
  auto tombstones = store.readTombstones();
  if (!tombstones) return tombstones.failure();

  const auto& profile = core::appProfile();
  team::PrincipalSnapshot snapshot;
  snapshot.head = {{"app_nom", std::string(profile.nom)},
                   {"app_version", std::string(profile.version)},
                   {"identifiant_paquet", std::string(profile.identifiantPaquet)},
                   {"structure", std::move(structure).value()},
                   {"comptes", std::move(accounts).value()},
                   {"invitations", invitationsForServer(invitations->value_or(Json()))},
                   {"tombstones", Json::array()}};
  for (const auto& tombstone : *tombstones) snapshot.head["tombstones"].push_back(tombstone.toJson());
  // One entry per module table, in the order core::modules() lists them.
  for (const auto& module : core::modules()) {
    auto rows = store.readRowTexts(module.table, false);
    if (!rows) return rows.failure();
    snapshot.tables.emplace_back(std::string(module.table), std::move(rows).value());
  }
  return snapshot;
}

Result<std::string> buildTeamSnapshot(store::RecordStore& store) {
  auto snapshot = readTeamSnapshot(store);
  if (!snapshot) return snapshot.failure();
  return team::principalSnapshotText(*snapshot);
}

}  // namespace lexora::team
