#include "core/record_rules.h"

#include "core/schema.h"
#include "core/timestamps.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>

namespace lexora::core {
namespace {

using Json = nlohmann::json;

// Codes and dates follow the local calendar: the tests pin it to UTC for
// their expected values, and leave it as they found it for the others.
class UtcCalendar {
  testing::ScopedEnvironment timeZone_{"TZ", "UTC"};
};

const ComputedFormula& restFormula() {
  return *moduleById("module4")->field("reste_a_payer")->calcule;
}

TEST(ComputedField, RestToPayNeverGoesNegative) {
  struct Case {
    Json record;
    double expected;
  };
  const Case cases[] = {
      {{{"montant_attendu", 350000}, {"montant_verse", 200000}}, 150000},
      {{{"montant_attendu", 100000}, {"montant_verse", 150000}}, 0},
      {{{"montant_attendu", ""}, {"montant_verse", 50000}}, 0},
      {{{"montant_attendu", 80000}, {"montant_verse", ""}}, 80000},
      {{{"montant_attendu", 80000}}, 80000},
      {{{"montant_attendu", "80 000"}, {"montant_verse", "1 500,5"}}, 78499.5},
      {{{"montant_attendu", "beaucoup"}, {"montant_verse", 10}}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(computedValue(restFormula(), c.record), c.expected) << c.record;
}

TEST(ComputedField, AppliedFieldIsStoredAsAWholeNumber) {
  Json record = {{"montant_attendu", 250000}, {"montant_verse", 150000}};
  applyComputedFields(*moduleById("module4"), record);
  EXPECT_EQ(record["reste_a_payer"].dump(), "100000");
  Json other = {{"code_dossier", "X"}};
  applyComputedFields(*moduleById("module1"), other);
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
  EXPECT_EQ(values, (std::vector<double>{6000, 0, 0, 4}));
}

TEST(ProposedValues, CodesCarryPrefixYearAndLastFourMilliseconds) {
  const UtcCalendar utc;
  const TimePoint instant = parseIsoTimestamp("2026-12-01T20:55:31.234Z").value();
  EXPECT_EQ(proposedCode("DOS", instant), "DOS-2026-1234");
  const TimePoint early = parseIsoTimestamp("1970-01-01T00:00:00.007Z").value();
  EXPECT_EQ(proposedCode("ACT", early), "ACT-1970-0007");

  // Consultations and fee agreements share the prefix.
  for (const char* id : {"module3", "module4"}) {
    const auto& code = moduleById(id)->champs.front();
    EXPECT_EQ(proposedValue(code, instant), "CON-2026-1234") << id;
  }
}

TEST(ProposedValues, DatesTodayChoicesFirstOptionOthersEmpty) {
  const UtcCalendar utc;
  const TimePoint instant = parseIsoTimestamp("2026-12-01T20:55:31.234Z").value();
  const auto& hearings = *moduleById("module2");
  EXPECT_EQ(proposedValue(*hearings.field("date_audience"), instant), "01/12/2026");
  EXPECT_EQ(proposedValue(*hearings.field("date_echeance_delai"), instant), "01/12/2026");
  EXPECT_EQ(proposedValue(*hearings.field("nature_audience"), instant), "Mise en état");
  EXPECT_EQ(proposedValue(*hearings.field("statut"), instant), "Inscrite au rôle");
  EXPECT_EQ(proposedValue(*hearings.field("dossier_ref"), instant), "");
  EXPECT_EQ(proposedValue(*hearings.field("frais_deplacement"), instant), "");
}

TEST(UtcCalendar, PutsBackTheTimeZoneItFound) {
  const testing::ScopedEnvironment kinshasa("TZ", "Africa/Kinshasa");
  {
    const UtcCalendar utc;
    EXPECT_STREQ(std::getenv("TZ"), "UTC");
  }
  EXPECT_STREQ(std::getenv("TZ"), "Africa/Kinshasa");
  ::unsetenv("TZ");
  { const UtcCalendar utc; }
  EXPECT_EQ(std::getenv("TZ"), nullptr);
}

}  // namespace
}  // namespace lexora::core
