// List display rules: the shared cases of tests/vectors/display.json (also
// run by the interface's tests), plus phone columns and record sheets.

#include "core/list_rules.h"
#include "core/module_lookup.h"
#include "core/text.h"

#include "support/vectors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace lexora::core {
namespace {

using nlohmann::json;

// Returns the named group of cases from display.json through testing::vectorGroup.
const json& displayGroup(const char* name) { return testing::vectorGroup("display.json", name); }

TEST(DisplayVectors, StatusBadges) {
  for (const json& c : displayGroup("statusBadges")) {
    SCOPED_TRACE(c.dump());
    // Each case gives a status with its expected short label and colour; the colour enum is
    // compared through statusColourName so the vector can hold plain names.
    const auto status = c.at("status").get<std::string>();
    EXPECT_EQ(shortStatusLabel(status), c.at("short").get<std::string>());
    EXPECT_EQ(statusColourName(statusColour(status)), c.at("colour").get<std::string>());
  }
}

TEST(DisplayVectors, RecordLabels) {
  for (const json& c : displayGroup("recordLabels")) {
    SCOPED_TRACE(c.dump());
    EXPECT_EQ(recordLabel(c.at("record")), c.at("label").get<std::string>());
  }
}

TEST(DisplayVectors, ShortColumnLabels) {
  for (const json& c : displayGroup("shortColumnLabels")) {
    SCOPED_TRACE(c.dump());
    const auto libelle = c.at("libelle").get<std::string>();
    // The key is fixed to "champ", so only the libelle and the type named in the vector, mapped by
    // testing::fieldTypeNamed, can shape the short label.
    const FieldDefinition field{.cle = "champ", .libelle = libelle, .type = testing::fieldTypeNamed(c.at("type"))};
    EXPECT_EQ(shortColumnLabel(field), c.at("short").get<std::string>());
  }
}

TEST(RecordLabel, NamesEveryExampleByItsCode) {
  for (const ModuleDefinition& module : modules()) {
    // Each module's first field is taken to hold the record code.
    const std::string_view codeKey = module.champs.front().cle;
    for (json record : module.exemples) {
      // Even with an id present, the label must come from the code.
      record["id"] = "3b0f6c1e-0000-4000-8000-000000000000";
      EXPECT_EQ(recordLabel(record), record.at(std::string(codeKey)).get<std::string>()) << module.id;
    }
  }
}

TEST(StripAccents, ReducesLettersToTheirBase) {
  // Accented Latin letters lose their marks and combining marks vanish. Đ, Ł, Œ, æ, ø and ß pass
  // through unchanged, as do °, the dash and digits.
  const std::pair<const char*, const char*> cases[] = {
      {"Réf. Échéance à côté", "Ref. Echeance a cote"},
      {"ÀÂÄÇÈÉÊËÎÏÔÖÙÛÜŸàâäçèéêëîïôöùûüÿñ", "AAACEEEEIIOOUUUYaaaceeeeiioouuuyn"},
      {"ĄčĐđŁłŒœæøß", "AcĐđŁłŒœæøß"},
      {"e\u0301te\u0300", "ete"},  // combining marks
      {"N° 12 — ok", "N° 12 — ok"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(stripAccents(text), expected) << text;
}

// --- Phone columns ---------------------------------------------------------------

struct ExpectedColumn {
  std::string_view cle;
  std::string_view shortLabel;
  std::string_view alignment;
};

// Compares column by column; the size assertion stops before indexing past the shorter list.
void expectColumns(const std::vector<PhoneColumn>& columns, const std::vector<ExpectedColumn>& expected) {
  ASSERT_EQ(columns.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(columns[k].cle, expected[k].cle);
    EXPECT_EQ(columns[k].shortLabel, expected[k].shortLabel);
    EXPECT_EQ(alignmentName(columns[k].alignment), expected[k].alignment);
  }
}

TEST(PhoneColumns, ForTheFiveModules) {
  // Each module here shows three columns: the code left-aligned, dates and the status centred, and
  // amounts right-aligned. Module4 shows its fee amount where the others show a status.
  const std::map<std::string_view, std::vector<ExpectedColumn>> cases = {
      {"module1",
       {{"code_dossier", "Réf.", "left"}, {"date_ouverture", "Date", "center"}, {"statut", "Statut", "center"}}},
      {"module2",
       {{"code_audience", "Réf.", "left"}, {"date_audience", "Date", "center"}, {"statut", "Statut", "center"}}},
      {"module3",
       {{"code_consultation", "Réf.", "left"}, {"montant_verse", "Tarif", "right"}, {"statut", "Statut", "center"}}},
      {"module4",
       {{"code_convention", "Réf.", "left"},
        {"date_convention", "Date", "center"},
        {"montant_attendu", "Honoraires", "right"}}},
      {"module5", {{"code_acte", "Cote", "left"}, {"date_acte", "Date", "center"}, {"statut", "Statut", "center"}}},
  };
  for (const auto& [id, expected] : cases) {
    SCOPED_TRACE(std::string(id));
    expectColumns(phoneColumns(moduleNamed(id)), expected);
  }
}

TEST(PhoneColumns, PlaceTheAmountAndTheStatus) {
  // A module with fields but no colonnes; each case supplies its own list.
  const ModuleDefinition base{
      .champs = {{.cle = "code_piece", .libelle = "Réf. pièce"},
                 {.cle = "libelle", .libelle = "Libellé"},
                 {.cle = "quantite", .libelle = "Quantité", .type = FieldType::Entier},
                 {.cle = "prix", .libelle = "Prix unitaire", .type = FieldType::Montant},
                 {.cle = "etat", .libelle = "État", .type = FieldType::Statut}},
  };
  struct Case {
    std::string_view name;
    std::vector<std::string_view> colonnes;
    std::vector<ExpectedColumn> expected;
  };
  // Short labels keep the first word of the libelle ("Réf. pièce" gives "Réf.", "Prix unitaire"
  // gives "Prix"), while the status reads "Statut" whatever its libelle. Entier and Montant
  // columns align right. No case yields more than three columns, so the amount displaces quantite.
  const Case cases[] = {
      {"a place is left for the amount",
       {"code_piece", "prix"},
       {{"code_piece", "Réf.", "left"}, {"prix", "Prix", "right"}}},
      {"the amount, then the status last",
       {"code_piece", "etat", "prix"},
       {{"code_piece", "Réf.", "left"}, {"prix", "Prix", "right"}, {"etat", "Statut", "center"}}},
      {"no place left: the amount replaces the last ordinary column",
       {"code_piece", "libelle", "quantite", "prix"},
       {{"code_piece", "Réf.", "left"}, {"libelle", "Libellé", "left"}, {"prix", "Prix", "right"}}},
      {"an amount in first place is an ordinary first column",
       {"prix", "libelle", "quantite"},
       {{"prix", "Prix", "right"}, {"libelle", "Libellé", "left"}, {"quantite", "Quantité", "right"}}},
      {"a status in first place is not repeated", {"etat"}, {{"etat", "Statut", "center"}}},
      {"no columns", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    // A fresh copy per case keeps one case's colonnes out of the next.
    ModuleDefinition module = base;
    module.colonnes = c.colonnes;
    expectColumns(phoneColumns(module), c.expected);
  }
}

// --- Record sheet ---------------------------------------------------------------------

TEST(RecordSheet, PairsShortItemsInOrder) {
  const ModuleDefinition& module = moduleNamed("module3");
  using enum SheetWidth;
  struct Case {
    std::string_view name;
    json record;
    std::vector<SheetWidth> expected;
  };
  // Module3 has nine fields, so nine widths come back even though the second record has no
  // observations.
  const Case cases[] = {
      {"every short item finds a partner",
       module.exemples.front(),
       {Half, Half, Half, Half, Half, Half, Half, Half, Full}},
      // A long name stands alone and the status is left without a partner
      // before the textarea. 26 accented characters still fit half a line.
      {"long texts and lone items take the full width",
       {{"code_consultation", "CSL-1"},
        {"date_consultation", "01/12/2026"},
        {"consultant_nom", "Maître Jean-Baptiste Loubaki-Nkounkou"},
        {"telephone_consultant", "Élodie Ngoma épouse Okemba"},
        {"domaine_question", "Bail d'habitation"},
        {"montant_verse", 15000},
        {"statut", "Avis oral donné"}},
       {Half, Half, Full, Half, Half, Half, Half, Full, Full}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(sheetWidths(module, c.record, "FCFA"), c.expected);
  }
}

}  // namespace
}  // namespace lexora::core
