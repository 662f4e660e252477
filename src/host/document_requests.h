#pragma once

#include "core/schema.h"
#include "documents/a4_document.h"
#include "host/host_commands.h"

#include <cstddef>
#include <vector>

namespace lexora::host {

// A DocumentRequest (docs/host_api.md) names what to print; the host reads
// the data and composes the A4Document next to it. The same request serves
// the viewer, the print rendition and the PDF.

// Bounds of a request: a list prints at most this many records, and a title
// is one line.
inline constexpr std::size_t kMaxDocumentIds = 100000;
inline constexpr std::size_t kMaxTitleCharacters = 300;

// The arguments of a DocumentRequest, for the table rows of the commands
// that take one.
std::vector<ArgumentSpec> documentRequestArguments();
// Those of a DocumentRequest and `action` (enregistrer, ouvrir, partager).
std::vector<ArgumentSpec> pdfRequestArguments();

// Reads and checks the request, then composes the document. Module documents
// and the synthesis need a signed-in session, the journal `peutVoirAudit`, the
// team access report `peutGererEquipe`.
// Ids that name no record of the requested mode are skipped; a missing
// orientation takes the one recommended for that document.
Result<documents::A4Document> composeRequested(const CommandCall& call);

// The records of the `ids` argument, in their order, each once; ids of no
// stored record of that mode (training or not) are skipped. No `ids` gives none.
Result<std::vector<Json>> requestedRecords(const CommandCall& call, const core::ModuleDefinition& module,
                                           bool training);

// The journal screen's entries: the newest first, at most
// documents::kJournalListedEntries.
Result<std::vector<Json>> latestJournalEntries(store::RecordStore& store);

}  // namespace lexora::host
