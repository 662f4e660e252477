// The record summary shared through WhatsApp and the labels it shows.

#include "documents/record_summary.h"
#include "documents/test_inputs.h"

#include "core/amounts.h"
#include "core/schema.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace lexora::documents {
namespace {

using nlohmann::json;

// The organisation name heads every summary built with these settings, and the currency follows
// each amount.
const json kSettings = {{"nomOrganisme", "Cabinet Ngoma"}, {"devise", "FCFA"}};

TEST(RecordSummary, ConsultationListsFieldsWithValuesAndEveryAmount) {
  // Blank values, such as a telephone of spaces or empty observations, leave their line out. The
  // fee field, which this record lacks, still appears at 0 FCFA. The 1500 minutes are grouped as 1
  // 500 with no currency, because duration is not an amount field.
  const json record = {{"code_consultation", "CON-2026-0412"},
                       {"date_consultation", "02/12/2026"},
                       {"consultant_nom", "Mme Aline Nkounkou"},
                       {"telephone_consultant", "   "},
                       {"domaine_question", "Famille & Succession"},
                       {"duree_minutes", 1500},
                       {"statut", "Avis oral donné"},
                       {"observations", ""}};
  EXPECT_EQ(recordSummary(module("module3"), record, kSettings),
            "*Cabinet Ngoma — Consultation juridique*\n"
            "- N° consultation : CON-2026-0412\n"
            "- Date rendez-vous : 02/12/2026\n"
            "- Nom du particulier : Mme Aline Nkounkou\n"
            "- Matière traitée : Famille & Succession\n"
            "- Durée : 1 500\n"
            "- Tarif encaissé : 0 FCFA\n"
            "- Statut : Avis oral donné");
}

TEST(RecordSummary, FeeAgreementShowsAmountsInTheOrganisationCurrency) {
  // Amounts may arrive as text or as numbers: "25000" reads as 25 000, and 1250000.5 rounds to 1
  // 250 001. Each takes the currency of these settings rather than of kSettings, and the newline
  // inside the observations is kept as it is.
  const json record = {{"code_convention", "CONV-7"},  {"date_convention", "01/12/2026"},
                       {"client_dossier", "M. Okemba"}, {"mode_reglement", "Mobile Money"},
                       {"frais_actes", "25000"},        {"montant_attendu", 1250000.5},
                       {"montant_verse", 250000},       {"reste_a_payer", 1000000},
                       {"statut", "Provision reçue"},   {"observations", "Deux versements\npar mois"}};
  const json settings = {{"nomOrganisme", "Étude Mabiala"}, {"devise", "CDF"}};
  EXPECT_EQ(recordSummary(module("module4"), record, settings),
            "*Étude Mabiala — Convention d'honoraires*\n"
            "- N° convention : CONV-7\n"
            "- Date signature : 01/12/2026\n"
            "- Client & Dossier : M. Okemba\n"
            "- Mode règlement : Mobile Money\n"
            "- Frais greffe/huissier : 25 000 CDF\n"
            "- Honoraires convenus : 1 250 001 CDF\n"
            "- Provisions versées : 250 000 CDF\n"
            "- Reste d'honoraires : 1 000 000 CDF\n"
            "- Statut : Provision reçue\n"
            "- Échéancier convenu : Deux versements\npar mois");
}

// With no usable settings, the heading falls back to Mon Entreprise and amounts fall back to FCFA.
// With no values, only the amount fields of each module remain, each at 0.
TEST(RecordSummary, EmptyRecordOfEachModuleListsOnlyItsAmountsUnderTheDefaults) {
  for (const core::ModuleDefinition& definition : core::modules()) {
    std::string expected = "*Mon Entreprise — " + std::string(definition.objetCentral) + "*";
    for (const core::FieldDefinition& field : definition.champs) {
      if (core::isAmountField(field.cle, field.type)) {
        expected += "\n- " + summaryLabel(field.cle, field.libelle) + " : 0 FCFA";
      }
    }
    EXPECT_EQ(recordSummary(definition, json::object(), json()), expected) << definition.id;
    // A record that is not an object, and settings that are not an object, give the same output as
    // empty ones.
    EXPECT_EQ(recordSummary(definition, json::array({1, 2}), json("not settings")), expected) << definition.id;
  }
}

TEST(RecordSummary, ExamplesListEveryFieldTheyFill) {
  for (const core::ModuleDefinition& definition : core::modules()) {
    for (const json& example : definition.exemples) {
      const std::string summary = recordSummary(definition, example, kSettings);
      for (const core::FieldDefinition& field : definition.champs) {
        // Only fields present in the example are checked. Each must yield a line starting with its
        // cleaned label, searched after a newline so that the heading cannot match.
        if (!example.contains(std::string(field.cle))) continue;
        EXPECT_NE(summary.find("\n- " + summaryLabel(field.cle, field.libelle) + " : "), std::string::npos)
            << definition.id << " " << field.cle;
      }
    }
  }
}

// Cleaning drops bracketed units, trailing separators, ellipses and trailing connector words such
// as des, d', d’, DU or pour, and collapses runs of spaces. It keeps the label as given when
// cleaning would leave nothing or when a bracket is left open. Keys or labels about distance read
// as Kilométrage, but tarif_km keeps its label, and so does makmal, whose letters merely contain
// km.
TEST(SummaryLabel, CleansLabels) {
  const struct {
    const char* key;
    const char* libelle;
    const char* label;
  } cases[] = {
      {"duree_minutes", "Durée (min)", "Durée"},
      {"client", "Client / ", "Client"},
      {"a", "Montant (TTC) payé (FCFA)", "Montant payé"},
      {"a", "Partie   adverse", "Partie adverse"},
      {"a", "Pièces & ", "Pièces"},
      {"a", "Notes ...", "Notes"},
      {"a", "Notes…", "Notes"},
      {"a", "Suite - / : ;", "Suite"},
      {"a", "Frais greffe/huissier", "Frais greffe/huissier"},
      {"a", "Nature de l'acte", "Nature de l'acte"},
      {"a", "Montant des", "Montant"},
      {"a", "Date d'", "Date"},
      {"a", "Date d’", "Date"},
      {"a", "Nom DU", "Nom"},
      {"a", "Honoraires pour / ", "Honoraires"},
      {"a", "Du", "Du"},
      {"a", "(vide)", "(vide)"},
      {"a", " / ", " / "},
      {"a", "Note (brouillon", "Note (brouillon"},
      {"km_parcourus", "Distance", "Kilométrage"},
      {"distance", "Distance (km)", "Kilométrage"},
      {"releve", "Kilométrage au départ", "Kilométrage"},
      {"tarif_km", "Tarif au km", "Tarif au km"},
      {"makmal", "Bureau", "Bureau"},
  };
  for (const auto& c : cases) EXPECT_EQ(summaryLabel(c.key, c.libelle), c.label) << c.libelle;
}

}  // namespace
}  // namespace lexora::documents
