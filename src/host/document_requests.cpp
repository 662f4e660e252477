/*
 * Builds printable A4 documents from a command call. composeRequested reads the `document`
 * argument, refuses the journal and team documents to roles without the matching right, then hands
 * off to one composer per kind. Each composer resolves its orientation first, then reads the
 * printed identity from the stored structure, then the data it prints, and passes all of it to the
 * documents or training layer. The first failing step returns its error unchanged, so nothing is
 * composed from partial data. requestedRecords turns an ordered id list into stored records of one
 * mode.
 */
#include "host/document_requests.h"

#include "accounts/accounts.h"
#include "accounts/roles.h"
#include "core/characters.h"
#include "core/dates.h"
#include "core/json_members.h"
#include "documents/document_composition.h"
#include "documents/document_identity.h"
#include "documents/report_documents.h"
#include "documents/table_alignment.h"
#include "host/host_commands_training.h"
#include "store/settings.h"
#include "training/help_guide.h"
#include "training/training_documents.h"
#include "training/training_results.h"

#include <chrono>
#include <unordered_map>

namespace lexora::host {

namespace {

using documents::A4Document;
using documents::DocumentKind;
using documents::Orientation;

// The six kinds composeRequested switches on; Training stands for any name parseTrainingNature
// accepts rather than one fixed name.
enum class RequestedDocument { Module, Synthesis, Journal, Team, Training, Guide };

// The date printed on a document, taken from the clock at each call rather than once.
std::string today() { return core::businessDate(std::chrono::system_clock::now()); }

// The same refusal the table gives a missing argument.
Error missingArgument(std::string_view name, std::string_view expected) {
  return Error{"Argument manquant ou invalide : " + std::string(name) + " (" + std::string(expected) + ")."};
}

Result<RequestedDocument> requestedDocument(const CommandCall& call) {
  // `document` is the one required argument of documentRequestArguments, so it has already been
  // checked to be text; names match exactly and case-sensitively.
  const std::string& name = textArgument(call, "document");
  if (name == "module") return RequestedDocument::Module;
  if (name == "synthese") return RequestedDocument::Synthesis;
  if (name == "journal") return RequestedDocument::Journal;
  if (name == "equipe") return RequestedDocument::Team;
  if (training::parseTrainingNature(name)) return RequestedDocument::Training;
  if (name == "guide") return RequestedDocument::Guide;
  return Error{"Document inconnu : module, synthese, journal, equipe, sujet, corrige ou guide attendu."};
}

// The orientation asked for, else the recommended one.
Result<Orientation> requestedOrientation(const CommandCall& call, Orientation recommended) {
  // An absent orientation takes the recommended one, but a present, unknown value is refused
  // rather than defaulted; get_ref relies on the Text type check done before the command runs.
  const auto found = call.arguments.find("orientation");
  if (found == call.arguments.end()) return recommended;
  const auto orientation = documents::parseOrientation(found->get_ref<const std::string&>());
  if (!orientation) return Error{"Orientation inconnue : portrait ou landscape attendue."};
  return *orientation;
}

Result<std::string> requestedTitle(const CommandCall& call) {
  const auto found = call.arguments.find("titre");
  if (found == call.arguments.end()) return std::string();
  const auto& title = found->get_ref<const std::string&>();
  // The limit is on core::characterCount of the title, not on its byte size; an absent title gives
  // an empty string.
  if (core::characterCount(title) > kMaxTitleCharacters) {
    return Error{"Titre trop long : " + std::to_string(kMaxTitleCharacters) + " caractères au plus."};
  }
  return title;
}

Result<documents::DocumentIdentity> identity(store::RecordStore& store) {
  // A store failure while reading the structure is returned as is; otherwise the identity printed
  // on every document is derived from it.
  auto structure = store::readStructure(store);
  if (!structure) return structure.failure();
  return documents::documentIdentity(*structure);
}

}  // namespace

Result<std::vector<Json>> requestedRecords(const CommandCall& call, const core::ModuleDefinition& module,
                                           bool training) {
  const auto found = call.arguments.find("ids");
  if (found == call.arguments.end()) return std::vector<Json>();
  // The size limit is checked before the table is read, so an oversized list costs no store read.
  if (found->size() > kMaxDocumentIds) {
    return Error{"Trop d'enregistrements pour un document : " + std::to_string(kMaxDocumentIds) + " au plus."};
  }
  auto stored = call.services.store.readAll(module.table);
  if (!stored) return stored.failure();
  std::unordered_map<std::string, Json*> byId;
  for (Json& record : stored.value()) {
    // Only records whose est_formation flag equals the requested mode are indexed; if two stored
    // records share an id, emplace keeps the first.
    if (core::flagMember(record, "est_formation") == training) byId.emplace(core::textMember(record, "id"), &record);
  }
  std::vector<Json> records;
  for (const Json& id : *found) {
    // get_ref relies on the TextList type check made before the command runs.
    const auto record = byId.find(id.get_ref<const std::string&>());
    if (record == byId.end() || record->second == nullptr) continue;
    // Moving the record out and nulling its pointer makes a repeated id yield it once: ids
    // ["a","b","a"] give records a and b, and unknown ids add nothing.
    records.push_back(std::move(*record->second));
    record->second = nullptr;
  }
  return records;
}

namespace {

// moduleId, typeDocument and entrainement are optional in the shared argument table, so they are
// checked here with the same refusal text the table gives.
Result<A4Document> composeModuleDocument(const CommandCall& call) {
  const auto moduleId = call.arguments.find("moduleId");
  if (moduleId == call.arguments.end()) return missingArgument("moduleId", "texte attendu");
  const auto kindName = call.arguments.find("typeDocument");
  if (kindName == call.arguments.end()) return missingArgument("typeDocument", "texte attendu");
  const auto training = call.arguments.find("entrainement");
  if (training == call.arguments.end()) return missingArgument("entrainement", "booléen attendu");

  const core::ModuleDefinition* module = core::moduleById(moduleId->get_ref<const std::string&>());
  if (module == nullptr) return Error{"Module inconnu : " + moduleId->get<std::string>() + "."};
  const auto kind = documents::parseDocumentKind(kindName->get_ref<const std::string&>());
  if (!kind) return Error{"Type de document inconnu : fiche, liste ou vierge attendu."};
  const auto orientation =
      requestedOrientation(call, *kind == DocumentKind::Fiche ? Orientation::Portrait : Orientation::Landscape);
  if (!orientation) return orientation.failure();
  auto title = requestedTitle(call);
  if (!title) return title.failure();

  auto printed = identity(call.services.store);
  if (!printed) return printed.failure();
  const auto alignment = call.arguments.find("alignement");
  documents::ModuleDocumentContext context{
      .module = *module,
      .identity = std::move(printed).value(),
      .alignment = documents::sanitiseAlignment(alignment == call.arguments.end() ? Json() : *alignment),
      .today = today()};
  std::vector<Json> records;
  // A blank document reads no records and ignores `ids`, though `entrainement` is still required
  // above.
  if (*kind != DocumentKind::Vierge) {
    auto found = requestedRecords(call, *module, training->get<bool>());
    if (!found) return found.failure();
    records = std::move(found).value();
  }
  return documents::composeDocument(context, records, std::move(title).value(), *orientation, *kind);
}

Result<A4Document> composeSynthesis(const CommandCall& call) {
  const auto orientation = requestedOrientation(call, Orientation::Portrait);
  if (!orientation) return orientation.failure();
  auto printed = identity(call.services.store);
  if (!printed) return printed.failure();
  documents::SynthesisInput input{.identity = std::move(printed).value(), .today = today()};
  // Every module table is read in the order core::modules gives; the first failed read drops the
  // whole synthesis.
  for (const core::ModuleDefinition& module : core::modules()) {
    auto records = call.services.store.readAll(module.table);
    if (!records) return records.failure();
    input.modules.push_back({module, std::move(records).value()});
  }
  return documents::composeSynthesis(input, *orientation);
}

Result<A4Document> composeJournal(const CommandCall& call) {
  const auto orientation = requestedOrientation(call, Orientation::Landscape);
  if (!orientation) return orientation.failure();
  auto printed = identity(call.services.store);
  if (!printed) return printed.failure();
  auto entries = latestJournalEntries(call.services.store);
  if (!entries) return entries.failure();
  std::optional<std::string> verification;
  const auto verified = call.arguments.find("verifie");
  // The journal is verified only when `verifie` is true; a verification that cannot run is an
  // error, while its outcome becomes a printed message.
  if (verified != call.arguments.end() && verified->get<bool>()) {
    const auto result = call.services.store.verifyJournal();
    if (!result) return result.failure();
    verification = documents::verificationMessage(*result);
  }
  return documents::composeJournalDocument(*entries, *printed, verification, today(), *orientation);
}

Result<A4Document> composeTeam(const CommandCall& call) {
  const auto orientation = requestedOrientation(call, Orientation::Portrait);
  if (!orientation) return orientation.failure();
  auto printed = identity(call.services.store);
  if (!printed) return printed.failure();
  auto stored = accounts::readAccounts(call.services.store);
  if (!stored) return stored.failure();
  const Json status = call.services.sharing.status();
  std::optional<std::string> base;
  // The invitation base address is printed only while sharing reports itself active; otherwise
  // none is passed.
  if (status.value("actif", false)) base = core::textMember(status, "url_base");
  return documents::composeTeamDocument(*stored, *printed, base, today(), *orientation);
}

// The subject or answer key of a module's evaluation, for the signed-in
// learner; the answer key shows the learner's stored mark.
Result<A4Document> composeTraining(const CommandCall& call) {
  const auto moduleId = call.arguments.find("moduleId");
  if (moduleId == call.arguments.end()) return missingArgument("moduleId", "texte attendu");
  const core::ModuleDefinition* module = core::moduleById(moduleId->get_ref<const std::string&>());
  if (module == nullptr) return Error{"Module inconnu : " + moduleId->get<std::string>() + "."};
  const auto orientation = requestedOrientation(call, Orientation::Portrait);
  if (!orientation) return orientation.failure();
  auto printed = identity(call.services.store);
  if (!printed) return printed.failure();
  const std::string learner = learnerOf(call);
  auto stored = training::readResult(call.services.store, learner, module->id);
  if (!stored) return stored.failure();
  // readResult gives an optional inside a Result: no stored result prints no mark, not an error.
  const std::optional<int> mark = *stored ? std::optional<int>((*stored)->note) : std::nullopt;
  // Dereferencing is safe because requestedDocument returns Training only when parseTrainingNature
  // parsed this same argument.
  return training::trainingDocument(*training::parseTrainingNature(textArgument(call, "document")), *module, learner,
                                    mark, std::move(printed).value(), today(), *orientation);
}

Result<A4Document> composeGuide(const CommandCall& call) {
  const auto orientation = requestedOrientation(call, Orientation::Portrait);
  if (!orientation) return orientation.failure();
  auto printed = identity(call.services.store);
  if (!printed) return printed.failure();
  return training::helpGuideDocument(*printed, *orientation, today());
}

// The right a fixed document needs beyond an unlocked session, if any.
bool mayRead(const CommandCall& call, RequestedDocument document) {
  // With no signed-in account, the role is read from an empty object.
  const auto rights = accounts::permissionsForRole(core::textMember(call.account.value_or(Json()), "role"));
  // Only these two documents need a role right here; every other kind passes.
  if (document == RequestedDocument::Journal) return rights.peutVoirAudit;
  if (document == RequestedDocument::Team) return rights.peutGererEquipe;
  return true;
}

}  // namespace

std::vector<ArgumentSpec> documentRequestArguments() {
  using enum ArgumentType;
  // Only `document` is required by the table; the other arguments are only type-checked there, and
  // each composer requires those it needs.
  return {{"document", Text},
          {.name = "orientation", .type = Text, .required = false},
          {.name = "moduleId", .type = Text, .required = false},
          {.name = "typeDocument", .type = Text, .required = false},
          {.name = "ids", .type = TextList, .required = false},
          {.name = "titre", .type = Text, .required = false},
          {.name = "alignement", .type = Object, .required = false},
          {.name = "entrainement", .type = Boolean, .required = false},
          {.name = "verifie", .type = Boolean, .required = false}};
}

std::vector<ArgumentSpec> pdfRequestArguments() {
  auto arguments = documentRequestArguments();
  // `action` is appended as a required text argument, after the document arguments.
  arguments.push_back({"action", ArgumentType::Text});
  return arguments;
}

Result<A4Document> composeRequested(const CommandCall& call) {
  const auto document = requestedDocument(call);
  if (!document) return document.failure();
  // Rights are checked before any composer reads the store, and a refusal is marked Forbidden.
  if (!mayRead(call, *document)) return Error{std::string(accounts::RoleRefusals::otherAction), ErrorKind::Forbidden};
  switch (*document) {
    case RequestedDocument::Module:
      return composeModuleDocument(call);
    case RequestedDocument::Synthesis:
      return composeSynthesis(call);
    case RequestedDocument::Journal:
      return composeJournal(call);
    case RequestedDocument::Training:
      return composeTraining(call);
    case RequestedDocument::Guide:
      return composeGuide(call);
    case RequestedDocument::Team:
      // The switch covers every kind, so the return after it is reached only for Team.
      break;
  }
  return composeTeam(call);
}

Result<std::vector<Json>> latestJournalEntries(store::RecordStore& store) {
  // composeJournal reads through this same function, so the printed journal lists the same entries
  // as the journal screen.
  return store.readLatestJournal(documents::kJournalListedEntries);
}

}  // namespace lexora::host
