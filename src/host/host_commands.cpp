/*
 * Builds the host API's command table and holds the bodies of its core commands: reading the
 * start-up context, creating the owner, PIN unlock, lock, saving a local file and opening an
 * external link. Each row names a command, the typed arguments it expects, the access it asks
 * (anyone, an unlocked session, or a role right), whether it derives a key, and the function that
 * runs it. Rows from the team, training, update, agenda and template subsystems are appended after
 * this file's own rows. A body receives a CommandCall whose arguments were already checked against
 * its row, so it reads them with at() and typed gets without checking again.
 */
#include "host/host_commands.h"

#include "accounts/accounts.h"
#include "accounts/roles.h"
#include "core/json_members.h"
#include "host/document_requests.h"
#include "host/external_links.h"
#include "host/host_commands_agenda.h"
#include "host/host_commands_backup.h"
#include "host/host_commands_documents.h"
#include "host/host_commands_records.h"
#include "host/host_commands_sync.h"
#include "host/host_commands_team.h"
#include "host/host_commands_team_server.h"
#include "host/host_commands_templates.h"
#include "host/host_commands_training.h"
#include "host/host_commands_updates.h"
#include "host/host_commands_whatsapp.h"
#include "host/public_data.h"
#include "platform/file_saving.h"
#include "store/settings.h"

#include <iterator>

