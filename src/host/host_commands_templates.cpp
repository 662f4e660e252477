/*
 * Serves the template commands: it lists the templates folder with each file's placeholders, adds
 * and removes templates, and fills a template for one record into a saved document with an
 * optional PDF. Filling reads the record and checks that it belongs to the requested mode
 * (training or real). It then gathers the structure, the linked file and the user's answers into a
 * TemplateContext, and resolves each placeholder through placeholderValue. The file is saved first
 * and then journaled as DOCUMENT_MODELE. PDF conversion is only started after the save, and its
 * failure only adds to the message.
 */
#include "host/host_commands_templates.h"

#include "core/dates.h"
#include "core/json_members.h"
#include "core/organisation_settings.h"
#include "core/profile.h"
#include "core/schema.h"
#include "documents/document_composition.h"
#include "host/file_deposits.h"
#include "platform/file_saving.h"
#include "store/settings.h"
#include "templates/linked_file.h"
#include "templates/pdf_conversion.h"
#include "templates/template_archive.h"
#include "templates/template_library.h"
#include "templates/template_values.h"

#include <chrono>
#include <map>
#include <filesystem>

namespace lexora::host {

namespace {

// Bounds on the reponses object: at most 100 entries, each a string of at most 4000 bytes; any
// breach refuses the whole call.
constexpr std::size_t kMaxTemplateAnswers = 100;
constexpr std::size_t kMaxTemplateAnswerBytes = 4000;

// Dereferences call.account, so it relies on the caller being signed in, as the
// creer_document_modele row requires.
std::string templateActingUser(const CommandCall& call) { return core::textMember(*call.account, "identifiant"); }

// Puts each placeholder name into "connus" or "inconnus", and adds its question when
// placeholderQuestion gives one, independently of that split. When the placeholders cannot be
// read, the three lists stay empty and "erreur" carries the reason, so one bad file does not fail
// the whole listing.
Json templateListing(std::string_view bytes, templates::TemplateFormat format) {
  Json listing = {{"connus", Json::array()}, {"inconnus", Json::array()}, {"questions", Json::array()}};
  const auto names = templates::templatePlaceholders(bytes, format);
  if (!names) {
    listing["erreur"] = names.failure().message;
    return listing;
  }
  for (const std::string& name : *names) {
    listing[templates::isKnownPlaceholder(name) ? "connus" : "inconnus"].push_back(name);
    if (const auto question = templates::placeholderQuestion(name)) listing["questions"].push_back(*question);
  }
  return listing;
}

// A template that cannot be read still gets an entry of the same shape with its error, so the page
// can show every file. pdfPossible only reports whether a LibreOffice program is found in the
// system environment.
Result<Json> listTemplatesCommand(const CommandCall& call) {
  const auto files = templates::listTemplates(call.services.documents);
  if (!files) return files.failure();
  Json listed = Json::array();
  for (const templates::TemplateFile& file : *files) {
    Json entry = {{"nom", file.name}, {"format", file.format == templates::TemplateFormat::Docx ? "docx" : "odt"}};
    const auto bytes = templates::readTemplate(call.services.documents, file.name);
    if (bytes) {
      entry.update(templateListing(*bytes, file.format));
    } else {
      entry.update({{"connus", Json::array()}, {"inconnus", Json::array()}, {"questions", Json::array()},
                    {"erreur", bytes.failure().message}});
    }
    listed.push_back(std::move(entry));
  }
  return Json{{"modeles", std::move(listed)},
              {"dossier", templates::templatesFolder(call.services.documents).string()},
              {"pdfPossible", templates::libreOfficeProgram(platform::systemEnvironment).has_value()}};
}

Result<Json> addTemplateCommand(const CommandCall& call) {
  // The deposit is looked up under this call's session; if take fails, its error is returned
  // unchanged.
  auto deposited = call.services.deposits.take(textArgument(call, "depot"), call.session);
  if (!deposited) return deposited.failure();
  // Read whole in memory: a file over the bound is refused unread.
  if ((*deposited)->size() > templates::kMaxTemplateBytes) return Error{"Modèle refusé : le fichier dépasse 20 Mo."};
  const auto bytes = readDeposit(**deposited);
  if (!bytes) return bytes.failure();
  const std::string& name = textArgument(call, "nomFichier");
  // addTemplate decides whether the name and bytes are accepted; the reply echoes the name as
  // given.
  if (const Status added = templates::addTemplate(call.services.documents, name, *bytes); !added) return added.failure();
  return Json{{"nom", name}, {"message", "Modèle ajouté : " + name + "."}};
}

Result<Json> removeTemplateCommand(const CommandCall& call) {
  const std::string& name = textArgument(call, "nom");
  if (const Status removed = templates::removeTemplate(call.services.documents, name); !removed) return removed.failure();
  return Json{{"message", "Modèle retiré : " + name + "."}};
}

// Copies the answers object into a map of question to text, so the keys come out sorted. Example:
// {"q": "oui"} gives q -> "oui", while {"q": 3} fails with a message naming q.
Result<std::map<std::string, std::string>> templateAnswers(const Json& answers) {
  if (answers.size() > kMaxTemplateAnswers) return Error{"Trop de réponses pour ce modèle."};
  std::map<std::string, std::string> read;
  for (const auto& [question, answer] : answers.items()) {
    if (!answer.is_string() || answer.get_ref<const std::string&>().size() > kMaxTemplateAnswerBytes) {
      return Error{"Réponse invalide à la question « " + question + " »."};
    }
    read.emplace(question, answer.get<std::string>());
  }
  return read;
}

// Joins names as placeholders: {a, b} gives "{{a}}, {{b}}", and an empty list gives an empty
// string.
std::string unknownPlaceholdersText(const std::vector<std::string>& unknown) {
  std::string text;
  for (const std::string& name : unknown) text += (text.empty() ? "" : ", ") + ("{{" + name + "}}");
  return text;
}

Result<Json> createTemplateDocumentCommand(const CommandCall& call) {
  const std::string& moduleId = textArgument(call, "moduleId");
  const core::ModuleDefinition* module = core::moduleById(moduleId);
  if (module == nullptr) return Error{"Module inconnu : " + moduleId + "."};
  auto record = call.services.store.readOne(module->table, textArgument(call, "id"));
  if (!record) return record.failure();
  // A record of the other mode is reported exactly like a missing one, so training and real data
  // do not cross. entrainement is typed Boolean in the argument table, which is why get<bool> is
  // used directly.
  if (!*record || core::flagMember(**record, "est_formation") != call.arguments.at("entrainement").get<bool>()) {
    return Error{"Enregistrement introuvable."};
  }
  const std::string& templateName = textArgument(call, "modele");
  const auto bytes = templates::readTemplate(call.services.documents, templateName);
  if (!bytes) return bytes.failure();
  // A name readTemplate accepted has a template's extension.
  const templates::TemplateFormat format = templates::templateFormatOf(templateName).value();
  auto answers = templateAnswers(call.arguments.at("reponses"));
  if (!answers) return answers.failure();
  auto structure = store::readStructure(call.services.store);
  if (!structure) return structure.failure();
  // A failure reading the linked file stops the command before anything is written.
  auto linked = templates::linkedFileRecord(call.services.store, *module, **record);
  if (!linked) return linked.failure();

  // The context gathers everything placeholderValue may read. The lambda below captures it by
  // reference, so it must outlive fillTemplate, which it does within this scope.
  const templates::TemplateContext context{.module = *module,
                                           .record = **record,
                                           .structure = core::structureWithDefaults(*structure),
                                           .today = core::businessDate(std::chrono::system_clock::now()),
                                           .linkedFile = std::move(linked).value(),
                                           .answers = std::move(answers).value()};
  const auto filled = templates::fillTemplate(
      *bytes, format, [&context](std::string_view name) { return templates::placeholderValue(context, name); });
  if (!filled) return filled.failure();

  // A record without a reference gives an empty one, and the name then starts with " - ". Example:
  // reference D-12 and template Bail.docx give "D-12 - Bail.docx".
  const std::string reference = documents::recordReference(*module, **record).value_or(std::string());
  const std::filesystem::path templatePath(templateName);
  const platform::SavePlace place{
      .dossierApp = core::applicationFolderName(),
      .nomFichier = reference + " - " + templatePath.stem().string() + templatePath.extension().string(),
      .ouvrirApres = true};
  auto path = platform::saveLocalBytes(place, filled->bytes, call.services.documents, call.services.launcher);
  if (!path) return path.failure();
  // The journal entry follows the save, so a journal failure reports an error although the file
  // has already been saved.
  if (auto noted = call.services.store.appendJournal(templateActingUser(call), "DOCUMENT_MODELE", reference, templateName);
      !noted) {
    return noted.failure();
  }

  std::string message = "Document créé : " + *path + ".";
  if (!filled->unknown.empty()) message += " Repères inconnus laissés tels quels : " + unknownPlaceholdersText(filled->unknown) + ".";
  bool pdfStarted = false;
  // The PDF is only started: pdf true means the conversion was launched beside the document, not
  // that the PDF exists yet. Every failure path only extends the message and leaves pdf false.
  if (call.arguments.at("pdf").get<bool>()) {
    const auto program = templates::libreOfficeProgram(platform::systemEnvironment);
    if (!program) {
      message += " PDF non créé : LibreOffice n'est pas installé.";
    } else if (const Status started = templates::startPdfConversion(*program, *path, call.services.launcher); !started) {
      message += " PDF non créé : " + started.failure().message;
    } else {
      pdfStarted = true;
      message += " Le PDF est en cours de création à côté du document.";
    }
  }
  return Json{{"chemin", *path},
              {"nomFichier", std::filesystem::path(*path).filename().string()},
              {"inconnus", filled->unknown},
              {"pdf", pdfStarted},
              {"message", message}};
}

}  // namespace

// Listing and filling need only a signed-in user; adding and removing change the templates folder
// and need the settings right.
std::vector<CommandSpec> templateCommands() {
  using enum ArgumentType;
  return {
      {.name = "lister_modeles", .access = kSignedIn, .run = listTemplatesCommand},
      {.name = "ajouter_modele",
       .arguments = {{"depot", Text}, {"nomFichier", Text}},
       .access = withRight(&accounts::RolePermissions::peutGererParametres),
       .run = addTemplateCommand},
      {.name = "retirer_modele",
       .arguments = {{"nom", Text}},
       .access = withRight(&accounts::RolePermissions::peutGererParametres),
       .run = removeTemplateCommand},
      {.name = "creer_document_modele",
       .arguments = {{"moduleId", Text}, {"id", Text}, {"entrainement", Boolean}, {"modele", Text},
                     {"reponses", Object}, {"pdf", Boolean}},
       .access = kSignedIn,
       .run = createTemplateDocumentCommand},
  };
}

}  // namespace lexora::host
