// The synthesis report of the home screen and the printed audit journal.

#include "documents/report_documents.h"
#include "documents/test_inputs.h"

#include "core/record_rules.h"
#include "core/schema.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace lexora::documents {
namespace {

using nlohmann::json;

// Only the name and the currency are set; the synthesis, journal and team documents all take this
// identity.
const DocumentIdentity kIdentity{.nomOrganisme = "Cabinet Ngoma", .devise = "FCFA"};

// Each example gets its computed fields filled and the est_exemple flag, so the synthesis can tell
// example records from real ones.
std::vector<json> examplesOf(const core::ModuleDefinition& definition) {
  std::vector<json> records;
  for (json record : definition.exemples) {
    core::applyComputedFields(definition, record);
    record["est_exemple"] = true;
    records.push_back(std::move(record));
  }
  return records;
}

// Every module gets an entry, in the order of core::modules(); the test relies on index 0 being
// module1 and index 3 being module4.
SynthesisInput sampleInput() {
  SynthesisInput input{.identity = kIdentity, .today = "13/12/2026"};
  for (const core::ModuleDefinition& definition : core::modules()) input.modules.push_back({definition, {}});
  // Module 1: three examples, one real record in another status, one training record.
  input.modules[0].records = examplesOf(module("module1"));
  input.modules[0].records.push_back({{"statut", "Archivé"}, {"est_exemple", false}});
  // Training records count nowhere, so module1 counts 4: three examples and the archived record.
  input.modules[0].records.push_back({{"statut", "En instruction"}, {"est_formation", true}});
  // Module 4: examples only, so its indicators are taken on them.
  input.modules[3].records = examplesOf(module("module4"));
  // This training payment of 999999 must stay out of the totals of 650 000 and 250 000 FCFA.
  input.modules[3].records.push_back({{"montant_verse", 999999}, {"est_formation", true}});
  return input;
}

TEST(ReportDocuments, SynthesisCountsAndIndicators) {
  const A4Document report = composeSynthesis(sampleInput(), Orientation::Portrait);
  EXPECT_EQ(report.titre, "Rapport de synthèse — Cabinet Ngoma");
  EXPECT_EQ(report.sousTitre, "TALMOR Lexora Pro (v" LEXORA_VERSION ")");
  EXPECT_EQ(report.reference, "SYN-LEX");
  EXPECT_EQ(report.dateDocument, "13/12/2026");
  EXPECT_EQ(report.orientation, Orientation::Portrait);
  EXPECT_TRUE(report.signable);
  ASSERT_EQ(report.pairesFiche.size(), 3u);
  EXPECT_EQ(report.pairesFiche[0].libelle, "Entreprise / Structure");
  EXPECT_EQ(report.pairesFiche[0].valeur, "Cabinet Ngoma");
  EXPECT_EQ(report.pairesFiche[1].libelle, "Appareil");
  EXPECT_EQ(report.pairesFiche[1].valeur, "Local");
  EXPECT_EQ(report.pairesFiche[2].libelle, "Total enregistrements");
  // 4 records in module1 plus 3 in module4; both training records are left out.
  EXPECT_EQ(report.pairesFiche[2].valeur, "7 dossier(s)");

  EXPECT_EQ(report.entetes, (std::vector<std::string>{"Module métier", "Objet géré", "Dossiers", "Indicateurs clés"}));
  EXPECT_EQ(report.alignements,
            (std::vector<Alignment>{Alignment::Left, Alignment::Left, Alignment::Right, Alignment::Left}));
  ASSERT_EQ(report.lignes.size(), 5u);
  // Module1 holds a real record, so its indicators are taken on that one archived record alone:
  // none is En instruction and the total is 1, while its count column still shows 4.
  EXPECT_EQ(report.lignes[0], (std::vector<std::string>{"Dossiers juridiques & Contentieux", "Dossier juridique", "4",
                                                        "Dossiers (En instruction) : 0 · Total dossiers : 1"}));
  EXPECT_EQ(report.lignes[3],
            (std::vector<std::string>{"Conventions d'honoraires & Provisions", "Convention d'honoraires", "3",
                                      "Total encaissé : 650 000 FCFA · Reste à recouvrer : 250 000 FCFA · "
                                      "Honoraires (Provision reçue) : 1 · Total honoraires : 3"}));
  // A module with no records still gets a row, showing 0.
  EXPECT_EQ(report.lignes[1][2], "0");
  // The totals row fills only the label and the record count.
  EXPECT_EQ(report.ligneTotaux, (std::vector<std::string>{"TOTAL GÉNÉRAL", "", "7", ""}));
}

TEST(ReportDocuments, SynthesisOnACollaboratorDevice) {
  SynthesisInput input = sampleInput();
  input.collaboratorDevice = true;
  // On a collaborator device, the device pair reads Équipe Wi-Fi instead of Local.
  EXPECT_EQ(composeSynthesis(input, Orientation::Landscape).pairesFiche[1].valeur, "Équipe Wi-Fi");
}

TEST(ReportDocuments, ModuleWithoutIndicatorsShowsADash) {
  const core::ModuleDefinition bare{.id = "module8", .nom = "Sans indicateur", .objetCentral = "Objet"};
  // A definition with no indicators yields a dash rather than an empty cell.
  EXPECT_EQ(indicatorsText(bare, {}, "FCFA"), "—");
}

// Builds entries newest first, from count down to 1. Entry k is stamped 10:mm:ss with mm = k / 60
// and ss = k % 60, so k = 85 gives 10:01:25. Its hash repeats one letter chosen by k % 6, so 85
// gives b.
std::vector<json> journalEntries(int count) {
  std::vector<json> entries;
  for (int k = count; k >= 1; --k) {
    char time[32];
    std::snprintf(time, sizeof time, "2026-12-01T10:%02d:%02d.520Z", k / 60, k % 60);
    entries.push_back({{"id", "e" + std::to_string(k)},
                       {"horodatage", time},
                       {"utilisateur", "Maître"},
                       {"action", "CREATION"},
                       {"cible", "dossiers_cabinet:" + std::to_string(k)},
                       {"details", "version=1"},
                       {"hash_courant", std::string(64, 'a' + k % 6)}});
  }
  return entries;
}

TEST(ReportDocuments, JournalDocumentRowsAndSubtitle) {
  const std::vector<json> entries = journalEntries(85);
  const A4Document journal =
      composeJournalDocument(entries, kIdentity, std::nullopt, "13/12/2026", Orientation::Landscape);
  EXPECT_EQ(journal.titre, "Journal d'audit chaîné SHA-256");
  // Only 80 of the 85 entries are kept, and the subtitle counts the rows shown, not the entries
  // given.
  EXPECT_EQ(journal.sousTitre, "80 opération(s) horodatées et scellées");
  EXPECT_EQ(journal.reference, "AUD-LEX");
  EXPECT_EQ(journal.orientation, Orientation::Landscape);
  EXPECT_TRUE(journal.signable);
  EXPECT_EQ(journal.entetes,
            (std::vector<std::string>{"Horodatage UTC", "Utilisateur", "Action", "Cible", "Empreinte SHA-256"}));
  EXPECT_EQ(journal.alignements, std::vector<Alignment>(5, Alignment::Left));
  ASSERT_EQ(journal.lignes.size(), 80u);
  // The first row is the first entry given (k = 85). Its timestamp loses the T and the fraction,
  // and its hash is cut to the first 16 characters.
  EXPECT_EQ(journal.lignes[0], (std::vector<std::string>{"2026-12-01 10:01:25", "Maître", "CREATION",
                                                         "dossiers_cabinet:85", std::string(16, 'b')}));
  // The last kept row is k = 6, so the cut keeps the leading entries in input order.
  EXPECT_EQ(journal.lignes[79][3], "dossiers_cabinet:6");
  EXPECT_FALSE(journal.ligneTotaux);

  const std::optional<std::string> verified = verificationMessage({.intact = true, .total = 85});
  EXPECT_EQ(verified, "Chaîne SHA-256 intacte (85 entrées).");
  // A verification message, when given, replaces the count subtitle.
  EXPECT_EQ(composeJournalDocument(entries, kIdentity, verified, "13/12/2026", Orientation::Portrait).sousTitre,
            verified);
  // A broken chain reports the anomaly index instead of the count.
  EXPECT_EQ(verificationMessage({.intact = false, .total = 85, .anomalieIndex = 12}),
            "Anomalie détectée à l'index 12.");
  // An empty journal still builds, with a zero count.
  EXPECT_EQ(composeJournalDocument({}, kIdentity, std::nullopt, "13/12/2026", Orientation::Landscape).sousTitre,
            "0 opération(s) horodatées et scellées");
}

TEST(ReportDocuments, TeamDocumentListsEachAccountWithTheTableCells) {
  const std::vector<json> accounts = {
      {{"identifiant", "maitre"}, {"nom_complet", "Me Ngoma"}, {"role", "proprietaire"}, {"actif", true},
       {"premier_acces", true}},
      {{"identifiant", "awa"}, {"nom_complet", "Awa Mboumba"}, {"role", "operateur"}, {"actif", true},
       {"premier_acces", true}},
      {{"identifiant", "paul"}, {"nom_complet", "Paul Itoua"}, {"role", "gestionnaire"}, {"actif", false},
       {"premier_acces", false}},
      // A damaged row reads as a revoked, personalised reader, never a crash.
      {{"identifiant", 7}, {"role", "inconnu"}, {"actif", "oui"}},
  };
  const A4Document team =
      composeTeamDocument(accounts, kIdentity, "http://192.168.1.20:47820", "13/12/2026", Orientation::Portrait);
  EXPECT_EQ(team.titre, "État des accès d'équipe & partage Wi-Fi local");
  EXPECT_EQ(team.sousTitre, "Serveur Wi-Fi actif : http://192.168.1.20:47820");
  EXPECT_EQ(team.reference, "EQP-LEX");
  EXPECT_EQ(team.dateDocument, "13/12/2026");
  EXPECT_EQ(team.structure.nomOrganisme, "Cabinet Ngoma");
  EXPECT_EQ(team.orientation, Orientation::Portrait);
  EXPECT_EQ(team.typeDocument, DocumentKind::Liste);
  EXPECT_TRUE(team.signable);
  EXPECT_EQ(team.entetes, (std::vector<std::string>{"Identifiant", "Nom complet", "Rôle", "Premier accès", "Statut"}));
  EXPECT_EQ(team.alignements, (std::vector<Alignment>{Alignment::Left, Alignment::Left, Alignment::Center,
                                                      Alignment::Center, Alignment::Center}));
  // The owner's first access shows a dash. Other accounts read À personnaliser while premier_acces
  // is true, and Personnalisé when it is false or missing. Only the boolean true reads Actif, so
  // the text oui gives Révoqué. A non-text identifiant gives an empty cell, and an unknown role
  // reads Lecteur.
  EXPECT_EQ(team.lignes, (std::vector<std::vector<std::string>>{
                             {"maitre", "Me Ngoma", "Propriétaire", "—", "Actif"},
                             {"awa", "Awa Mboumba", "Opérateur", "À personnaliser", "Actif"},
                             {"paul", "Paul Itoua", "Gestionnaire", "Personnalisé", "Révoqué"},
                             {"", "", "Lecteur", "Personnalisé", "Révoqué"},
                         }));
  EXPECT_FALSE(team.ligneTotaux);

  // Without a server address, the subtitle says the server is stopped; an empty account list gives
  // no rows.
  const A4Document stopped = composeTeamDocument({}, kIdentity, std::nullopt, "13/12/2026", Orientation::Landscape);
  EXPECT_EQ(stopped.sousTitre, "Serveur Wi-Fi local arrêté");
  EXPECT_EQ(stopped.orientation, Orientation::Landscape);
  EXPECT_TRUE(stopped.lignes.empty());
}

TEST(ReportDocuments, JournalTimeIsCutWithoutSplittingACharacter) {
  // The T becomes a space and the text is cut to 19 characters, counted as characters rather than
  // bytes. In the last case, the 17-character prefix plus two é reach 19, although those two é
  // take four bytes.
  EXPECT_EQ(journalTime("2026-12-01T20:55:32.520Z"), "2026-12-01 20:55:32");
  EXPECT_EQ(journalTime("court"), "court");
  EXPECT_EQ(journalTime("2026-12-01T20:55:3é.520Z"), "2026-12-01 20:55:3é");
  EXPECT_EQ(journalTime("2026-12-01T20:55:ééé"), "2026-12-01 20:55:éé");
}

}  // namespace
}  // namespace lexora::documents
