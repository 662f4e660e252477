/*
 * Keeps the team invitations in the meta row named by kInvitationsKey. readInvitations loads the
 * list, and invitationsRow builds the row that replaces it whole. renewInvitation adds a fresh
 * invitation for an active collaborator, and verifyInvitationCode marks a valid code as consumed.
 * Both updates read the full list, change it in memory and write all of it back with
 * writeSystemRows.
 */
#include "accounts/team_invitations.h"

#include "accounts/accounts.h"
#include "accounts/collaborators.h"
#include "core/json_members.h"
#include "core/text.h"

#include <algorithm>

namespace lexora::accounts {

Result<std::vector<Invitation>> readInvitations(store::RecordStore& store) {
  auto stored = store.readValue("meta", kInvitationsKey);
  if (!stored) return stored.failure();
  // A missing stored value reads as an empty list, not as a failure.
  if (!*stored) return std::vector<Invitation>();
  return invitationsFromJson(**stored);
}

store::RecordStore::SystemRow invitationsRow(const std::vector<Invitation>& invitations) {
  const std::string key(kInvitationsKey);
  // The row is keyed by the meta key, with "cle" repeating that key and "valeur" holding the whole
  // list as JSON.
  return {"meta", key, {{"cle", key}, {"valeur", invitationsToJson(invitations)}}};
}

Result<IssuedInvitation> renewInvitation(store::RecordStore& store, std::string_view accountId,
                                         std::string_view baseAddress, core::TimePoint now) {
  auto account = readCollaborator(store, accountId);
  if (!account) return account.failure();
  const std::string identifiant = core::textMember(*account, "identifiant");
  // A revoked account is refused as a Conflict before the list is read or anything is written.
  if (!core::flagMember(*account, "actif")) {
    return Error{"L'accès de " + identifiant + " est révoqué : réactivez le compte avant de l'inviter.",
                 ErrorKind::Conflict};
  }
  auto stored = readInvitations(store);
  if (!stored) return stored.failure();
  std::vector<Invitation> invitations = std::move(stored).value();
  const std::string fullName = core::textMember(*account, "nom_complet");
  // The invitee id is the accountId as passed in, not an id read back from the account.
  Invitation invitation = makeInvitation(
      {std::string(accountId), identifiant, fullName, core::textMember(*account, "telephone_whatsapp")},
      baseAddress, now);
  // With 30 invitations stored, the new one takes index 0 and the oldest one falls off.
  addNewest(invitations, invitation);
  // The list row is written with no journal note.
  const auto written = store.writeSystemRows({invitationsRow(invitations)});
  if (!written) return written.failure();
  std::string message = "Nouvelle invitation 15 minutes générée pour " + fullName + " : code " + invitation.code + ".";
  return IssuedInvitation{std::move(invitation), std::move(message)};
}

Result<IssuedInvitation> verifyInvitationCode(store::RecordStore& store, std::string_view typedCode,
                                              core::TimePoint now) {
  const std::string code(core::trimText(typedCode));
  // The trimmed code must pass isValidPin before the store is read, so a code padded with spaces
  // is accepted and a five-digit one is refused at once.
  if (!isValidPin(code)) return Error{"Saisissez le code d'invitation à 6 chiffres."};
  auto stored = readInvitations(store);
  if (!stored) return stored.failure();
  std::vector<Invitation> invitations = std::move(stored).value();
  // find_if stops at the first match. Because the list is newest first, this is the newest
  // invitation carrying the code.
  const auto found = std::find_if(invitations.begin(), invitations.end(),
                                  [&](const Invitation& invitation) { return invitation.code == code; });
  if (found == invitations.end()) {
    return Error{"Aucun code d'invitation correspondant trouvé sur cet appareil maître."};
  }
  // The code here is already trimmed and equal to the invitation's, so only the cancelled,
  // consumed and expired rules can refuse it.
  const auto check = checkInvitation(*found, code, now);
  if (!check.valide) return Error{check.raison};
  Invitation verified = *found;
  // Every invitation with this code is consumed, not only the one checked, so an older one sharing
  // the code cannot be verified afterwards.
  for (auto& invitation : invitations) {
    if (invitation.code == code) invitation.status = "consommee";
  }
  // verified is a copy taken before the loop, so its status is set separately for the returned
  // value.
  verified.status = "consommee";
  const auto written = store.writeSystemRows(
      {invitationsRow(invitations)},
      store::RecordStore::JournalNote{verified.identifiant, "INVITATION_VALIDEE", code, "15min_ok"});
  if (!written) return written.failure();
  std::string message = "Invitation " + code + " vérifiée et validée pour " + verified.fullName + " (" +
                        verified.identifiant + "). Ce collaborateur peut se connecter.";
  return IssuedInvitation{std::move(verified), std::move(message)};
}

}  // namespace lexora::accounts
