/*
 * Builds a module's five-question evaluation from its definition: the module's name, central
 * object, a chosen field and a document fill fixed question texts. The correct option's position
 * in each question is fixed, and gradeQuiz and the answer key both use bonneIndex, so moving an
 * option means changing that index too.
 */
#include "training/quiz.h"

namespace lexora::training {

namespace {

// French quotation marks with a space inside each.
std::string inGuillemets(std::string_view text) { return "« " + std::string(text) + " »"; }

// The first required field's label, else the first field's, else "Référence".
std::string askedField(const core::ModuleDefinition& module) {
  for (const core::FieldDefinition& field : module.champs) {
    if (field.obligatoire) return std::string(field.libelle);
  }
  if (!module.champs.empty()) return std::string(module.champs.front().libelle);
  return "Référence";
}

// The module's first listed document, else a name made from the module's name.
std::string askedDocument(const core::ModuleDefinition& module) {
  if (!module.documents.empty()) return std::string(module.documents.front().nom);
  return "Document " + std::string(module.nom) + " A4";
}

}  // namespace

std::array<QuizQuestion, kQuestionCount> quizFor(const core::ModuleDefinition& module) {
  const std::string name = inGuillemets(module.nom);
  const std::string object(module.objetCentral);
  const std::string field = askedField(module);
  const std::string document = askedDocument(module);
  // Correct positions are 0 for q1, 1 for q2, 1 for q3, 0 for q4 and 1 for q5; each question has
  // three options.
  return {{
      {.id = "q1",
       .enonce = "Quel objet métier principal gère le module " + name + " ?",
       .options = {object, "Un compte cloud distant", "Un réglage d'imprimante système"},
       .bonneIndex = 0,
       .explication = "Le module " + name + " est dédié à la gestion complète de " + inGuillemets(object) +
                      " sur votre appareil."},
      {.id = "q2",
       .enonce = "Lequel de ces champs appartient au formulaire du module " + name + " ?",
       .options = {"Clé API distante", field, "Mot de passe serveur"},
       .bonneIndex = 1,
       .explication = "Le champ " + inGuillemets(field) + " fait partie des informations métier saisies dans ce module."},
      {.id = "q3",
       .enonce = "Quel document officiel ce module permet-il d'éditer ?",
       .options = {"Aucun document", document, "Une page web externe"},
       .bonneIndex = 1,
       .explication = "Chaque fiche ou liste permet d'éditer, d'imprimer et d'enregistrer en PDF A4 " +
                      inGuillemets(document) + "."},
      {.id = "q4",
       .enonce = "Où sont enregistrées vos données saisies en mode formation ?",
       .options = {"Dans un espace d'entraînement isolé qui ne modifie jamais les données réelles",
                   "Elles remplacent définitivement les données réelles de l'entreprise",
                   "Sur un serveur externe sur Internet"},
       .bonneIndex = 0,
       .explication = "Le mode formation isole strictement vos essais afin de ne jamais mélanger l'entraînement et "
                      "vos vraies opérations."},
      {.id = "q5",
       .enonce = "Comment utiliser l'application sur le terrain en cas de coupure de courant ou de saisie papier ?",
       .options = {"Attendre une connexion Internet obligatoire",
                   "Imprimer une Fiche vierge depuis la liste puis reporter sans doublon dans l'application",
                   "Supprimer la base locale avant chaque saisie"},
       .bonneIndex = 1,
       .explication = "La Fiche vierge papier permet de noter les opérations sur le terrain puis de les reporter "
                      "proprement sans doublon."},
  }};
}

}  // namespace lexora::training
