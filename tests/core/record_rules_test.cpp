/*
 * Tests how computed fields are filled in and how module indicators total a list of records, using
 * the built-in modules and their example records.
 */
#include "core/record_rules.h"

#include "core/schema.h"

#include <gtest/gtest.h>

#include <map>

namespace lexora::core {
namespace {

using Json = nlohmann::json;

TEST(ComputedField, AppliedFieldIsStoredAsAWholeNumber) {
  Json record = {{"montant_attendu", 250000}, {"montant_verse", 150000}};
  applyComputedFields(*moduleById("module4"), record);
  // 250000 − 150000 gives 100000, and dump prints no decimal part, so the result is stored as an
  // integer.
  EXPECT_EQ(record["reste_a_payer"].dump(), "100000");
  Json other = {{"code_dossier", "X"}};
  applyComputedFields(*moduleById("module1"), other);
  // module1 has no computed field, so its record comes back unchanged.
  EXPECT_EQ(other, (Json{{"code_dossier", "X"}}));
}

TEST(Indicators, ExampleTotalsOfEveryModule) {
  const std::map<std::string, std::vector<double>> expected = {
      {"module1", {1, 3}},
      {"module2", {13000, 2, 3}},
      {"module3", {60000, 1, 3}},
      {"module4", {650000, 250000, 1, 3}},
      {"module5", {0, 3}},
  };
  for (const auto& module : modules()) {
    std::vector<Json> records;
    // Examples are copied and completed first because stored examples carry no reste_a_payer. For
    // module4, paid is 200000 + 150000 + 300000 = 650000 and remaining is 150000 + 100000 + 0 =
    // 250000.
    for (Json example : module.exemples) {
      applyComputedFields(module, example);
      records.push_back(example);
    }
    std::vector<double> values;
    for (const auto& indicator : module.indicateurs) values.push_back(evaluateIndicator(indicator, records));
    EXPECT_EQ(values, expected.at(std::string(module.id))) << module.id;
  }
}

TEST(Indicators, CancelledRecordsCountButAddNoMoney) {
  const auto& module = *moduleById("module4");
  std::vector<Json> records = {
      {{"statut", "Annulée"}, {"montant_verse", 90000}, {"reste_a_payer", 10000}},
      {{"statut", "Soldée"}, {"montant_verse", "5 000"}, {"reste_a_payer", 0}},
      {{"statut", "Soldée"}, {"montant_verse", "illisible"}},
      {{"montant_verse", 1000}},
  };
  std::vector<double> values;
  for (const auto& indicator : module.indicateurs) values.push_back(evaluateIndicator(indicator, records));
  // The sums skip the Annulée record and its 90000 and 10000. They read "5 000" as 5000 and
  // "illisible" as 0, so paid comes to 5000 + 1000 = 6000. The count of all records still includes
  // the cancelled one, giving 4.
  EXPECT_EQ(values, (std::vector<double>{6000, 0, 0, 4}));
}

}  // namespace
}  // namespace lexora::core
