#pragma once

#include "host/host_commands.h"

namespace lexora::host {

// The bodies of the commands over module records and the organisation
// settings. Each runs for an unlocked session whose role the table row has
// already checked; a `moduleId` that names no module is refused here.

// compter_enregistrements: {"<module id>": n}, training records left out.
Result<Json> countRecords(const CommandCall& call);
// charger_exemples: {"crees": n}.
Result<Json> loadExamples(const CommandCall& call);
// lire_modele_formulaire: {champs, colonnesTelephone} for the currency named by
// `devise`, else the stored one.
Result<Json> readFormModel(const CommandCall& call);
// lire_table: the module's records of the mode asked for, as JSON text.
Result<std::string> readTable(const CommandCall& call);
// enregistrer_fiche: the stored record. An edit of a record deleted
// meanwhile is refused as Gone unless `restaurer` is true; with `versionLue`,
// an edit of a record stored since at another version is refused as a
// Conflict.
Result<Json> saveRecord(const CommandCall& call);
// supprimer_fiches: {"supprimes": n}.
Result<Json> deleteRecords(const CommandCall& call);
// enregistrer_parametres: the stored settings laid over the defaults.
Result<Json> saveSettings(const CommandCall& call);
// effacer_exemples: {"supprimes": n}.
Result<Json> clearExamples(const CommandCall& call);
// lire_marque_modifications: a text that changes whenever the store is
// written, by this process or another; open lists poll it.
Result<Json> readChangeMark(const CommandCall& call);

}  // namespace lexora::host
