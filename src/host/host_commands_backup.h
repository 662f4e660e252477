#pragma once

#include "host/host_commands.h"

namespace lexora::host {

// exporter_sauvegarde: the whole base encrypted with `phrase`, saved as
// lex-sauvegarde-<ms>.talmor.json in the application's documents folder;
// returns {chemin, nomFichier}. The passphrase goes no further than the key
// derivation.
Result<Json> exportBackupCommand(const CommandCall& call);

// restaurer_sauvegarde: `contenu`, a backup file's text, decrypted with
// `phrase` and restored all or nothing; returns {modules, fiches, structure
// (the organisation record over its defaults when the file held one, else
// null), message}.
Result<Json> restoreBackupCommand(const CommandCall& call);

}  // namespace lexora::host
