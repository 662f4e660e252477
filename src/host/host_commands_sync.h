#pragma once

#include "host/host_commands.h"

namespace lexora::host {

// The bodies of the sync package commands.

// exporter_paquet_sync: the package saved as sync-<code>-<ms>.json in the
// application's documents folder, not opened; {chemin, nomFichier,
// suppressions, message}.
Result<Json> exportSyncPackageCommand(const CommandCall& call);
// importer_paquet_sync: `contenu`, a package's text, merged into the store;
// {ajoutes, remplaces, supprimes, nonRepris, conflits, message}. The page
// keeps the conflicts.
Result<Json> importSyncPackageCommand(const CommandCall& call);
// resoudre_conflit_sync: `conflit` settled with `choix` ("local" or
// "distant"); {version, message}.
Result<Json> resolveSyncConflictCommand(const CommandCall& call);

}  // namespace lexora::host
