#pragma once

#include "host/host_commands.h"

namespace lexora::host {

// The bodies of the document and journal commands.

// composer_document: the A4Document of a DocumentRequest, as JSON.
Result<Json> composeDocumentCommand(const CommandCall& call);
// enregistrer_pdf: the document of a DocumentRequest rendered and saved under
// its file name, opened when the action is "ouvrir"; {chemin, nomFichier}.
Result<Json> savePdfCommand(const CommandCall& call);
// exporter_csv: the records of `ids`, in that order, written as the module's
// CSV file and saved; {chemin, nomFichier, lignes, message}.
Result<Json> exportCsvCommand(const CommandCall& call);
// importer_csv: one new record per line of `contenu`; {importees, refusees, message}.
Result<Json> importCsvCommand(const CommandCall& call);
// lire_journal: the newest journal entries, newest first.
Result<Json> readJournalCommand(const CommandCall& call);
// verifier_journal: {intact, total, anomalieIndex?, message} over the whole chain.
Result<Json> verifyJournalCommand(const CommandCall& call);

}  // namespace lexora::host