namespace lexora::host {

namespace {

// SessionInfo without its id: the account as shown and its role's rights.
Json sessionView(const Json& account) {
  // Rights are derived from the account's "role" text through permissionsForRole, not read from
  // the account itself, so changing a role's permissions changes what every account of that role
  // is shown.
  return {{"compte", accounts::publicAccountJson(account)},
          {"permissions",
           accounts::permissionsJson(accounts::permissionsForRole(core::textMember(account, "role")))}};
}

// Shared by createOwner and unlock so both answer the same shape: the session view plus "session",
// the id that sessions.open returns for the account's "id".
Json openSession(HostServices& services, const Json& account) {
  Json info = sessionView(account);
  info["session"] = services.sessions.open(core::textMember(account, "id"));
  return info;
}

// The row has no access, so it runs before any unlock and call.account may be empty; "session" is
// then JSON null. Structure is read before accounts, and either failure is returned as it is, so
// no partial context is sent.
Result<Json> readContext(const CommandCall& call) {
  auto structure = store::readStructure(call.services.store);
  if (!structure) return structure.failure();
  auto stored = accounts::readAccounts(call.services.store);
  if (!stored) return stored.failure();
  // Starts as an explicit array so that, with no accounts stored, "comptes" is [] rather than
  // null; each account goes through publicAccountJson before it is listed.
  Json shown = Json::array();
  for (const auto& account : *stored) shown.push_back(accounts::publicAccountJson(account));
  return Json{{"profil", profileJson()},
              {"modules", modulesJson()},
              {"pays", countriesJson()},
              {"structure", std::move(structure).value()},
              {"comptes", std::move(shown)},
              {"session", call.account ? sessionView(*call.account) : Json()},
              {"serveurWifi", call.services.sharing.status()}};
}

// The row sets derivesKey because the PIN is turned into a key. A refusal from createOwnerAccount
// is passed on; on success the new owner is signed in at once, with no separate unlock.
Result<Json> createOwner(const CommandCall& call) {
  auto owner = accounts::createOwnerAccount(call.services.store, textArgument(call, "identifiant"),
                                            textArgument(call, "pin"), call.arguments.at("structure"));
  if (!owner) return owner.failure();
  return openSession(call.services, *owner);
}

// A refusal from checkPinUnlock is returned unchanged; each successful unlock opens a new session
// id through openSession.
Result<Json> unlock(const CommandCall& call) {
  auto account = accounts::checkPinUnlock(call.services.store, textArgument(call, "identifiant"),
                                          textArgument(call, "pin"));
  if (!account) return account.failure();
  return openSession(call.services, *account);
}

// The row asks kSignedIn, so call.session is the id of a live session; the answer is JSON null.
Result<Json> lock(const CommandCall& call) {
  call.services.sessions.close(call.session);
  return Json();
}

Result<Json> saveFile(const CommandCall& call) {
  // The row declares all four arguments required, with ouvrirApres as Boolean, so get<bool> and
  // the textArgument reads find the types they expect.
  const platform::SaveRequest request{.dossierApp = textArgument(call, "dossierApp"),
                            .nomFichier = textArgument(call, "nomFichier"),
                            .contenuBase64 = textArgument(call, "contenuBase64"),
                            .ouvrirApres = call.arguments.at("ouvrirApres").get<bool>()};
  auto path = platform::saveLocalFile(request, call.services.documents, call.services.launcher);
  if (!path) return path.failure();
  // The answer is the path returned by saveLocalFile, as a JSON string.
  return Json(std::move(path).value());
}

Result<Json> openLink(const CommandCall& call) {
  // The launcher in HostServices is passed on, so the link is opened through the same launcher
  // used for saved files.
  const auto opened = openExternalLink(textArgument(call, "url"), call.services.launcher);
  if (!opened) return opened.failure();
  return Json();
}

// The rows written in this file come first, then team, training, update, agenda and template rows
// in that order; each subsystem vector is a copy taken from the braced list, and its rows are
// moved from that copy onto the end of rows.
std::vector<CommandSpec> withSubsystemCommands(std::vector<CommandSpec> rows) {
  for (auto more : {teamCommands(), trainingCommands(), updateCommands(), agendaCommands(), templateCommands()}) {
    rows.insert(rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  return rows;
}

}  // namespace

// Relies on the row having declared `name` as Text: at() and get_ref throw when the member is
// missing or not a string, so an optional Text argument must be looked up first, as
// backUpNowCommand does with find. The reference points into call.arguments and lives as long as
// the call.
const std::string& textArgument(const CommandCall& call, const char* name) {
  return call.arguments.at(name).get_ref<const std::string&>();
}

// Dereferences call.account, so it is only for rows whose access asks a session.
std::string actingUser(const CommandCall& call) { return core::textMember(*call.account, "identifiant"); }

const std::vector<CommandSpec>& commandTable() {
  using enum ArgumentType;
  // Built once, on the first call, as a function-local static, and the same vector is returned
  // afterwards. Rows without access are open to anyone (lire_contexte, creer_proprietaire,
  // deverrouiller, etat_serveur_wifi); a withRight with no refusal uses RoleRefusals::otherAction.
  // Only lire_table uses runToText; every other row uses run.
  static const std::vector<CommandSpec> table = withSubsystemCommands({
      {.name = "lire_contexte", .run = readContext},
      {.name = "creer_proprietaire",
       .arguments = {{"identifiant", Text}, {"pin", Text}, {"structure", Object}},
       .derivesKey = true,
       .run = createOwner},
      {.name = "deverrouiller",
       .arguments = {{"identifiant", Text}, {"pin", Text}},
       .derivesKey = true,
       .run = unlock},
      {.name = "verrouiller", .access = kSignedIn, .run = lock},
      {.name = "compter_enregistrements", .access = kSignedIn, .run = countRecords},
      {.name = "charger_exemples",
       .access = withRight(&accounts::RolePermissions::peutEcrire,
                           accounts::RoleRefusals::creation),
       .run = loadExamples},
      {.name = "lire_modele_formulaire",
       .arguments = {{"moduleId", Text}, {.name = "devise", .type = Text, .required = false}},
       .access = kSignedIn,
       .run = readFormModel},
      {.name = "lire_table",
       .arguments = {{"moduleId", Text}, {"entrainement", Boolean}},
       .access = kSignedIn,
       .runToText = readTable},
      {.name = "enregistrer_fiche",
       .arguments = {{"moduleId", Text}, {"fiche", Object}, {"entrainement", Boolean},
                     {.name = "restaurer", .type = Boolean, .required = false},
                     {.name = "versionLue", .type = Integer, .required = false}},
       .access = withRight(&accounts::RolePermissions::peutEcrire,
                           accounts::RoleRefusals::saving),
       .run = saveRecord},
      {.name = "lire_marque_modifications", .access = kSignedIn, .run = readChangeMark},
      {.name = "supprimer_fiches",
       .arguments = {{"moduleId", Text}, {"ids", TextList}},
       .access = withRight(&accounts::RolePermissions::peutSupprimer,
                           accounts::RoleRefusals::deletion),
       .run = deleteRecords},
      {.name = "enregistrer_parametres",
       .arguments = {{"structure", Object}},
       .access = withRight(&accounts::RolePermissions::peutGererParametres),
       .run = saveSettings},
      {.name = "effacer_exemples",
       .access = withRight(&accounts::RolePermissions::peutGererParametres),
       .run = clearExamples},
      {.name = "exporter_sauvegarde",
       .arguments = {{"phrase", Text}},
       .access = withRight(&accounts::RolePermissions::peutGererParametres),
       .derivesKey = true,
       .run = exportBackupCommand},
      {.name = "restaurer_sauvegarde",
       .arguments = {{"phrase", Text}, {"depot", Text}},
       .access = withRight(&accounts::RolePermissions::peutGererParametres),
       .derivesKey = true,
       .run = restoreBackupCommand},
      {.name = "lire_sauvegarde_automatique",
       .access = withRight(&accounts::RolePermissions::peutGererParametres),
       .run = readAutoBackupCommand},
      {.name = "enregistrer_sauvegarde_automatique",
       .arguments = {{"reglages", Object}},
       .access = withRight(&accounts::RolePermissions::peutGererParametres),
       .run = saveAutoBackupCommand},
      {.name = "sauvegarder_maintenant",
       .arguments = {{"phrase", Text, false}},
       .access = withRight(&accounts::RolePermissions::peutGererParametres),
       .derivesKey = true,
       .run = backUpNowCommand},
      {.name = "exporter_paquet_sync",
       .access = withRight(&accounts::RolePermissions::peutGererEquipe),
       .run = exportSyncPackageCommand},
      {.name = "importer_paquet_sync",
       .arguments = {{"depot", Text}},
       .access = withRight(&accounts::RolePermissions::peutGererEquipe),
       .run = importSyncPackageCommand},
      {.name = "resoudre_conflit_sync",
       .arguments = {{"conflit", Object}, {"choix", Text}},
       .access = withRight(&accounts::RolePermissions::peutGererEquipe),
       .run = resolveSyncConflictCommand},
      {.name = "composer_document",
       .arguments = documentRequestArguments(),
       .access = kSignedIn,
       .run = composeDocumentCommand},
      {.name = "enregistrer_pdf",
       .arguments = pdfRequestArguments(),
       .access = kSignedIn,
       .run = savePdfCommand},
      {.name = "exporter_csv",
       .arguments = {{"moduleId", Text}, {"ids", TextList}, {"entrainement", Boolean}},
       .access = kSignedIn,
       .run = exportCsvCommand},
      {.name = "importer_csv",
       .arguments = {{"moduleId", Text}, {"depot", Text}, {"entrainement", Boolean}},
       .access = withRight(&accounts::RolePermissions::peutEcrire,
                           accounts::RoleRefusals::csvImport),
       .run = importCsvCommand},
      {.name = "lire_journal",
       .access = withRight(&accounts::RolePermissions::peutVoirAudit),
       .run = readJournalCommand},
      {.name = "verifier_journal",
       .access = withRight(&accounts::RolePermissions::peutVoirAudit),
       .run = verifyJournalCommand},
      {.name = "demarrer_serveur_wifi",
       .access = withRight(&accounts::RolePermissions::peutGererEquipe),
       .run = startSharingCommand},
      {.name = "arreter_serveur_wifi",
       .access = withRight(&accounts::RolePermissions::peutGererEquipe),
       .run = stopSharingCommand},
      {.name = "etat_serveur_wifi", .run = sharingStateCommand},
      {.name = "revoquer_session_wifi",
       .arguments = {{"token", Text}},
       .access = withRight(&accounts::RolePermissions::peutGererEquipe),
       .run = revokeDeviceCommand},
      {.name = "enregistrer_fichier_local",
       .arguments = {{"dossierApp", Text}, {"nomFichier", Text}, {"contenuBase64", Text},
                     {"ouvrirApres", Boolean}},
       .access = kSignedIn,
       .run = saveFile},
      {.name = "ouvrir_url_externe",
       .arguments = {{"url", Text}},
       .access = kSignedIn,
       .run = openLink},
      {.name = "lien_whatsapp",
       .arguments = {{"moduleId", Text}, {"id", Text}, {"entrainement", Boolean}},
       .access = kSignedIn,
       .run = recordWhatsAppLink},
  });
  // Callers get a reference to the static table, which is never changed after it is built.
  return table;
}

}  // namespace lexora::host
