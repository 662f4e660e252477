/*
 * Signs a device in against the accounts in TeamState, and signs it out. teamLogin checks the
 * throttle, the account, its PIN and any stored password. On first access it then stores the new
 * secrets the device sends, consumes any invitation code given, and opens a session under a fresh
 * token. Both routes set saveState so the sessions reach the state file.
 */
#include "accounts/account.h"
#include "accounts/identifiant.h"
#include "core/characters.h"
#include "core/json_members.h"
#include "core/text.h"
#include "security/hashing.h"
#include "team/team_routes.h"

namespace lexora::team {

namespace {

constexpr std::size_t kMaxDeviceLabelCharacters = 80;
constexpr std::string_view kDefaultDeviceLabel = "Appareil collaborateur";

// An absent or non-string label takes the default; a longer one keeps its first 80 characters.
std::string deviceLabel(const Json& request) {
  const auto found = request.find("device_label");
  if (found == request.end() || !found->is_string()) return std::string(kDefaultDeviceLabel);
  return std::string(core::leadingCharacters(found->get_ref<const std::string&>(), kMaxDeviceLabelCharacters));
}

// `accountIdentifiant` is empty when no account has the identifiant given.
TeamReply failedSignIn(const TeamContext& context, std::string_view accountIdentifiant, int status,
                       std::string_view message) {
  // Each failure passed here is counted before it is answered; a revoked account's 403 is refused
  // elsewhere without being counted.
  if (context.throttle != nullptr) {
    context.throttle->recordFailure(accountIdentifiant, context.peerAddress, context.nowMs);
  }
  return teamRefusal(status, message);
}

}  // namespace

TeamReply teamLogin(TeamState& state, const Json& request, const TeamContext& context) {
  // The identifiant is folded before both the throttle and the lookup, so both work on the same
  // key.
  const std::string identifiant = accounts::foldIdentifiant(core::textMember(request, "identifiant"));
  if (context.throttle != nullptr) {
    if (const auto wait = context.throttle->waitBefore(identifiant, context.peerAddress, context.nowMs)) {
      return teamRefusal(401, SignInThrottle::refusalMessage(*wait));
    }
  }
  Json* account = accounts::findAccountRow(state.comptes, identifiant);
  if (account == nullptr) {
    // An unknown identifiant counts against the peer only, with an empty account.
    return failedSignIn(context, "", 401, "Identifiant introuvable sur l'appareil maître.");
  }
  if (!core::flagMember(*account, "actif")) {
    return teamRefusal(403, "Ce compte collaborateur a été révoqué par le Propriétaire.");
  }
  // The PIN must always match; the password below is checked only when the account stores one.
  if (!security::sameSecret(core::textMember(request, "pin_hash_hex"), core::textMember(*account, "pin_hash_hex"))) {
    return failedSignIn(context, identifiant, 401, "Code PIN incorrect.");
  }
  const std::string storedPassword = core::textMember(*account, "mot_de_passe_hash_hex");
  if (!storedPassword.empty() &&
      !security::sameSecret(core::textMember(request, "mot_de_passe_hash_hex"), storedPassword)) {
    return failedSignIn(context, identifiant, 401, "Mot de passe incorrect.");
  }
  // The success is recorded once every secret has matched, before the first-access check, so a
  // refusal there still counts as a success.
  if (context.throttle != nullptr) context.throttle->recordSuccess(identifiant);

  // On first access, all three new values must be given together. They replace the old ones and
  // premier_acces is cleared, so the next sign-in checks the new PIN and password.
  if (core::flagMember(*account, "premier_acces")) {
    const std::string sel = core::textMember(request, "nouveau_sel_hex");
    const std::string pin = core::textMember(request, "nouveau_pin_hash_hex");
    const std::string password = core::textMember(request, "nouveau_mdp_hash_hex");
    if (sel.empty() || pin.empty() || password.empty()) {
      return teamRefusal(400,
                         "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ caractères) "
                         "et votre nouveau PIN à 6 chiffres.");
    }
    (*account)["sel_hex"] = sel;
    (*account)["pin_hash_hex"] = pin;
    (*account)["mot_de_passe_hash_hex"] = password;
    (*account)["premier_acces"] = false;
    state.accountsChanged = true;
  }

  // Every invitation with this code is consumed, not just the first; an empty code consumes none.
  const std::string codeInvite(core::trimText(core::textMember(request, "code_invite")));
  if (!codeInvite.empty()) {
    for (auto& invitation : state.invitations) {
      if (invitation.is_object() && core::textMember(invitation, "code") == codeInvite) {
        invitation["statut"] = "consommee";
        state.invitationsChanged = true;
      }
    }
  }

  const std::string role = core::textMember(*account, "role");
  // The session lasts kSessionLifetimeMs from now, and an account without a role signs in as
  // operateur.
  TeamSession session{.token = context.newToken(),
                      .accountId = core::textMember(*account, "id"),
                      .identifiant = core::textMember(*account, "identifiant"),
                      .fullName = core::textMember(*account, "nom_complet"),
                      .role = role.empty() ? "operateur" : role,
                      .deviceLabel = deviceLabel(request),
                      .createdAtMs = context.nowMs,
                      .lastActivityMs = context.nowMs,
                      .expiresAtMs = context.nowMs + kSessionLifetimeMs};
  // The reply is built before the session is moved into the state, since it reads session.token.
  TeamReply reply = teamAnswer(200, {{"ok", true},
                                     {"token", session.token},
                                     {"compte", accounts::teamAccountJson(*account)},
                                     {"structure", state.structure},
                                     {"revision", state.revision}});
  addSession(state, std::move(session), context.nowMs);
  reply.saveState = true;
  return reply;
}

TeamReply teamLogout(TeamState& state, const TeamContext& context) {
  // Revokes by the request's bearer token and answers ok even when no session matched; saveState
  // is set either way.
  revokeSessions(state, context.bearerToken);
  TeamReply reply = teamAnswer(200, {{"ok", true}});
  reply.saveState = true;
  return reply;
}

}  // namespace lexora::team
