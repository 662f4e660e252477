#pragma once

#include "host/host_commands.h"

#include <cstddef>
#include <string>

namespace lexora::host {

// The bodies of the document and journal commands, and what they share with
// collaborators' computations.

// What is done with a PDF once saved: it decides the file's name.
enum class PdfAction { Save, Open, Share };

// A document's PDF and the name the host gives its file.
struct RenderedPdf {
  std::string bytes;
  std::string fileName;
};
// The PDF of the call's DocumentRequest, named as saved for `action`.
Result<RenderedPdf> renderRequestedPdf(const CommandCall& call, PdfAction action);

// A module's CSV export: the file's bytes, its name and its number of records.
struct CsvExport {
  std::string text;
  std::string fileName;
  std::size_t lines = 0;
};
// The records of the call's `ids` (module `moduleId`, training or not), in
// that order, as the export file holds them.
Result<CsvExport> requestedCsv(const CommandCall& call, bool training);

// composer_document: the A4Document of a DocumentRequest, as JSON.
Result<Json> composeDocumentCommand(const CommandCall& call);
// enregistrer_pdf: the document of a DocumentRequest rendered and saved under
// its file name, opened when the action is "ouvrir"; {chemin, nomFichier}.
Result<Json> savePdfCommand(const CommandCall& call);
// exporter_csv: the records of `ids`, in that order, written as the module's
// CSV file and saved; {chemin, nomFichier, lignes, message}.
Result<Json> exportCsvCommand(const CommandCall& call);
// importer_csv: one new record per line of the file deposited as `depot`;
// {importees, refusees, message}.
Result<Json> importCsvCommand(const CommandCall& call);
// lire_journal: the newest journal entries, newest first.
Result<Json> readJournalCommand(const CommandCall& call);
// verifier_journal: {intact, total, anomalieIndex?, message} over the whole chain.
Result<Json> verifyJournalCommand(const CommandCall& call);

}  // namespace lexora::host
