/*
 * Runs one unattended backup: it counts the store's rows, exports and writes the encrypted file,
 * then reads it back with checkBackupFile and compares its counts with the store. A file that
 * fails the check is deleted and journalled, and nothing is pruned; only a verified file leads to
 * pruning by the retention policy and to recording the last backup with its journal entry. The
 * name depends only on request.now, so it is computed once and used for writing, checking,
 * deleting and recording.
 */
#include "backup/scheduled_backup.h"

#include "backup/auto_backup_settings.h"
#include "backup/backup_operations.h"
#include "platform/file_saving.h"

namespace lexora::backup {

namespace {

// The store may change while the backup is written (a collaborator saves):
// the file is right when it matches the store as it was just before or
// just after.
Result<bool> countsMatchStore(store::RecordStore& store, const BackupCounts& before, const BackupCounts& read) {
  // A match with the count taken before writing needs no second count of the store.
  if (read.rows == before.rows) return true;
  auto after = countStoreRows(store);
  if (!after) return after.failure();
  return read.rows == after->rows;
}

Error failedCheck(store::RecordStore& store, const ScheduledBackupRequest& request, const std::string& name,
                  const std::string& reason) {
  std::error_code ignored;
  // A removal error is ignored, so that the check failure is still reported.
  std::filesystem::remove(request.destination / name, ignored);
  // The failure is said even when the journal cannot take it.
  [[maybe_unused]] const auto noted = store.appendJournal(request.user, kFailedCheckAction, name, reason);
  return Error{"La vérification de la sauvegarde « " + name + " » a échoué : " + reason +
               " Le fichier a été supprimé ; aucune sauvegarde plus ancienne n'a été effacée."};
}

}  // namespace

Result<ScheduledBackup> runScheduledBackup(store::RecordStore& store, std::string_view passphrase,
                                           const ScheduledBackupRequest& request) {
  if (auto checked = checkPassphrase(passphrase); !checked) return checked.failure();
  auto before = countStoreRows(store);
  if (!before) return before.failure();
  const std::string name = backupFileName(request.now);
  {
    auto text = exportBackup(store, passphrase, request.now, request.iterations);
    if (!text) return text.failure();
    if (auto written = platform::saveBytesInFolder(request.destination, name, *text); !written) {
      return written.failure();
    }
  }
  auto counts = checkBackupFile(request.destination / name, passphrase);
  if (!counts) return failedCheck(store, request, name, counts.error());
  // Reached only when the file decrypted and was counted; a store count that fails here is
  // returned as it is, without deleting the file.
  auto matches = countsMatchStore(store, *before, *counts);
  if (!matches) return matches.failure();
  if (!*matches) {
    return failedCheck(store, request, name,
                       "le fichier ne compte pas les fiches de la base (" + counts->describe() + ").");
  }

  ScheduledBackup outcome{.file = request.destination / name, .counts = std::move(counts).value(), .removed = {}};
  // The folder is listed after the new file is written, so it takes part in the policy like any
  // other; a file that cannot be removed is left out of removed.
  for (const auto& old : backupsToRemove(listBackups(request.destination), request.retention)) {
    std::error_code failure;
    if (std::filesystem::remove(request.destination / old, failure)) outcome.removed.push_back(old);
  }
  // What the home screen shows is written with the journal entry, in one
  // transaction.
  const nlohmann::json last = {{"horodatage", core::isoTimestamp(request.now)},
                               {"fichier", name},
                               {"fiches", outcome.counts.total()}};
  const store::RecordStore::JournalNote note{.utilisateur = request.user,
                                             .action = std::string(kAutomaticBackupAction),
                                             .cible = name,
                                             .details = outcome.counts.describe()};
  // A failure here is returned even though the file is written and old ones may already be
  // removed.
  if (auto noted = store.writeValue("parametres", kLastBackupKey, last, note); !noted) return noted.failure();
  return outcome;
}

}  // namespace lexora::backup
