/*
 * Builds the team command table. Every command requires the peutGererEquipe right. The commands
 * that change accounts or invitations run their store change while holding the team mutex, then
 * tell the sharing service, through an optional callback, what kind of change happened. Creating a
 * collaborator and renewing an invitation first fix the address the join link points to, then
 * answer with the invitation, its ready-to-send message, a WhatsApp link to the invitation's phone
 * and an SVG QR Code of the local link. Presenting an invitation only rebuilds that answer from
 * the page's JSON and changes nothing.
 */
#include "host/host_commands_team.h"

#include "accounts/accounts.h"
#include "accounts/collaborators.h"
#include "accounts/qr_svg.h"
#include "accounts/roles.h"
#include "accounts/team_invitations.h"
#include "core/json_members.h"
#include "core/profile.h"
#include "documents/whatsapp_link.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace lexora::host {

namespace {

// The team screen draws the join link at this size.
constexpr int kQrPixels = 200;
// The longest page origin accepted, in bytes.
constexpr std::size_t kMaxOriginBytes = 200;

// Where a new invitation's link points: the sharing server while it runs,
// else the page's own origin, which must be a plain http(s) address.
Result<std::string> invitationBase(const CommandCall& call) {
  // activeBaseAddress is an optional callable. Even when it is set, an empty answer falls back to
  // the page's origin.
  if (call.services.team.activeBaseAddress) {
    std::string active = call.services.team.activeBaseAddress();
    if (!active.empty()) return active;
  }
  const std::string& origin = textArgument(call, "origine");
  const bool printable = std::all_of(origin.begin(), origin.end(), [](char c) { return c > ' ' && c < 0x7F; });
  if (origin.size() > kMaxOriginBytes || !printable ||
      !(origin.starts_with("http://") || origin.starts_with("https://"))) {
    return Error{"Adresse de l'interface invalide : une adresse http:// ou https:// est attendue."};
  }
  return origin;
}

// Runs a change of accounts or invitations while no other team command does.
template <class Change>
auto underTeamLock(const CommandCall& call, Change&& change) {
  // The mutex is held for the whole change and released on return or on exception; the change's
  // result is passed back unchanged.
  std::lock_guard lock(call.services.team.changes);
  return change();
}

// changed is an optional callback. Callers invoke it only after a successful change, once the lock
// has been released.
void tellSharing(const CommandCall& call, TeamAccountChange change) {
  if (call.services.team.changed) call.services.team.changed(change);
}

// An invitation with its ready-to-send message, the WhatsApp link carrying
// that message to the invitation's phone, and its QR Code.
Result<Json> shownInvitation(const CommandCall& call, const accounts::Invitation& invitation) {
  // The QR Code encodes the local link at 200 pixels. A rendering failure ends the command before
  // any message is built.
  auto qr = accounts::renderQrSvg(invitation.localLink, kQrPixels);
  if (!qr) return qr.failure();
  // With no signed-in account, the owner's name in the message is empty.
  const std::string ownerName = call.account ? core::textMember(*call.account, "nom_complet") : "";
  std::string message =
      accounts::invitationMessage(core::appProfile().nom, invitation, textArgument(call, "nom_wifi"), ownerName);
  std::string link = documents::whatsAppLink(message, invitation.whatsappPhone);
  return Json{{"invitation", invitation.toJson()},
              {"messageInvitation", std::move(message)},
              {"lienWhatsApp", std::move(link)},
              {"qrCode", std::move(qr).value()}};
}

// The answer from shownInvitation gets the change's own message added under message.
Result<Json> issued(const CommandCall& call, const accounts::Invitation& invitation, const std::string& message) {
  auto shown = shownInvitation(call, invitation);
  if (!shown) return shown.failure();
  Json result = std::move(shown).value();
  result["message"] = message;
  return result;
}

std::string signedInIdentifiant(const CommandCall& call) {
  return call.account ? core::textMember(*call.account, "identifiant") : "";
}

// The signed-in identifiant goes to setCollaboratorActive with the target id. Sharing is told of
// an access change only when the change succeeded.
Result<Json> setActive(const CommandCall& call, bool active) {
  auto changed = underTeamLock(call, [&] {
    return accounts::setCollaboratorActive(call.services.store, textArgument(call, "id"), active,
                                              signedInIdentifiant(call));
  });
  if (!changed) return changed.failure();
  tellSharing(call, TeamAccountChange::Access);
  return Json{{"compte", accounts::teamAccountJson(changed->account)}, {"message", changed->message}};
}

Result<Json> readTeamCommand(const CommandCall& call) {
  // Both reads happen outside the team lock.
  auto stored = accounts::readAccounts(call.services.store);
  if (!stored) return stored.failure();
  auto invitations = accounts::readInvitations(call.services.store);
  if (!invitations) return invitations.failure();
  // The owner heads the table, the collaborators follow by identifiant.
  std::vector<Json> ordered = std::move(stored).value();
  // In the sort key, false sorts before true, so owners come first; then identifiants follow in
  // ascending byte order. For example, owner "z" precedes collaborator "a".
  std::ranges::sort(ordered, {}, [](const Json& account) {
    return std::pair(core::textMember(account, "role") != "proprietaire", core::textMember(account, "identifiant"));
  });
  Json shown = Json::array();
  for (const auto& account : ordered) shown.push_back(accounts::teamAccountJson(account));
  return Json{{"comptes", std::move(shown)}, {"invitations", accounts::invitationsToJson(*invitations)}};
}

Result<Json> createCollaboratorCommand(const CommandCall& call) {
  // The link address is settled first, so a bad origin is refused before any account work.
  auto base = invitationBase(call);
  if (!base) return base.failure();
  const accounts::CollaboratorForm form{.fullName = textArgument(call, "nom_complet"),
                                        .identifiant = textArgument(call, "identifiant"),
                                        .pin = textArgument(call, "pin"),
                                        .motDePasse = textArgument(call, "mot_de_passe"),
                                        .whatsappPhone = textArgument(call, "telephone_whatsapp"),
                                        .role = textArgument(call, "role")};
  // One instant is used both to build the account and to store it.
  const core::TimePoint now = core::systemNow();
  // The derivations run before the lock, so that they hold back no other team change.
  auto account = accounts::newCollaboratorAccount(form, now);
  if (!account) return account.failure();
  // Only the store write is locked. Sharing is told of new invitations after the lock is released.
  auto created = underTeamLock(call, [&] {
    return accounts::storeCollaborator(call.services.store, *account, *base, signedInIdentifiant(call), now);
  });
  if (!created) return created.failure();
  tellSharing(call, TeamAccountChange::Invitations);
  auto result = issued(call, created->invitation, created->message);
  if (!result) return result.failure();
  // The created account is added to the issued answer under compte.
  result.value()["compte"] = accounts::teamAccountJson(created->account);
  return result;
}

Result<Json> renewInvitationCommand(const CommandCall& call) {
  auto base = invitationBase(call);
  if (!base) return base.failure();
  // The renewal runs under the lock with the same base address as creation.
  auto renewed = underTeamLock(call, [&] {
    return accounts::renewInvitation(call.services.store, textArgument(call, "id"), *base, core::systemNow());
  });
  if (!renewed) return renewed.failure();
  tellSharing(call, TeamAccountChange::Invitations);
  return issued(call, renewed->invitation, renewed->message);
}

Result<Json> presentInvitationCommand(const CommandCall& call) {
  // The invitation comes from the page's JSON and is not read from the store, so nothing is locked
  // or announced.
  const auto invitation = accounts::Invitation::fromJson(call.arguments.at("invitation"));
  if (!invitation) return Error{"Invitation illisible : code ou date d'expiration manquant."};
  return shownInvitation(call, *invitation);
}

Result<Json> verifyInvitationCommand(const CommandCall& call) {
  // Checking a code can change invitations, so it runs under the lock, and sharing is told of an
  // invitation change afterwards.
  auto verified = underTeamLock(call, [&] {
    return accounts::verifyInvitationCode(call.services.store, textArgument(call, "code"), core::systemNow());
  });
  if (!verified) return verified.failure();
  tellSharing(call, TeamAccountChange::Invitations);
  return Json{{"invitation", verified->invitation.toJson()}, {"message", verified->message}};
}

Result<Json> revokeAccountCommand(const CommandCall& call) { return setActive(call, false); }

Result<Json> reactivateAccountCommand(const CommandCall& call) { return setActive(call, true); }

}  // namespace

