// Record rules the interface also runs live: the shared cases of
// tests/vectors/rules.json.

#include "accounts/roles.h"
#include "core/list_rules.h"
#include "core/record_rules.h"
#include "core/schema.h"

#include "support/vectors.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace lexora::core {
namespace {

using nlohmann::json;

const json& rulesGroup(const char* name) { return testing::vectorGroup("rules.json", name); }

// A text member of a vector; the vectors stay loaded, so views into them last.
std::string_view text(const json& value) { return value.get_ref<const std::string&>(); }

// A field as the host serves it: {cle, type, options?, auto?}.
FieldDefinition fieldOf(const json& definition) {
  FieldDefinition field{.cle = text(definition.at("cle")), .type = testing::fieldTypeNamed(definition.at("type"))};
  if (const auto options = definition.find("options"); options != definition.end()) {
    for (const json& option : *options) field.options.push_back(text(option));
  }
  if (const auto rule = definition.find("auto"); rule != definition.end()) {
    if (*rule == "aujourdhui") field.autoRule = AutoRule::Today;
    if (rule->is_object()) {
      field.autoRule = AutoRule::Code;
      field.codePrefix = text(rule->at("code"));
    }
  }
  return field;
}

// "2026-12-01T20:55:31.234" read as a local date and time. The last four
// digits of the clock do not depend on the time zone: every offset is a
// whole number of minutes.
TimePoint localInstant(const std::string& value) {
  std::tm local{};
  int millisecond = 0;
  const int read = std::sscanf(value.c_str(), "%d-%d-%dT%d:%d:%d.%d", &local.tm_year, &local.tm_mon,
                               &local.tm_mday, &local.tm_hour, &local.tm_min, &local.tm_sec, &millisecond);
  EXPECT_EQ(read, 7) << value;
  local.tm_year -= 1900;
  local.tm_mon -= 1;
  local.tm_isdst = -1;
  const auto seconds = std::chrono::system_clock::from_time_t(std::mktime(&local));
  return std::chrono::time_point_cast<std::chrono::milliseconds>(seconds) + std::chrono::milliseconds(millisecond);
}

TEST(RuleVectors, ComputedField) {
  const json& vectors = rulesGroup("computedField");
  const FieldDefinition* field = moduleById("module4")->field(text(vectors.at("field")));
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(field->calcule.has_value());
  EXPECT_EQ(field->calcule->minuend, text(vectors.at("formula").at("minuend")));
  EXPECT_EQ(field->calcule->subtrahend, text(vectors.at("formula").at("subtrahend")));
  for (const json& c : vectors.at("cases")) {
    SCOPED_TRACE(c.dump());
    EXPECT_EQ(computedValue(*field->calcule, c.at("record")), c.at("expected").get<double>());
  }
}

TEST(RuleVectors, ProposedValues) {
  for (const json& c : rulesGroup("proposedValues")) {
    SCOPED_TRACE(c.dump());
    EXPECT_EQ(proposedValue(fieldOf(c.at("field")), localInstant(c.at("now").get<std::string>())), c.at("expected"));
  }
}

// The module definitions' own auto rules, at one instant.
TEST(ProposedValues, OfTheModuleDefinitions) {
  const TimePoint instant = localInstant("2026-12-01T20:55:31.234");
  // Consultations and fee agreements share the prefix.
  for (const char* id : {"module3", "module4"}) {
    EXPECT_EQ(proposedValue(moduleById(id)->champs.front(), instant), "CON-2026-1234") << id;
  }
  const ModuleDefinition& hearings = *moduleById("module2");
  EXPECT_EQ(proposedValue(hearings.champs.front(), instant), "AUD-2026-1234");
  EXPECT_EQ(proposedValue(*hearings.field("date_audience"), instant), "01/12/2026");
  EXPECT_EQ(proposedValue(*hearings.field("date_echeance_delai"), instant), "01/12/2026");
  EXPECT_EQ(proposedValue(*hearings.field("nature_audience"), instant), "Mise en état");
  EXPECT_EQ(proposedValue(*hearings.field("statut"), instant), "Inscrite au rôle");
  EXPECT_EQ(proposedValue(*hearings.field("dossier_ref"), instant), "");
  EXPECT_EQ(proposedValue(*hearings.field("frais_deplacement"), instant), "");
}

// An indicator as the host serves its formula.
IndicatorDefinition indicatorOf(const json& formula) {
  const std::string& type = formula.at("type").get_ref<const std::string&>();
  if (type == "statut") return {.kind = IndicatorKind::CountStatus, .statusOption = text(formula.at("option"))};
  if (type == "somme") {
    // The excluded status travels with the formula; the native rule holds it.
    EXPECT_EQ(text(formula.at("statutExclu")), kCancelledStatus);
    return {.kind = IndicatorKind::SumAmount, .sumField = text(formula.at("champ"))};
  }
  EXPECT_EQ(type, "total");
  return {.kind = IndicatorKind::CountAll};
}

TEST(RuleVectors, Indicators) {
  for (const json& c : rulesGroup("indicators")) {
    SCOPED_TRACE(c.dump());
    const std::vector<json> records = c.at("records");
    EXPECT_EQ(evaluateIndicator(indicatorOf(c.at("formule")), records), c.at("expected").get<double>());
  }
}

TEST(RuleVectors, SheetWidths) {
  for (const json& c : rulesGroup("sheetWidths")) {
    SCOPED_TRACE(c.dump());
    ModuleDefinition module;
    for (const json& definition : c.at("champs")) module.champs.push_back(fieldOf(definition));
    std::vector<std::string> widths;
    for (const SheetWidth width : sheetWidths(module, c.at("record"), text(c.at("currency")))) {
      widths.emplace_back(sheetWidthName(width));
    }
    EXPECT_EQ(widths, c.at("expected").get<std::vector<std::string>>());
  }
}

TEST(RuleVectors, RoleRefusals) {
  const json& texts = rulesGroup("roleRefusals");
  EXPECT_EQ(accounts::RoleRefusals::creation, text(texts.at("creation")));
  EXPECT_EQ(accounts::RoleRefusals::saving, text(texts.at("enregistrement")));
  EXPECT_EQ(accounts::RoleRefusals::deletion, text(texts.at("suppression")));
  EXPECT_EQ(accounts::RoleRefusals::otherAction, text(texts.at("autre")));
  EXPECT_EQ(accounts::RoleRefusals::csvImport, text(texts.at("importCsv")));
}

}  // namespace
}  // namespace lexora::core
