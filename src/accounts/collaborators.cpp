/*
 * Builds and stores collaborator accounts and switches their access on and off. Creation runs in
 * two steps: newCollaboratorAccount checks the form and hashes the secrets without touching the
 * store, then storeCollaborator refuses a taken identifiant, puts the first invitation at the head
 * of the stored list and writes account, invitations and journal entry in one call.
 * readCollaborator keeps the owner's account out of team changes, and setCollaboratorActive goes
 * through it.
 */
#include "accounts/collaborators.h"

#include "accounts/accounts.h"
#include "accounts/identifiant.h"
#include "accounts/team_invitations.h"
#include "core/json_members.h"
#include "core/text.h"
#include "security/hashing.h"
#include "security/random.h"

#include <algorithm>

namespace lexora::accounts {

namespace {

using Json = nlohmann::json;

bool isCollaboratorRole(std::string_view role) {
  // Only these three roles pass; the owner's role "proprietaire" is refused like any unknown text.
  return role == "gestionnaire" || role == "operateur" || role == "lecteur";
}

}  // namespace

Result<Json> newCollaboratorAccount(const CollaboratorForm& form, core::TimePoint now) {
  const std::string fullName(core::trimText(form.fullName));
  // Folded before the checks, so an identifiant that is blank or not UTF-8 arrives empty and is
  // refused below.
  const std::string identifiant = foldIdentifiant(form.identifiant);
  // Characters, not bytes: "é" counts once.
  const auto passwordLength = std::count_if(form.motDePasse.begin(), form.motDePasse.end(),
                                            [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  // Every byte that is not a UTF-8 continuation byte counts once: "ééééé" is ten bytes but five
  // characters, so it is refused. Each missing or short field gives the same message.
  if (fullName.empty() || identifiant.empty() || passwordLength < 6 || !isValidPin(form.pin)) {
    return Error{
        "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN "
        "initial à 6 chiffres."};
  }
  if (!isCollaboratorRole(form.role)) {
    return Error{"Choisissez le rôle du collaborateur : Gestionnaire, Opérateur ou Lecteur."};
  }
  // One salt serves both the PIN hash and the password hash.
  const std::string salt = security::newSaltHex();
  // nom_affiche is the folded identifiant; premier_acces starts true and the phone is stored
  // trimmed.
  return Json{{"id", security::randomUuid()},
              {"identifiant", identifiant},
              {"nom_affiche", identifiant},
              {"nom_complet", fullName},
              {"role", form.role},
              {"sel_hex", salt},
              {"pin_hash_hex", security::hashSecret(form.pin, salt).value()},
              {"mot_de_passe_hash_hex", security::hashSecret(form.motDePasse, salt).value()},
              {"actif", true},
              {"premier_acces", true},
              {"telephone_whatsapp", std::string(core::trimText(form.whatsappPhone))},
              {"cree_le", core::isoTimestamp(now)}};
}

Result<CreatedCollaborator> storeCollaborator(store::RecordStore& store, const Json& account,
                                              std::string_view baseAddress, std::string_view user,
                                              core::TimePoint now) {
  const std::string identifiant = core::textMember(account, "identifiant");
  auto accounts = readAccounts(store);
  if (!accounts) return accounts.failure();
  // The new identifiant is compared, folded, with every stored account, the owner's included; a
  // match gives Conflict and nothing is written.
  if (findAccountRow(*accounts, identifiant) != nullptr) return Error{"Cet identifiant existe déjà sur cet appareil.", ErrorKind::Conflict};
  auto stored = readInvitations(store);
  if (!stored) return stored.failure();
  std::vector<Invitation> invitations = std::move(stored).value();

  const std::string id = core::textMember(account, "id");
  Invitation invitation = makeInvitation({id, identifiant, core::textMember(account, "nom_complet"),
                                          core::textMember(account, "telephone_whatsapp")},
                                         baseAddress, now);
  // The new invitation goes first; past kInvitationsKept the oldest ones are dropped.
  addNewest(invitations, invitation);
  // The account row and the whole invitation list are written in one call, with a journal note
  // naming the identifiant and the role.
  const auto written = store.writeSystemRows(
      {{"comptes", id, account}, invitationsRow(invitations)},
      store::RecordStore::JournalNote{std::string(user), "AJOUT_COLLABORATEUR", identifiant,
                                      core::textMember(account, "role")});
  if (!written) return written.failure();
  std::string message = "Collaborateur créé (premier accès protégé). Invitation " + invitation.code +
                        " valable 15 minutes prête.";
  return CreatedCollaborator{account, std::move(invitation), std::move(message)};
}

Result<CreatedCollaborator> createCollaborator(store::RecordStore& store, const CollaboratorForm& form,
                                               std::string_view baseAddress, std::string_view user,
                                               core::TimePoint now) {
  auto account = newCollaboratorAccount(form, now);
  if (!account) return account.failure();
  return storeCollaborator(store, *account, baseAddress, user, now);
}

Result<Json> readCollaborator(store::RecordStore& store, std::string_view accountId) {
  // Two failures are told apart: a read error passes through, while an absent row gets its own
  // message.
  auto stored = store.readOne("comptes", accountId);
  if (!stored) return stored.failure();
  if (!*stored) return Error{"Compte introuvable sur cet appareil."};
  // The owner's account is refused with Forbidden, so team changes cannot revoke or re-activate
  // it.
  if (core::textMember(**stored, "role") == "proprietaire") {
    return Error{"Le compte du Propriétaire ne se gère pas depuis l'équipe.", ErrorKind::Forbidden};
  }
  return std::move(stored).value().value();
}

Result<AccessChange> setCollaboratorActive(store::RecordStore& store, std::string_view accountId, bool active,
                                           std::string_view user) {
  auto found = readCollaborator(store, accountId);
  if (!found) return found.failure();
  Json account = std::move(found).value();
  const std::string identifiant = core::textMember(account, "identifiant");
  // Asking for the state the account is already in gives Conflict and writes nothing.
  if (core::flagMember(account, "actif") == active) {
    return Error{active ? "Le compte " + identifiant + " est déjà actif."
                        : "L'accès de " + identifiant + " est déjà révoqué.",
                 ErrorKind::Conflict};
  }
  // Only actif changes; every other member of the row is written back as it was read.
  account["actif"] = active;
  const auto written = store.writeSystemRows(
      {{"comptes", std::string(accountId), account}},
      store::RecordStore::JournalNote{std::string(user), active ? "REACTIVATION_COLLAB" : "REVOCATION_COLLAB",
                                      identifiant, core::textMember(account, "role")});
  if (!written) return written.failure();
  std::string message = active ? "Compte " + identifiant + " réactivé."
                               : "Accès de " + identifiant + " révoqué immédiatement.";
  return AccessChange{std::move(account), std::move(message)};
}

}  // namespace lexora::accounts
