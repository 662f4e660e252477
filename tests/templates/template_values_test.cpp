/*
 * Tests placeholderValue, isKnownPlaceholder and longDate. One fee-agreement context, with a
 * linked file, office settings and one answered question, is checked against a table of
 * placeholders, where nullopt means the name can't be resolved and an empty string means it
 * resolves to nothing. The cases show case-insensitive names, field labels as well as keys, the
 * dossier., cabinet. and ? prefixes, and the .lettres suffix writing amounts in words. Amounts
 * come out in thousands groups followed by the currency.
 */
#include "templates/template_values.h"

#include <gtest/gtest.h>

namespace lexora::templates {
namespace {

// An empty string and nullopt are distinct outcomes: a field resolved with no text versus a name
// that resolves to nothing.
struct ValueCase {
  std::string_view placeholder;
  std::optional<std::string> value;
};

TEST(TemplateValuesTest, PlaceholdersOfAFeeAgreementReadTheirValues) {
  const nlohmann::json agreement = {{"code_convention", "CON-2026-04"},
                                    {"client_dossier", "M. Serge Mabiala · DOS-LEX-2026-01"},
                                    {"montant_attendu", 1234567},
                                    {"montant_verse", 200000},
                                    {"reste_a_payer", 1034567},
                                    {"statut", ""}};
  const nlohmann::json file = {{"code_dossier", "DOS-LEX-2026-01"}, {"client_nom", "M. Serge Mabiala"}};
  // module4 owns the amount fields, linkedFile supplies dossier.* values, and structure supplies
  // cabinet.*, including the currency appended to amounts.
  const TemplateContext context{.module = *core::moduleById("module4"),
                                .record = agreement,
                                .structure = {{"nomOrganisme", "Cabinet Ngoma"},
                                              {"villeSignature", "Pointe-Noire"},
                                              {"paysCode", "CG"},
                                              {"devise", "FCFA"},
                                              {"signataireTitre", "Maître"},
                                              {"signataireNom", "Ngoma"}},
                                .today = "01/03/2027",
                                .linkedFile = file,
                                .answers = {{"Délai accordé", "quinze jours"}}};
  // Worked values: 1234567 groups as "1 234 567" plus the devise, and .lettres spells it out.
  // .lettres on a text code is nullopt, and "Reste d’honoraires" is reste_a_payer's label.
  // cabinet.signataire joins title and name with a space. Spaces around a question are trimmed,
  // and a bare client_nom is nullopt because it belongs to the linked file, not this record.
  const std::vector<ValueCase> cases = {
      {"code_convention", "CON-2026-04"},
      {"MONTANT_ATTENDU", "1 234 567 FCFA"},
      {"montant_attendu.lettres",
       "Un million deux cent trente-quatre mille cinq cent soixante-sept francs CFA"},
      {"Reste d’honoraires", "1 034 567 FCFA"},
      {"statut", ""},
      {"code_convention.lettres", std::nullopt},
      {"dossier.client_nom", "M. Serge Mabiala"},
      {"dossier.Client / Justiciable", "M. Serge Mabiala"},
      {"dossier.inexistant", std::nullopt},
      {"cabinet.nom", "Cabinet Ngoma"},
      {"Cabinet.Ville", "Pointe-Noire"},
      {"cabinet.signataire", "Maître Ngoma"},
      {"cabinet.telephone", std::nullopt},
      {"aujourdhui", "01/03/2027"},
      {"aujourd'hui_long", "1er mars 2027"},
      {"?Délai accordé", "quinze jours"},
      {"? Délai accordé ", "quinze jours"},
      {"?Autre question", std::nullopt},
      {"client_nom", std::nullopt},
  };
  for (const ValueCase& test : cases) {
    EXPECT_EQ(placeholderValue(context, test.placeholder), test.value) << test.placeholder;
  }
}

// The record's reference matches no file and linkedFile is absent. A real file field then reads
// empty, so it is blanked in the output, while an invented field stays nullopt.
TEST(TemplateValuesTest, AFileFieldOfAMissingLinkedFileReadsEmpty) {
  const nlohmann::json hearing = {{"dossier_ref", "DOS-LEX-2099-09"}};
  const TemplateContext context{.module = *core::moduleById("module2"), .record = hearing, .structure = {},
                                .today = "14/12/2026", .linkedFile = std::nullopt, .answers = {}};
  EXPECT_EQ(placeholderValue(context, "dossier.client_nom"), "");
  EXPECT_EQ(placeholderValue(context, "dossier.rien"), std::nullopt);
}

TEST(TemplateValuesTest, KnownPlaceholdersAreThoseSomeRecordCanFill) {
  for (const std::string_view known : {"client_nom", "Client / Justiciable", "montant_attendu.lettres", "dossier.code_dossier",
                                       "cabinet.pays", "aujourdhui_long", "?Question"}) {
    EXPECT_TRUE(isKnownPlaceholder(known)) << known;
  }
  for (const std::string_view unknown : {"inconnu", "client_nom.lettres", "dossier.montant_attendu", "cabinet.telephone", "?"}) {
    EXPECT_FALSE(isKnownPlaceholder(unknown)) << unknown;
  }
}

// Day 1 takes the ordinal "1er", and a day or month out of range returns the input unchanged.
TEST(TemplateValuesTest, LongDatesNameTheMonth) {
  EXPECT_EQ(longDate("14/12/2026"), "14 décembre 2026");
  EXPECT_EQ(longDate("01/08/2026"), "1er août 2026");
  EXPECT_EQ(longDate("32/13/2026"), "32/13/2026");
}

}  // namespace
}  // namespace lexora::templates
