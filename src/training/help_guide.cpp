/*
 * Assembles the printable user guide from the application profile and the module definitions.
 * generalSections gives the fixed opening sections, moduleSection describes one module from its
 * name, central object, first document and first fields, and helpGuideDocument puts them in that
 * order into an unsigned A4 document. The guide therefore follows the module definitions, with no
 * per-module text to maintain.
 */
#include "training/help_guide.h"

#include "core/profile.h"
#include "core/schema.h"
#include "documents/document_file_names.h"

#include <algorithm>

namespace lexora::training {

namespace {

using documents::DocumentSection;
using documents::SectionFrame;

// A module's official document, or the fallback when it has none.
std::string firstDocumentName(const core::ModuleDefinition& module) {
  return module.documents.empty() ? "Pièce A4" : std::string(module.documents.front().nom);
}

// Joins the labels of up to count fields in definition order with ", "; count 6 with 3 fields
// gives all 3, and a module with no fields gives empty text, so the line then reads "Champs
// principaux : .".
std::string firstFieldLabels(const core::ModuleDefinition& module, std::size_t count) {
  std::string labels;
  const std::size_t shown = std::min(count, module.champs.size());
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) labels += ", ";
    labels += module.champs[i].libelle;
  }
  return labels;
}

// appName is inserted into the first section's text; the numbering "1." to "3." is part of the
// titles.
std::vector<DocumentSection> generalSections(std::string_view appName) {
  return {
      {.titre = "1. Travail 100 % hors ligne et données sur votre appareil",
       .encadre = SectionFrame::Simple,
       .paragraphes = {"Toutes vos données dans " + std::string(appName) +
                           " sont enregistrées directement sur votre téléphone ou votre ordinateur.",
                       "Aucune connexion Internet n'est demandée pour saisir vos fiches, rechercher, filtrer, "
                       "calculer, imprimer ou enregistrer vos documents PDF et CSV."}},
      {.titre = "2. Mises à jour ponctuelles sans perte de données",
       .encadre = SectionFrame::Simple,
       .paragraphes = {"Aucune mise à jour ne se lance toute seule en arrière-plan. Ouvrez « Mises à jour & "
                       "Nouveautés » quand vous le souhaitez pour lire le journal des améliorations en français "
                       "clair ou vérifier si une nouvelle version certifiée est disponible.",
                       "Avant chaque mise à jour, une sauvegarde locale automatique protège vos dossiers."}},
      {.titre = "3. Sauvegardes chiffrées et verrouillage par code PIN",
       .encadre = SectionFrame::Simple,
       .paragraphes = {"Dans Paramètres, exportez régulièrement une sauvegarde chiffrée protégée par votre phrase "
                       "secrète. Verrouillez votre session en un geste avec le bouton cadenas en haut à droite."}},
  };
}

// Unlike the general sections, no frame is set here; at most six field labels are shown.
DocumentSection moduleSection(const core::ModuleDefinition& module) {
  return {.titre = "Module : " + std::string(module.nom) + " (" + std::string(module.objetCentral) + ")",
          .paragraphes = {"Document officiel associé : " + firstDocumentName(module) + ".",
                          "Champs principaux : " + firstFieldLabels(module, 6) + "."},
          .points = {"Appuyez sur « + » pour créer un nouvel enregistrement.",
                     "Ouvrez une ligne pour consulter la fiche complète, partager sur WhatsApp, afficher « Aperçu "
                     "& PDF A4 » ou « Imprimer ».",
                     "Utilisez « Fiche vierge » en tête de liste pour imprimer un relevé papier de terrain."}};
}

}  // namespace

documents::A4Document helpGuideDocument(const documents::DocumentIdentity& identity, documents::Orientation orientation,
                                        const std::string& today) {
  // The profile's name, version and short code go into the title, the subtitle and the reference
  // "AIDE-<short code>".
  const auto& profile = core::appProfile();
  documents::A4Document document{
      .titre = "Guide d'utilisation hors ligne — " + std::string(profile.nom),
      .sousTitre = "Manuel pratique pas-à-pas · Version " + std::string(profile.version),
      .reference = "AIDE-" + std::string(profile.codeCourt),
      .dateDocument = today,
      .structure = identity,
      .orientation = orientation,
      .typeDocument = documents::DocumentKind::Fiche,
      .sections = generalSections(profile.nom),
      .signable = false};
  // Module sections follow the order of core::modules(), after the three general ones.
  for (const core::ModuleDefinition& module : core::modules()) document.sections.push_back(moduleSection(module));
  return document;
}

// The name depends only on the short code, not on the orientation or the date.
std::string helpGuideFileName() { return "Guide-Aide-" + documents::lowerShortCode() + ".pdf"; }

}  // namespace lexora::training
