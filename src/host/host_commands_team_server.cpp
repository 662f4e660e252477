/*
 * Runs the local-sharing commands against the sharing service and writes each start, stop and
 * device revocation to the store's journal under the acting user. The journal write comes after
 * the sharing call, so a journal failure fails the command even though the sharing change already
 * took effect. Status results go back as JSON text made with dump, not as a nested object.
 */
#include "host/host_commands_team_server.h"

#include "core/json_members.h"
#include "team/team_sharing.h"

#include <string>

namespace lexora::host {

namespace {

// A device's session token; only its start goes to the journal.
constexpr std::size_t kJournaledTokenChars = 10;

}  // namespace

Result<Json> startSharingCommand(const CommandCall& call) {
  auto status = call.services.sharing.start();
  if (!status) return status.failure();
  const std::string base = core::textMember(*status, "url_base");
  if (auto noted = call.services.store.appendJournal(actingUser(call), "DEMARRAGE_WIFI_LOCAL", base, "actif");
      !noted) {
    return noted.failure();
  }
  return Json(status->dump());
}

Result<Json> stopSharingCommand(const CommandCall& call) {
  call.services.sharing.stop();
  if (auto noted = call.services.store.appendJournal(actingUser(call), "ARRET_WIFI_LOCAL", "serveur_lan", "arrete");
      !noted) {
    return noted.failure();
  }
  return Json();
}

Result<Json> sharingStateCommand(const CommandCall& call) { return Json(call.services.sharing.status().dump()); }

Result<Json> revokeDeviceCommand(const CommandCall& call) {
  const std::string& token = textArgument(call, "token");
  const auto session = call.services.sharing.revokeSession(token);
  // An unknown token revokes nothing, so nothing is journaled and the reply is the same empty
  // value as a success.
  if (!session) return Json();
  const std::string label = session->identifiant + " (" + session->deviceLabel + ")";
  // The journal gets the session's identifiant and device label, e.g. "agent1 (Tablette)", and
  // only the token's first 10 characters; substr takes the whole token when it is shorter.
  if (auto noted = call.services.store.appendJournal(actingUser(call), "REVOCATION_APPAREIL_WIFI", label,
                                                     token.substr(0, kJournaledTokenChars));
      !noted) {
    return noted.failure();
  }
  return Json();
}

}  // namespace lexora::host
