/*
 * Backs the training screen. It lists each module with its count of training records and the
 * learner's stored result, serves a module's quiz, and grades answers. It also builds certificates
 * or diplomas, either as JSON for the viewer or as a saved PDF. Results are keyed by learnerOf.
 * requestedCertificate is shared by the compose and save commands, so both check nature, moduleId
 * and orientation in the same way.
 */
#include "host/host_commands_training.h"

#include "core/json_members.h"
#include "core/profile.h"
#include "documents/certificate.h"
#include "platform/file_saving.h"
#include "training/certificates.h"
#include "training/quiz.h"
#include "training/training_results.h"

#include <algorithm>

namespace lexora::host {

namespace {

// Resolves moduleId to its definition; an unknown id becomes an error that names it.
Result<const core::ModuleDefinition*> trainingModule(const CommandCall& call) {
  const std::string& id = textArgument(call, "moduleId");
  const core::ModuleDefinition* module = core::moduleById(id);
  if (module == nullptr) return Error{"Module inconnu : " + id + "."};
  return module;
}

// Orientation is optional and defaults to portrait; a value that parseOrientation rejects is an
// error, not a fallback.
Result<documents::Orientation> certificateOrientation(const CommandCall& call) {
  const auto found = call.arguments.find("orientation");
  if (found == call.arguments.end()) return documents::Orientation::Portrait;
  const auto orientation = documents::parseOrientation(found->get_ref<const std::string&>());
  if (!orientation) return Error{"Orientation inconnue : portrait ou landscape attendue."};
  return *orientation;
}

// A diplome ignores moduleId and takes an optional reference. A certificat needs moduleId, which
// is checked here because the argument table marks it optional. Any other nature is refused.
Result<documents::Certificate> requestedCertificate(const CommandCall& call) {
  const auto orientation = certificateOrientation(call);
  if (!orientation) return orientation.failure();
  const std::string& nature = textArgument(call, "nature");
  if (nature == "diplome") {
    const auto reference = call.arguments.find("reference");
    return training::diploma(call.services.store, learnerOf(call),
                             reference == call.arguments.end()
                                 ? std::nullopt
                                 : std::optional<std::string>(reference->get<std::string>()),
                             *orientation, core::systemNow());
  }
  if (nature != "certificat") return Error{"Nature inconnue : certificat ou diplome attendue."};
  if (!call.arguments.contains("moduleId")) {
    return Error{"Argument manquant ou invalide : moduleId (texte attendu)."};
  }
  const auto module = trainingModule(call);
  if (!module) return module.failure();
  return training::moduleCertificate(call.services.store, learnerOf(call), **module, *orientation,
                                     core::systemNow());
}

}  // namespace

// With no account, the learner is the empty string.
std::string learnerOf(const CommandCall& call) {
  if (!call.account) return {};
  std::string name = core::textMember(*call.account, "nom_complet");
  return name.empty() ? core::textMember(*call.account, "identifiant") : name;
}

Result<Json> readTrainingCommand(const CommandCall& call) {
  const std::string learner = learnerOf(call);
  // A store that cannot be read leaves the cards without marks.
  auto results = training::readResults(call.services.store, learner);
  Json modules = Json::array();
  for (const core::ModuleDefinition& module : core::modules()) {
    auto records = call.services.store.readAll(module.table);
    // Counts the records flagged est_formation in the module's table; an unreadable table counts 0
    // instead of failing the screen.
    const auto count = records ? std::count_if(records->begin(), records->end(),
                                               [](const Json& record) {
                                                 return core::flagMember(record, "est_formation");
                                               })
                               : 0;
    Json entry = {{"moduleId", module.id}, {"fichesEntrainement", count}, {"resultat", nullptr}};
    // resultat stays null when the learner has no result for this module, or when results could
    // not be read.
    if (results) {
      const auto found = std::find_if(results->begin(), results->end(),
                                      [&](const training::TrainingResult& r) { return r.moduleId == module.id; });
      if (found != results->end()) entry["resultat"] = training::resultToJson(*found);
    }
    modules.push_back(std::move(entry));
  }
  return Json{{"apprenant", learner}, {"modules", std::move(modules)}};
}

Result<Json> quizCommand(const CommandCall& call) {
  const auto module = trainingModule(call);
  if (!module) return module.failure();
  Json questions = Json::array();
  // Only the id, statement and options of each question are copied out.
  for (const training::QuizQuestion& question : training::quizFor(**module)) {
    questions.push_back({{"id", question.id}, {"enonce", question.enonce}, {"options", question.options}});
  }
  return questions;
}

Result<Json> gradeCommand(const CommandCall& call) {
  const auto module = trainingModule(call);
  if (!module) return module.failure();
  const Json& given = call.arguments.at("reponses");
  // Answers are read as q1, q2, and so on, up to the size of QuizAnswers. A key that is missing,
  // not an unsigned integer, or not below 3 leaves its slot untouched. Example: {q1: 2, q2: 5, q3:
  // "1"} fills only the first slot, with 2.
  training::QuizAnswers answers;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const auto found = given.find("q" + std::to_string(i + 1));
    if (found != given.end() && found->is_number_unsigned() && found->get<std::uint64_t>() < 3) {
      answers[i] = found->get<std::size_t>();
    }
  }
  auto grading = training::gradeQuiz(call.services.store, learnerOf(call), **module, answers, core::systemNow());
  if (!grading) return grading.failure();
  return Json{{"message", grading->message}, {"resultat", training::resultToJson(grading->result)}};
}

