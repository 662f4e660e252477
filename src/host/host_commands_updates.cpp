/*
 * Connects the update commands to the updates module, all under the settings right. A check
 * remembers the manifest in verifiedOffer whenever its outcome contains one. The download and
 * install steps consult that offer, so they depend on an earlier check. Two commands answer JSON
 * text built with dump; the other two answer a JSON object.
 */
#include "host/host_commands_updates.h"

#include "accounts/roles.h"
#include "core/json_members.h"
#include "updates/update_check.h"
#include "updates/update_install.h"
#include "updates/update_installer.h"

namespace lexora::host {

namespace {

Result<Json> manifestRequestCommand(const CommandCall& call) {
  // HTTP status, body and error text come back for the page to judge; only a failure of
  // requestManifest itself fails the command.
  const auto answer = updates::requestManifest(textArgument(call, "url"), call.services.updates);
  if (!answer) return answer.failure();
  return Json(Json{{"status", answer->status}, {"body", answer->body}, {"error", answer->error}}.dump());
}

Result<Json> downloadAndStartCommand(const CommandCall& call) {
  // The url and expected digest must be admitted by the remembered offer before anything is
  // fetched; otherwise the admission error is returned.
  if (const auto admitted = call.services.verifiedOffer.admits(textArgument(call, "url"),
                                                               textArgument(call, "sha256Attendu"));
      !admitted) {
    return admitted.failure();
  }
  const auto started = updates::downloadAndStartInstaller({.url = textArgument(call, "url"),
                                                  .nomFichier = textArgument(call, "nomFichier"),
                                                  .sha256Attendu = textArgument(call, "sha256Attendu")},
                                                 {.folder = call.services.updates.folder,
                                                  .makerHost = call.services.updates.makerHost,
                                                  .transfer = call.services.updates.transfer,
                                                  .launcher = call.services.launcher});
  if (!started) return started.failure();
  return Json(
      Json{{"ok", true}, {"path", started->path}, {"sha256", started->sha256}, {"message", updates::kInstallerStarted}}.dump());
}

Result<Json> checkCommand(const CommandCall& call) {
  Json outcome = updates::checkForUpdate(call.services.updates);
  // Only an outcome carrying "manifeste" replaces the remembered offer; any other outcome leaves
  // the previous offer in place.
  if (outcome.contains("manifeste")) call.services.verifiedOffer.remember(outcome["manifeste"]);
  return outcome;
}

Result<Json> installCommand(const CommandCall& call) {
  // Passes the acting identifiant and the current time with the store, so the install can be
  // journaled; call.account is dereferenced.
  return updates::installUpdate(call.arguments.at("manifeste"), call.services.updates, call.services.verifiedOffer,
                       call.services.launcher, call.services.store, core::textMember(*call.account, "identifiant"),
                       core::systemNow());
}

}  // namespace

std::vector<CommandSpec> updateCommands() {
  using enum ArgumentType;
  constexpr Access settings = withRight(&accounts::RolePermissions::peutGererParametres);
  return {
      {.name = "verifier_manifeste_maj_http",
       .arguments = {{"url", Text}},
       .access = settings,
       .run = manifestRequestCommand},
      {.name = "telecharger_et_lancer_maj_exe",
       .arguments = {{"url", Text}, {"nomFichier", Text}, {"sha256Attendu", Text}},
       .access = settings,
       .run = downloadAndStartCommand},
      {.name = "verifier_mises_a_jour", .access = settings, .run = checkCommand},
      {.name = "installer_mise_a_jour", .arguments = {{"manifeste", Object}}, .access = settings, .run = installCommand},
  };
}

}  // namespace lexora::host
