/*
 * Serves the backup commands: manual export into the documents folder, restore from a deposited
 * file, the automatic backup settings, and a backup run at once with a passphrase kept in memory.
 * Each passphrase given is checked with checkPassphrase before the store is touched. The outcome
 * of an immediate backup is written under "parametres" at echec_sauvegarde; autoBackupState reads
 * it back, so a failure stays visible until a later success writes null over it. Settings and
 * immediate backups answer with the same state the settings section reads.
 */
#include "host/host_commands_backup.h"

#include "backup/auto_backup_settings.h"
#include "backup/backup_operations.h"
#include "backup/scheduled_backup.h"
#include "core/json_members.h"
#include "core/profile.h"
#include "host/file_deposits.h"
#include "platform/file_saving.h"
#include "store/settings.h"

#include <string>

namespace lexora::host {

Result<Json> exportBackupCommand(const CommandCall& call) {
  const std::string& phrase = textArgument(call, "phrase");
  if (auto checked = backup::checkPassphrase(phrase); !checked) return checked.failure();
  const core::TimePoint now = core::systemNow();
  // The same instant feeds both the backup content and its file name, so the two match.
  auto text = backup::exportBackup(call.services.store, phrase, now);
  if (!text) return text.failure();
  const std::string name = backup::backupFileName(now);
  auto path = platform::saveLocalBytes({.dossierApp = core::applicationFolderName(), .nomFichier = name}, *text,
                             call.services.documents, call.services.launcher);
  if (!path) return path.failure();
  return Json{{"chemin", std::move(path).value()}, {"nomFichier", name}};
}

Result<Json> restoreBackupCommand(const CommandCall& call) {
  const std::string& phrase = textArgument(call, "phrase");
  if (auto checked = backup::checkPassphrase(phrase); !checked) return checked.failure();
  // The deposit is taken by its id together with the caller's session; a refusal from take is
  // returned before any restore starts.
  auto deposited = call.services.deposits.take(textArgument(call, "depot"), call.session);
  if (!deposited) return deposited.failure();
  auto summary = backup::restoreBackupFile(call.services.store, (*deposited)->path(), phrase,
                                           core::textMember(*call.account, "identifiant"));
  if (!summary) return summary.failure();
  Json structure;
  // The structure is re-read only when the restore summary says one was restored; otherwise
  // "structure" stays null in the answer.
  if (summary->structure) {
    auto loaded = store::readStructure(call.services.store);
    if (!loaded) return loaded.failure();
    structure = std::move(loaded).value();
  }
  // With 3 tables and 12 rows restored, the message reads "Sauvegarde restaurée : 3 module(s), 12
  // fiche(s).".
  return Json{{"modules", summary->tables},
              {"fiches", summary->rows},
              {"structure", std::move(structure)},
              {"message", "Sauvegarde restaurée : " + std::to_string(summary->tables) + " module(s), " +
                              std::to_string(summary->rows) + " fiche(s)."}};
}

namespace {

// Settings key holding the last immediate backup failure as text, or null after a success.
constexpr std::string_view kBackupFailureKey = "echec_sauvegarde";
constexpr std::string_view kNoFolder =
    "Choisissez d'abord le dossier de sauvegarde (Paramètres, Sauvegarde automatique).";
constexpr std::string_view kNoKeptPhrase =
    "Saisissez la phrase secrète de sauvegarde : elle est gardée en mémoire jusqu'à la fermeture du programme.";

// What the settings section and the home card show.
Result<Json> autoBackupState(const CommandCall& call) {
  store::RecordStore& store = call.services.store;
  const backup::AutoBackupSettings settings = backup::readAutoBackupSettings(store);
  // Defaults describe a store never backed up: no date, no age and "enRetard" true; they are
  // replaced only when a last backup instant exists.
  Json state = {{"reglages", backup::settingsJson(settings)},
                {"derniere", nullptr},
                {"jours", nullptr},
                {"enRetard", true},
                {"echec", nullptr},
                {"phraseGardee", call.services.backupPhrase.held()},
                // No secret service is asked: the passphrase lives in this
                // process only and is asked again after each start.
                {"gardePhrase", "memoire"}};
  if (const auto last = backup::lastBackupInstant(store)) {
    // The age is measured against the configured frequency, which decides enRetard.
    const backup::BackupAge age = backup::backupAge(*last, core::systemNow(), settings.frequence);
    state["derniere"] = core::isoTimestamp(*last);
    state["jours"] = age.jours;
    state["enRetard"] = age.enRetard;
  }
  auto failure = store.readValue("parametres", kBackupFailureKey);
  if (!failure) return failure.failure();
  // Only a string is shown, so the null written after a success leaves "echec" null.
  if (*failure && (*failure)->is_string()) state["echec"] = **failure;
  return state;
}

}  // namespace

Result<Json> readAutoBackupCommand(const CommandCall& call) { return autoBackupState(call); }

Result<Json> saveAutoBackupCommand(const CommandCall& call) {
  // The settings are parsed, then written, then the whole state is read again for the answer.
  auto settings = backup::settingsFromJson(call.arguments.at("reglages"));
  if (!settings) return settings.failure();
  if (auto written = backup::writeAutoBackupSettings(call.services.store, *settings); !written) {
    return written.failure();
  }
  return autoBackupState(call);
}

Result<Json> backUpNowCommand(const CommandCall& call) {
  store::RecordStore& store = call.services.store;
  const backup::AutoBackupSettings settings = backup::readAutoBackupSettings(store);
  // The folder is checked before the passphrase, so no passphrase is kept when there is nowhere to
  // write.
  if (settings.dossier.empty()) return Error{std::string(kNoFolder)};
  // The phrase argument is optional: when given it is checked and kept, replacing any kept one;
  // when absent the kept passphrase is used.
  if (const auto given = call.arguments.find("phrase"); given != call.arguments.end()) {
    const std::string& phrase = textArgument(call, "phrase");
    if (auto checked = backup::checkPassphrase(phrase); !checked) return checked.failure();
    call.services.backupPhrase.keep(phrase);
  }
  const auto phrase = call.services.backupPhrase.get();
  if (!phrase) return Error{std::string(kNoKeptPhrase)};
  auto made = backup::runScheduledBackup(store, *phrase,
                                         {.destination = settings.dossier,
                                          .retention = settings.garder,
                                          .now = core::systemNow(),
                                          .user = core::textMember(*call.account, "identifiant")});
  // The failure stays on the home screen until a backup succeeds.
  const Json failure = made ? Json() : Json(made.error());
  // A failure to record the outcome is returned ahead of the backup's own result.
  if (auto noted = store.writeValue("parametres", kBackupFailureKey, failure); !noted) return noted.failure();
  if (!made) return made.failure();
  auto state = autoBackupState(call);
  if (!state) return state.failure();
  Json answer = std::move(state).value();
  // The answer is the refreshed state plus a message naming the written file and its counts.
  answer["message"] = "Sauvegarde écrite et vérifiée : " + made->file.filename().string() + " (" +
                      made->counts.describe() + ").";
  return answer;
}

}  // namespace lexora::host