Result<Json> composeCertificateCommand(const CommandCall& call) {
  const auto certificate = requestedCertificate(call);
  if (!certificate) return certificate.failure();
  return documents::certificateToJson(*certificate);
}

Result<Json> saveCertificateCommand(const CommandCall& call) {
  const std::string& action = textArgument(call, "action");
  // The action is checked before anything is built, so an unknown action writes no file. Only
  // "ouvrir" opens the saved PDF; "enregistrer" and "partager" are saved the same way here.
  if (action != "enregistrer" && action != "ouvrir" && action != "partager") {
    return Error{"Action inconnue : enregistrer, ouvrir ou partager attendue."};
  }
  const auto certificate = requestedCertificate(call);
  if (!certificate) return certificate.failure();
  auto pdf = documents::renderCertificatePdf(*certificate);
  if (!pdf) return pdf.failure();
  const std::string fileName = documents::certificateFileName(*certificate);
  const platform::SavePlace place{
      .dossierApp = core::applicationFolderName(), .nomFichier = fileName, .ouvrirApres = action == "ouvrir"};
  auto path = platform::saveLocalBytes(place, *pdf, call.services.documents, call.services.launcher);
  if (!path) return path.failure();
  return Json{{"chemin", std::move(path).value()}, {"nomFichier", fileName}};
}

std::vector<CommandSpec> trainingCommands() {
  using enum ArgumentType;
  // Both certificate commands share these optional arguments, and saving adds action; the optional
  // ones are validated in requestedCertificate.
  const std::vector<ArgumentSpec> certificate = {{"nature", Text},
                                                 {.name = "moduleId", .type = Text, .required = false},
                                                 {.name = "reference", .type = Text, .required = false},
                                                 {.name = "orientation", .type = Text, .required = false}};
  std::vector<ArgumentSpec> saving = certificate;
  saving.push_back({"action", Text});
  return {
      {.name = "lire_formation", .access = kSignedIn, .run = readTrainingCommand},
      {.name = "quiz_formation", .arguments = {{"moduleId", Text}}, .access = kSignedIn, .run = quizCommand},
      {.name = "noter_evaluation",
       .arguments = {{"moduleId", Text}, {"reponses", Object}},
       .access = kSignedIn,
       .run = gradeCommand},
      {.name = "composer_certificat", .arguments = certificate, .access = kSignedIn, .run = composeCertificateCommand},
      {.name = "enregistrer_certificat", .arguments = saving, .access = kSignedIn, .run = saveCertificateCommand},
  };
}

}  // namespace lexora::host
