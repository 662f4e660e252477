#include "host/host_commands_backup.h"

#include "backup/backup_operations.h"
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
  auto deposited = call.services.deposits.take(textArgument(call, "depot"), call.session);
  if (!deposited) return deposited.failure();
  auto summary = backup::restoreBackupFile(call.services.store, (*deposited)->path(), phrase,
                                           core::textMember(*call.account, "identifiant"));
  if (!summary) return summary.failure();
  Json structure;
  if (summary->structure) {
    auto loaded = store::readStructure(call.services.store);
    if (!loaded) return loaded.failure();
    structure = std::move(loaded).value();
  }
  return Json{{"modules", summary->tables},
              {"fiches", summary->rows},
              {"structure", std::move(structure)},
              {"message", "Sauvegarde restaurée : " + std::to_string(summary->tables) + " module(s), " +
                              std::to_string(summary->rows) + " fiche(s)."}};
}

}  // namespace lexora::host
