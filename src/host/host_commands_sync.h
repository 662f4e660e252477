#pragma once

#include "host/host_commands.h"

#include <cstdint>
#include <string_view>

namespace lexora::host {

// A package's rows are all held as JSON values while it merges.
inline constexpr std::uint64_t kMaxSyncPackageBytes = 256 * 1024 * 1024;
inline constexpr std::string_view kSyncPackageTooLarge = "Fichier de synchronisation trop volumineux : 256 Mo au plus.";

// The bodies of the sync package commands.

// exporter_paquet_sync: the package saved as sync-<code>-<ms>.json in the
// application's documents folder, not opened; {chemin, nomFichier,
// suppressions, message}.
Result<Json> exportSyncPackageCommand(const CommandCall& call);
// importer_paquet_sync: `depot`, a deposited package, merged into the store;
// {ajoutes, remplaces, supprimes, nonRepris, refuses, conflits, message}. The page
// keeps the conflicts.
Result<Json> importSyncPackageCommand(const CommandCall& call);
// resoudre_conflit_sync: `conflit` settled with `choix` ("local" or
// "distant"); {version, message}.
Result<Json> resolveSyncConflictCommand(const CommandCall& call);

}  // namespace lexora::host
