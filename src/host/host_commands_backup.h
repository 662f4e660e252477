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

// lire_sauvegarde_automatique: {reglages {dossier, frequence, jours,
// semaines, mois}, derniere (ISO instant or null), jours, enRetard, echec
// (the last failure's message or null), phraseGardee, gardePhrase}.
Result<Json> readAutoBackupCommand(const CommandCall& call);

// enregistrer_sauvegarde_automatique: `reglages` checked and stored; answers
// as lire_sauvegarde_automatique.
Result<Json> saveAutoBackupCommand(const CommandCall& call);

// sauvegarder_maintenant: a backup into the chosen folder, checked, then the
// older ones pruned; `phrase`, when given, is kept in memory for the backups
// that follow. Answers as lire_sauvegarde_automatique, with `message`.
Result<Json> backUpNowCommand(const CommandCall& call);

}  // namespace lexora::host
