/*
 * Tests helpGuideDocument and helpGuideFileName. The guide is an A4Document built from an
 * identity, an orientation and a date. It has a fixed title and reference, is not signable and has
 * no headers. Three framed general sections come first, then one unframed section per module in
 * modules() order. Module sections are checked against the module definitions themselves, so the
 * expectations follow changes to the schema.
 */
#include "core/schema.h"
#include "training/help_guide.h"

#include <gtest/gtest.h>

namespace lexora::training {
namespace {

using documents::Orientation;
using documents::SectionFrame;

// Defaults to portrait and fills only the organisation name, which the guide must carry into its
// structure.
documents::A4Document guide(Orientation orientation = Orientation::Portrait) {
  return helpGuideDocument(documents::DocumentIdentity{.nomOrganisme = "Cabinet"}, orientation, "14/12/2026");
}

TEST(HelpGuide, HeadsTheGuideUnsignedWithItsReference) {
  const auto document = guide();
  EXPECT_EQ(document.titre, "Guide d'utilisation hors ligne — TALMOR Lexora Pro");
  // LEXORA_VERSION is a string macro joined to the literal at compile time, so the subtitle
  // follows the build's version.
  EXPECT_EQ(document.sousTitre, "Manuel pratique pas-à-pas · Version " LEXORA_VERSION);
  EXPECT_EQ(document.reference, "AIDE-LEX");
  EXPECT_EQ(document.dateDocument, "14/12/2026");
  EXPECT_EQ(document.structure.nomOrganisme, "Cabinet");
  EXPECT_FALSE(document.signable);
  EXPECT_TRUE(document.entetes.empty());
  EXPECT_EQ(guide(Orientation::Landscape).orientation, Orientation::Landscape);
}

TEST(HelpGuide, HoldsThreeFramedGeneralSectionsThenOnePerModule) {
  const auto document = guide();
  // Eight sections means three general ones plus five module ones; the loop below reads
  // modules().at(0) to at(4).
  ASSERT_EQ(document.sections.size(), 8U);
  const std::vector<std::string> general = {"1. Travail 100 % hors ligne et données sur votre appareil",
                                            "2. Mises à jour ponctuelles sans perte de données",
                                            "3. Sauvegardes chiffrées et verrouillage par code PIN"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(document.sections[i].titre, general[i]);
    EXPECT_EQ(document.sections[i].encadre, SectionFrame::Simple);
  }
  EXPECT_EQ(document.sections[0].paragraphes.at(0),
            "Toutes vos données dans TALMOR Lexora Pro sont enregistrées directement sur votre téléphone ou votre "
            "ordinateur.");
  EXPECT_EQ(document.sections[1].paragraphes.at(1),
            "Avant chaque mise à jour, une sauvegarde locale automatique protège vos dossiers.");
  for (std::size_t i = 0; i < 5; ++i) {
    const auto& module = core::modules().at(i);
    const auto& section = document.sections[3 + i];
    // A module section's title joins the module's name and its central object in parentheses.
    EXPECT_EQ(section.titre, "Module : " + std::string(module.nom) + " (" + std::string(module.objetCentral) + ")");
    EXPECT_EQ(section.encadre, SectionFrame::None);
    EXPECT_EQ(section.points.size(), 3U);
    EXPECT_EQ(section.points.at(0), "Appuyez sur « + » pour créer un nouvel enregistrement.");
  }
}

TEST(HelpGuide, NamesEachModulesDocumentAndFirstSixFields) {
  const auto& module = core::modules().front();
  const auto document = guide();
  const auto& section = document.sections.at(3);
  // A module without documents is announced as "Pièce A4" in place of its first document's name.
  const std::string name = module.documents.empty() ? "Pièce A4" : std::string(module.documents.front().nom);
  EXPECT_EQ(section.paragraphes.at(0), "Document officiel associé : " + name + ".");
  std::string labels;
  // Joins at most six field labels with ", ", or fewer when the module has fewer fields.
  for (std::size_t i = 0; i < 6 && i < module.champs.size(); ++i) {
    labels += (i == 0 ? "" : ", ") + std::string(module.champs[i].libelle);
  }
  EXPECT_EQ(section.paragraphes.at(1), "Champs principaux : " + labels + ".");
  // Also pins the first label's text, so a change to the first field's label fails here as well as
  // above.
  EXPECT_EQ(section.paragraphes.at(1).rfind("Champs principaux : Réf. dossier, ", 0), 0U);
}

TEST(HelpGuide, SavesUnderOneName) { EXPECT_EQ(helpGuideFileName(), "Guide-Aide-lex.pdf"); }

}  // namespace
}  // namespace lexora::training
