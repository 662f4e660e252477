/*
 * Holds the program's built-in news journal as data and turns it into JSON for display. changeLog
 * builds the version list, changeCategoryName gives each entry's category its displayed name, and
 * changeLogJson walks both to produce the list the screen reads.
 */
#include "training/change_log.h"

namespace lexora::training {

namespace {

// The five workspaces, shared by the summary and the first entry so both list them alike.
constexpr std::string_view kFiveSpaces =
    "Dossiers juridiques & Contentieux, Audiences, Rôles & Délais, Consultations juridiques, "
    "Conventions d'honoraires & Provisions, Actes, Conclusions & Pièces";

}  // namespace

// Nouveautes breaks out to the final return, so that return also covers any value outside the
// three enumerators.
std::string_view changeCategoryName(ChangeCategory category) {
  switch (category) {
    case ChangeCategory::Ameliorations:
      return "Améliorations";
    case ChangeCategory::Corrections:
      return "Corrections";
    case ChangeCategory::Nouveautes:
      break;
  }
  return "Nouveautés";
}

std::vector<ChangeLogVersion> changeLog(std::string_view runningVersion) {
  using enum ChangeCategory;
  // Newest version first; one version is listed.
  std::vector<ChangeLogVersion> versions{
      {.version = "2.1.0",
       .date = "01/12/2026",
       .resume = "Version complète prête à travailler sans connexion Internet avec vos 5 espaces métier (" +
                 std::string(kFiveSpaces) + ").",
       .changements = {
           {Nouveautes, "Vos 5 espaces de travail sont prêts dès l'ouverture : " + std::string(kFiveSpaces) + "."},
           {Nouveautes,
            "Aperçu sur feuille A4, impression directe et enregistrement en document PDF propre pour vos fiches, "
            "vos tableaux, vos certificats et vos bilans."},
           {Nouveautes,
            "Nouvel écran Mises à jour et Nouveautés pour vérifier en un clic si une amélioration officielle est "
            "disponible, sans jamais perdre vos données."},
           {Ameliorations,
            "Formulaires rapides sur téléphone (deux ou trois cases côte à côte), montants clairs avec espaces de "
            "milliers et mode sombre conservé même après verrouillage."},
           {Corrections,
            "Le bouton Retour du téléphone ferme proprement la fenêtre ouverte sans jamais vous faire sortir "
            "brusquement de l'application."},
       }}};
  // The newest entry's number is always replaced by the running program's, so the literal above
  // never shows; its date and texts stay as written.
  versions.front().version = std::string(runningVersion);
  return versions;
}

nlohmann::json changeLogJson(std::string_view runningVersion) {
  nlohmann::json list = nlohmann::json::array();
  for (const ChangeLogVersion& version : changeLog(runningVersion)) {
    nlohmann::json entries = nlohmann::json::array();
    for (const ChangeEntry& entry : version.changements) {
      // Categories are written as their displayed French names, not as enum numbers.
      entries.push_back({{"categorie", std::string(changeCategoryName(entry.categorie))}, {"texte", entry.texte}});
    }
    list.push_back({{"version", version.version},
                    {"date", version.date},
                    {"resume", version.resume},
                    {"changements", std::move(entries)}});
  }
  return list;
}

}  // namespace lexora::training
