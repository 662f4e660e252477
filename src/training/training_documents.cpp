/*
 * Produces the printable subject and answer key of a module's evaluation from the same questions
 * gradeQuiz marks. trainingDocument builds a header section that differs by nature, then one
 * section per question; the answer key ticks the correct option and adds the answer and its
 * explanation. trainingFileName names the matching PDF.
 */
#include "training/training_documents.h"

#include "core/profile.h"
#include "core/text.h"
#include "training/quiz.h"
#include "training/training_results.h"

namespace lexora::training {

namespace {

using documents::DocumentSection;
using documents::SectionFrame;

}  // namespace

// Only the exact lowercase, unaccented names match; "Sujet" or "corrigé" give nullopt.
std::optional<TrainingNature> parseTrainingNature(std::string_view name) {
  if (name == "sujet") return TrainingNature::Sujet;
  if (name == "corrige") return TrainingNature::Corrige;
  return std::nullopt;
}

documents::A4Document trainingDocument(TrainingNature nature, const core::ModuleDefinition& module,
                                       const std::string& learner, std::optional<int> storedMark,
                                       documents::DocumentIdentity identity, const std::string& today,
                                       documents::Orientation orientation) {
  const core::AppProfile& profile = core::appProfile();
  // Every difference between subject and answer key hangs on this flag.
  const bool key = nature == TrainingNature::Corrige;
  const std::string name(module.nom);
  const std::string object(module.objetCentral);
  // References are "SUJ-" or "CORR-", the short code, "-" and the uppercased module id.
  documents::A4Document document{
      .titre = (key ? "Corrigé officiel d'évaluation — " : "Sujet d'évaluation officielle — ") + name,
      .sousTitre = std::string(profile.nom) + " · Formation hors ligne certifiante",
      .reference = (key ? "CORR-" : "SUJ-") + std::string(profile.codeCourt) + "-" + moduleCode(module.id),
      .dateDocument = today,
      .structure = std::move(identity),
      .orientation = orientation,
      .typeDocument = documents::DocumentKind::Fiche,
      .signable = false};

  // Without a stored mark the key shows the pass mark, 14.
  if (key) {
    document.sections.push_back(
        {.titre = "Rappel pédagogique & barème (/20)",
         .encadre = SectionFrame::Simple,
         .paragraphes = {"Apprenant : " + learner + " · Module évalué : " + name + " (" + object + ").",
                         "Note validée : " + std::to_string(storedMark.value_or(kPassMark)) +
                             "/20 (seuil officiel : 14/20 — 4 points par bonne réponse)."}});
  } else {
    document.sections.push_back(
        {.titre = "Consignes de l'évaluation (/20)",
         .encadre = SectionFrame::Simple,
         .paragraphes = {"Apprenant : " + learner + " · Module : " + name + " (" + object + ").",
                         "Cochez une seule réponse par question (5 questions × 4 points = 20 points, seuil de "
                         "réussite : 14/20)."}});
  }
  const auto questions = quizFor(module);
  for (std::size_t k = 0; k < questions.size(); ++k) {
    const QuizQuestion& question = questions[k];
    DocumentSection section{.titre = "Question " + std::to_string(k + 1) + "/5 — " + question.enonce};
    for (std::size_t i = 0; i < question.options.size(); ++i) {
      // Only the key ticks an option; the subject prints every option with an empty box, in the
      // same order.
      const bool right = key && i == question.bonneIndex;
      section.points.push_back((right ? "[X] " : "[ ] ") + question.options[i]);
    }
    // Key question sections get the legal frame and two paragraphs; subject question sections set
    // neither.
    if (key) {
      section.encadre = SectionFrame::Juridique;
      section.paragraphes = {"Bonne réponse : " + question.options[question.bonneIndex],
                             "Explication : " + question.explication};
    }
    document.sections.push_back(std::move(section));
  }
  return document;
}

// The module id is used as given, while the short code is lowercased.
std::string trainingFileName(TrainingNature nature, std::string_view moduleId) {
  return (nature == TrainingNature::Corrige ? "corrige-" : "sujet-") + std::string(moduleId) + "-" +
         core::lowerCase(core::appProfile().codeCourt) + ".pdf";
}

}  // namespace lexora::training
