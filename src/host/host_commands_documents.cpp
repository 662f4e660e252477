#include "host/host_commands_documents.h"

#include "documents/report_documents.h"
#include "host/document_requests.h"

namespace lexora::host {

Result<Json> composeDocumentCommand(const CommandCall& call) {
  const auto document = composeRequested(call);
  if (!document) return document.failure();
  return documents::documentToJson(*document);
}

Result<Json> readJournalCommand(const CommandCall& call) {
  auto entries = latestJournalEntries(call.services.store);
  if (!entries) return entries.failure();
  return Json(std::move(entries).value());
}

Result<Json> verifyJournalCommand(const CommandCall& call) {
  const auto verification = call.services.store.verifyJournal();
  if (!verification) return verification.failure();
  Json result = {{"intact", verification->intact},
                 {"total", verification->total},
                 {"message", documents::verificationMessage(*verification)}};
  if (verification->anomalieIndex) result["anomalieIndex"] = *verification->anomalieIndex;
  return result;
}

}  // namespace lexora::host
