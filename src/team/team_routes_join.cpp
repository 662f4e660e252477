/*
 * Answers a device's first contacts: server information, an account's salt before sign-in, and
 * joining with an invitation code. Joining reserves the invitation and answers the account's
 * sign-in details. Each route reads, or changes, the invitations and accounts held in TeamState,
 * setting invitationsChanged whenever an invitation's status moves so the caller can pass it on.
 */
#include "accounts/account.h"
#include "core/json_members.h"
#include "core/text.h"
#include "http/http_request.h"
#include "team/team_routes.h"

#include <algorithm>

namespace lexora::team {

namespace {

// An account has a password only when its stored hash text is non-empty; teamLogin then checks the
// PIN alone.
bool hasPassword(const Json& account) { return !core::textMember(account, "mot_de_passe_hash_hex").empty(); }

}  // namespace

TeamReply teamInfo(const TeamState& state) {
  // An organisation with no name yet is shown under a fixed default name.
  const std::string nom = core::textMember(state.structure, "nomOrganisme");
  return teamAnswer(200, {{"mode_principal", true},
                          {"app_nom", state.appNom},
                          {"app_version", state.appVersion},
                          {"structure_nom", nom.empty() ? "Mon Entreprise" : nom},
                          {"revision", state.revision}});
}

TeamReply teamSalt(const TeamState& state, std::string_view query) {
  // The account is looked up by the identifiant query as given. An unknown one answers 404 and a
  // revoked one 403, both before any salt is shown.
  const Json* account = accounts::findAccountRow(state.comptes, queryParameter(query, "identifiant"));
  if (account == nullptr) return teamRefusal(404, "Identifiant collaborateur introuvable sur l'appareil maître.");
  if (!core::flagMember(*account, "actif")) return teamRefusal(403, "Ce compte a été révoqué par le Propriétaire.");
  return teamAnswer(200, {{"ok", true},
                          {"sel_hex", core::textMember(*account, "sel_hex")},
                          {"a_mot_de_passe", hasPassword(*account)},
                          {"premier_acces", core::flagMember(*account, "premier_acces")}});
}

TeamReply teamJoin(TeamState& state, const Json& request, const TeamContext& context) {
  // The throttle is keyed on the peer address alone, with an empty account, since no identifiant
  // is known before joining.
  if (context.throttle != nullptr) {
    if (const auto wait = context.throttle->waitBefore("", context.peerAddress, context.nowMs)) {
      return teamRefusal(401, SignInThrottle::refusalMessage(*wait));
    }
  }
  const std::string code(core::trimText(core::textMember(request, "code")));
  const auto invitation = std::find_if(state.invitations.begin(), state.invitations.end(), [&](const Json& entry) {
    return core::textMember(entry, "code") == code;
  });
  // Only an empty or unknown code counts as a failure for the throttle; used, cancelled or expired
  // codes answer 400 without being counted.
  if (code.empty() || invitation == state.invitations.end()) {
    if (context.throttle != nullptr) context.throttle->recordFailure("", context.peerAddress, context.nowMs);
    return teamRefusal(404, "Code d'invitation introuvable sur l'appareil maître.");
  }
  const std::string status = core::textMember(*invitation, "statut");
  if (status == "consommee") return teamRefusal(400, "Cette invitation a déjà été utilisée.");
  if (status == "annulee") return teamRefusal(400, "Cette invitation a été annulée.");
  // Expiry applies only to a positive numeric expire_le_ms already passed: absent or 0 never
  // expires, while 1000 at nowMs 2000 marks the invitation expiree and refuses.
  if (const auto expiry = invitation->find("expire_le_ms");
      expiry != invitation->end() && expiry->is_number() && expiry->get<double>() > 0 &&
      expiry->get<double>() < static_cast<double>(context.nowMs)) {
    (*invitation)["statut"] = "expiree";
    state.invitationsChanged = true;
    return teamRefusal(400, "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.");
  }
  const std::string collaboratorId = core::textMember(*invitation, "collaborateur_id");
  const std::string identifiant = core::textMember(*invitation, "identifiant");
  // Matches by collaborator id when the invitation has one, or by identifiant; the first account
  // in order matching either test wins.
  const auto account = std::find_if(state.comptes.begin(), state.comptes.end(), [&](const Json& entry) {
    return (!collaboratorId.empty() && core::textMember(entry, "id") == collaboratorId) ||
           accounts::rowHasIdentifiant(entry, identifiant);
  });
  if (account == state.comptes.end()) return teamRefusal(404, "Compte collaborateur associé introuvable.");
  if (!core::flagMember(*account, "actif")) return teamRefusal(403, "Ce compte collaborateur a été révoqué.");
  (*invitation)["statut"] = "reservee";
  state.invitationsChanged = true;
  // An account without a role is answered as operateur, as teamLogin names it in the session.
  const std::string role = core::textMember(*account, "role");
  return teamAnswer(200, {{"ok", true},
                          {"identifiant", core::textMember(*account, "identifiant")},
                          {"nom_complet", core::textMember(*account, "nom_complet")},
                          {"role", role.empty() ? "operateur" : role},
                          {"premier_acces", core::flagMember(*account, "premier_acces")},
                          {"a_mot_de_passe", hasPassword(*account)},
                          {"sel_hex", core::textMember(*account, "sel_hex")}});
}

}  // namespace lexora::team