// Only creer_collaborateur sets derivesKey, and lire_equipe takes no arguments. All seven entries
// share the same team access.
std::vector<CommandSpec> teamCommands() {
  using enum ArgumentType;
  constexpr Access team = withRight(&accounts::RolePermissions::peutGererEquipe);
  return {
      {.name = "lire_equipe", .access = team, .run = readTeamCommand},
      {.name = "creer_collaborateur",
       .arguments = {{"nom_complet", Text}, {"identifiant", Text}, {"pin", Text}, {"mot_de_passe", Text},
                     {"telephone_whatsapp", Text}, {"role", Text}, {"origine", Text}, {"nom_wifi", Text}},
       .access = team,
       .derivesKey = true,
       .run = createCollaboratorCommand},
      {.name = "renouveler_invitation",
       .arguments = {{"id", Text}, {"origine", Text}, {"nom_wifi", Text}},
       .access = team,
       .run = renewInvitationCommand},
      {.name = "presenter_invitation",
       .arguments = {{"invitation", Object}, {"nom_wifi", Text}},
       .access = team,
       .run = presentInvitationCommand},
      {.name = "verifier_invitation", .arguments = {{"code", Text}}, .access = team, .run = verifyInvitationCommand},
      {.name = "revoquer_compte", .arguments = {{"id", Text}}, .access = team, .run = revokeAccountCommand},
      {.name = "reactiver_compte", .arguments = {{"id", Text}}, .access = team, .run = reactivateAccountCommand},
  };
}

}  // namespace lexora::host
