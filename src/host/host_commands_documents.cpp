/*
 * Serves the document, journal and CSV commands. A document command composes the call's
 * DocumentRequest through composeRequested, then returns it as JSON or renders it to a PDF. The
 * PDF is saved through platform::saveLocalBytes under a name that depends on the requested
 * document and, for module documents, on the action. CSV export picks a module's records and saves
 * them as the module's file; import takes a file deposited for the session, bounds its size, reads
 * it and adds its lines to the store as the signed-in account. Each command stops at the first
 * failing step and returns that step's failure unchanged.
 */
#include "host/host_commands_documents.h"

#include "core/dates.h"
#include "core/json_members.h"
#include "core/profile.h"
#include "documents/csv_export.h"
#include "documents/csv_format.h"
#include "documents/csv_import.h"
#include "documents/document_file_names.h"
#include "documents/pdf_writer.h"
#include "documents/report_documents.h"
#include "host/document_requests.h"
#include "platform/file_saving.h"
#include "training/help_guide.h"
#include "training/training_documents.h"

#include <chrono>

namespace lexora::host {

// A composition failure is returned as is; otherwise documentToJson serializes the A4Document the
// page asked for.
Result<Json> composeDocumentCommand(const CommandCall& call) {
  const auto document = composeRequested(call);
  if (!document) return document.failure();
  return documents::documentToJson(*document);
}

// The entries are moved out of the result into a JSON value; no filtering or ordering happens
// here.
Result<Json> readJournalCommand(const CommandCall& call) {
  auto entries = latestJournalEntries(call.services.store);
  if (!entries) return entries.failure();
  return Json(std::move(entries).value());
}

// The whole chain is checked by the store. anomalieIndex is added only when the verification
// reports one, so an intact journal's answer lacks the key instead of carrying null.
Result<Json> verifyJournalCommand(const CommandCall& call) {
  const auto verification = call.services.store.verifyJournal();
  if (!verification) return verification.failure();
  Json result = {{"intact", verification->intact},
                 {"total", verification->total},
                 {"message", documents::verificationMessage(*verification)}};
  if (verification->anomalieIndex) result["anomalieIndex"] = *verification->anomalieIndex;
  return result;
}

namespace {

// Maps the page's action text. Any other text, the empty one included, gives nullopt, which
// savePdfCommand refuses before composing anything.
std::optional<PdfAction> pdfAction(std::string_view name) {
  if (name == "enregistrer") return PdfAction::Save;
  if (name == "ouvrir") return PdfAction::Open;
  if (name == "partager") return PdfAction::Share;
  return std::nullopt;
}

// Milliseconds since the epoch on the system clock. This is the moment stamped into the names of
// saved or opened module documents.
std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The name the file takes: a module document saved or opened carries the
// moment, so successive saves never replace each other; a shared one keeps
// one name.
std::string pdfFileName(const CommandCall& call, const documents::A4Document& document, PdfAction action) {
  const std::string& requested = textArgument(call, "document");
  // Synthesis, journal and team documents take names that depend only on the orientation, whatever
  // the action, so repeated saves of them share one name.
  if (requested == "synthese") return documents::synthesisFileName(document.orientation);
  if (requested == "journal") return documents::journalFileName(document.orientation);
  if (requested == "equipe") return documents::teamFileName(document.orientation);
  // Training documents are named from their nature and moduleId, with no moment. A requested name
  // that parses as a training nature never reaches the module naming below.
  if (const auto nature = training::parseTrainingNature(requested)) {
    return training::trainingFileName(*nature, textArgument(call, "moduleId"));
  }
  if (requested == "guide") return training::helpGuideFileName();
  // Only module documents get here. Share passes no moment, so each share of the same document
  // reuses one name. Save and Open stamp the current milliseconds.
  const std::optional<std::int64_t> moment =
      action == PdfAction::Share ? std::nullopt : std::optional<std::int64_t>(nowMs());
  return documents::moduleDocumentFileName(textArgument(call, "moduleId"), document.typeDocument,
                                           document.orientation, moment);
}

}  // namespace

// The name is chosen after composition because it reads the composed document's orientation and
// typeDocument. A render failure stops the command before any name is built.
Result<RenderedPdf> renderRequestedPdf(const CommandCall& call, PdfAction action) {
  const auto document = composeRequested(call);
  if (!document) return document.failure();
  auto pdf = documents::renderPdf(*document);
  if (!pdf) return pdf.failure();
  return RenderedPdf{.bytes = std::move(pdf).value(), .fileName = pdfFileName(call, *document, action)};
}

// The action is checked first, so an unknown action costs no composition or rendering.
Result<Json> savePdfCommand(const CommandCall& call) {
  const auto action = pdfAction(textArgument(call, "action"));
  if (!action) return Error{"Action inconnue : enregistrer, ouvrir ou partager attendue."};
  const auto pdf = renderRequestedPdf(call, *action);
  if (!pdf) return pdf.failure();
  // ouvrirApres is set only for Open. Share and Save are saved alike here and differ only in the
  // file name pdfFileName gives.
  const platform::SavePlace place{.dossierApp = core::applicationFolderName(),
                        .nomFichier = pdf->fileName,
                        .ouvrirApres = *action == PdfAction::Open};
  auto path = platform::saveLocalBytes(place, pdf->bytes, call.services.documents, call.services.launcher);
  if (!path) return path.failure();
  return Json{{"chemin", std::move(path).value()}, {"nomFichier", pdf->fileName}};
}

namespace {

// A moduleId that names no module fails with a message quoting the id, for example "Module inconnu
// : x.".
Result<const core::ModuleDefinition*> requestedModule(const CommandCall& call) {
  const std::string& id = textArgument(call, "moduleId");
  const core::ModuleDefinition* module = core::moduleById(id);
  if (module == nullptr) return Error{"Module inconnu : " + id + "."};
  return module;
}

}  // namespace

// The module is resolved before its records are read, since requestedRecords needs its definition.
// The name uses the module id and the business date of the current instant, and lines is the
// number of records written.
Result<CsvExport> requestedCsv(const CommandCall& call, bool training) {
  const auto module = requestedModule(call);
  if (!module) return module.failure();
  const auto records = requestedRecords(call, **module, training);
  if (!records) return records.failure();
  return CsvExport{
      .text = documents::exportCsv(**module, *records),
      .fileName = documents::csvFileName((*module)->id, core::businessDate(std::chrono::system_clock::now())),
      .lines = records->size()};
}

Result<Json> exportCsvCommand(const CommandCall& call) {
  // The entrainement flag picks the training records or the real ones for both the selection and
  // the file.
  const auto csv = requestedCsv(call, call.arguments.at("entrainement").get<bool>());
  if (!csv) return csv.failure();
  const platform::SavePlace place{.dossierApp = core::applicationFolderName(), .nomFichier = csv->fileName};
  auto path = platform::saveLocalBytes(place, csv->text, call.services.documents, call.services.launcher);
  if (!path) return path.failure();
  return Json{{"chemin", *path},
              {"nomFichier", csv->fileName},
              {"lignes", csv->lines},
              {"message", documents::csvExportMessage(csv->lines, *path)}};
}

// Every file the export writes can be imported back.
static_assert(kMaxDocumentIds <= documents::kMaxCsvRecords);

// An unknown module is refused before the deposit is taken.
Result<Json> importCsvCommand(const CommandCall& call) {
  const auto module = requestedModule(call);
  if (!module) return module.failure();
  // The deposit named by depot is taken for this call's session; a failure there ends the import.
  auto deposited = call.services.deposits.take(textArgument(call, "depot"), call.session);
  if (!deposited) return deposited.failure();
  // Read whole in memory: a file over the bound is refused unread.
  if ((*deposited)->size() > documents::kMaxCsvBytes) return Error{std::string(documents::kCsvTooLargeMessage)};
  // The deposit is read only after the size check above has passed.
  const auto bytes = readDeposit(**deposited);
  if (!bytes) return bytes.failure();
  // New records are credited to the account's identifiant and stamped with one current instant;
  // the entrainement flag marks them as training or not.
  const auto imported = documents::importCsv(call.services.store, **module, *bytes,
                                             core::textMember(*call.account, "identifiant"),
                                             call.arguments.at("entrainement").get<bool>(), core::systemNow());
  if (!imported) return imported.failure();
  // The counts and the message come from the import summary as computed there.
  return Json{{"importees", imported->importees}, {"refusees", imported->refusees}, {"message", imported->message}};
}

}  // namespace lexora::host
