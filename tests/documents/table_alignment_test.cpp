/*
 * Checks column and cell alignment settings against the shared cases of alignment.json: sanitising
 * raw JSON into TableAlignmentSettings, the default horizontal alignment by key and field type,
 * resolving the alignment of one cell, counting overrides, edits, density measures and PDF cell
 * spacing. The helpers read override, density and vertical names through sanitiseAlignment itself,
 * so each case goes through the same parsing as stored settings. Results are compared after a
 * round trip through alignmentToJson. The last two tests build oversized maps in code to check the
 * entry and key-length bounds.
 */
#include "documents/table_alignment.h"

#include "core/schema.h"
#include "support/vectors.h"

#include <gtest/gtest.h>

#include <string>

namespace lexora::documents {
namespace {

using nlohmann::json;
using testing::vectorGroup;

// Every test iterates over one named group of alignment.json.
const json& group(const char* name) { return vectorGroup("alignment.json", name); }

std::string horizontalName(Alignment alignment) { return std::string(core::alignmentName(alignment)); }

// The override a vector writes as JSON, read as the settings read it.
AlignmentOverride overrideFrom(const json& members) {
  // Sets the members as the override of a column named k and sanitises the whole, so the members
  // pass the same checks as stored settings.
  return sanitiseAlignment({{"colonnes", {{"k", members}}}}).colonnes["k"];
}

Density densityNamed(const std::string& name) {
  const TableAlignmentSettings settings = sanitiseAlignment({{"densiteGlobale", name}});
  // The name must come back unchanged, so an unknown name, which would leave some other density,
  // fails here.
  EXPECT_EQ(densityName(settings.densiteGlobale), name);
  return settings.densiteGlobale;
}

VerticalAlignment verticalNamed(const std::string& name) {
  const AlignmentOverride entry = overrideFrom({{"v", name}});
  EXPECT_TRUE(entry.v) << name;
  // After a failed expectation the test still needs a value to continue, which is why Middle is
  // used as a fallback.
  return entry.v.value_or(VerticalAlignment::Middle);
}

TEST(TableAlignment, BoundsMatchTheInterface) {
  const json& bounds = group("bounds");
  EXPECT_EQ(bounds.at("columnEntries"), kMaxColumnEntries);
  EXPECT_EQ(bounds.at("cellEntries"), kMaxCellEntries);
  EXPECT_EQ(bounds.at("keyCharacters"), kMaxKeyCharacters);
}

TEST(TableAlignment, DefaultHorizontal) {
  for (const json& c : group("defaultHorizontal")) {
    EXPECT_EQ(horizontalName(defaultHorizontal(c.at("key").get<std::string>(), c.at("type").get<std::string>())),
              c.at("expected"))
        << c.dump();
  }
}

// Every list column of the five modules, with the extra landscape ones, as
// the module definitions type them.
TEST(TableAlignment, ModuleColumnDefaults) {
  const json& modules = group("moduleColumns");
  ASSERT_EQ(modules.size(), core::modules().size());
  for (const json& entry : modules) {
    const core::ModuleDefinition* module = core::moduleById(entry.at("module").get<std::string>());
    ASSERT_NE(module, nullptr) << entry.at("module");
    const json& columns = entry.at("columns");
    // A case may list more columns than the module's list columns; the extra ones are the
    // landscape columns. Only the leading ones must match in order, but every key must be a field
    // of the module.
    ASSERT_GE(columns.size(), module->colonnes.size());
    for (std::size_t k = 0; k < columns.size(); ++k) {
      const json& column = columns[k];
      const std::string key = column.at("key");
      if (k < module->colonnes.size()) {
        EXPECT_EQ(key, module->colonnes[k]);
      }
      const core::FieldDefinition* field = module->field(key);
      ASSERT_NE(field, nullptr) << key;
      // The type in the case must match the field's type, so a changed field type fails here
      // before its default alignment is compared.
      EXPECT_EQ(core::fieldTypeName(field->type), column.at("type")) << key;
      EXPECT_EQ(horizontalName(defaultHorizontal(field->cle, core::fieldTypeName(field->type))), column.at("expected"))
          << module->id << " " << key;
    }
  }
}

TEST(TableAlignment, Resolve) {
  for (const json& c : group("resolve")) {
    const TableAlignmentSettings settings = sanitiseAlignment(c.at("settings"));
    const CellAlignment resolved = resolveAlignment(settings, c.at("rowId").get<std::string>(),
                                                    c.at("key").get<std::string>(), c.at("type").get<std::string>());
    EXPECT_EQ(cellAlignmentToJson(resolved), c.at("expected")) << c.at("name");
  }
}

TEST(TableAlignment, Sanitise) {
  for (const json& c : group("sanitise")) {
    const TableAlignmentSettings settings = sanitiseAlignment(c.at("input"));
    EXPECT_EQ(alignmentToJson(settings), c.at("expected")) << c.at("name");
    // Sanitising is idempotent: settings written back to JSON and read again equal the first
    // result.
    EXPECT_EQ(sanitiseAlignment(alignmentToJson(settings)), settings) << c.at("name");
  }
}

TEST(TableAlignment, OverrideCount) {
  for (const json& c : group("overrideCount")) {
    EXPECT_EQ(overrideCount(sanitiseAlignment(c.at("settings"))), c.at("expected").get<std::size_t>()) << c.at("name");
  }
}

TEST(TableAlignment, Edits) {
  for (const json& c : group("edits")) {
    const TableAlignmentSettings settings = sanitiseAlignment(c.at("settings"));
    const std::string edit = c.at("edit");
    // Default-constructed, then assigned by one of the edits; any edit name other than cell or
    // column is treated as a density change.
    TableAlignmentSettings changed;
    if (edit == "cell") {
      changed = setCellOverride(settings, c.at("rowId").get<std::string>(), c.at("key").get<std::string>(),
                                overrideFrom(c.at("override")));
    } else if (edit == "column") {
      changed = setColumnOverride(settings, c.at("key").get<std::string>(), overrideFrom(c.at("override")));
    } else {
      changed = setDensity(settings, densityNamed(c.at("density")));
    }
    EXPECT_EQ(alignmentToJson(changed), c.at("expected")) << c.at("name");
  }
}

TEST(TableAlignment, Densities) {
  for (const json& c : group("densities")) {
    const DensityMeasures& measures = densityMeasures(densityNamed(c.at("density")));
    EXPECT_EQ(measures.viewerPadding, c.at("viewerPadding").get<std::string>());
    // pdfPadding is a pair: horizontal first, vertical second.
    EXPECT_DOUBLE_EQ(measures.pdfPaddingHorizontal, c.at("pdfPadding")[0].get<double>());
    EXPECT_DOUBLE_EQ(measures.pdfPaddingVertical, c.at("pdfPadding")[1].get<double>());
    EXPECT_DOUBLE_EQ(measures.pdfVerticalUnit, c.at("pdfUnit").get<double>());
  }
}

TEST(TableAlignment, PdfCellSpace) {
  for (const json& c : group("pdfCellSpace")) {
    const PdfCellSpace space = pdfCellSpace(verticalNamed(c.at("v")), densityNamed(c.at("pad")));
    EXPECT_DOUBLE_EQ(space.above, c.at("above").get<double>()) << c.dump();
    EXPECT_DOUBLE_EQ(space.below, c.at("below").get<double>()) << c.dump();
  }
}

// Hostile maps: entries past the bounds and overlong keys are dropped, the
// kept entries being the first in key order; edits respect the same bounds.
json manyEntries(std::size_t count) {
  json entries = json::object();
  // Every key starts at 100000, so all keys have the same number of digits and their text order
  // matches their numeric order. A key joins a row id and a column key with ::.
  for (std::size_t k = 0; k < count; ++k) entries[std::to_string(100000 + k) + "::a"] = {{"h", "left"}};
  return entries;
}

TEST(TableAlignment, SanitisingBoundsCounts) {
  const TableAlignmentSettings settings =
      sanitiseAlignment({{"colonnes", manyEntries(kMaxColumnEntries + 5)}, {"cellules", manyEntries(kMaxCellEntries + 5)}});
  EXPECT_EQ(settings.colonnes.size(), kMaxColumnEntries);
  EXPECT_EQ(settings.cellules.size(), kMaxCellEntries);
  // The first key is kept and the key just past the bound is dropped, because the entries kept are
  // the lowest in key order.
  EXPECT_TRUE(settings.cellules.contains("100000::a"));
  EXPECT_FALSE(settings.cellules.contains(std::to_string(100000 + kMaxCellEntries) + "::a"));

  const AlignmentOverride right{.h = Alignment::Right};
  // A full cell map refuses a new key and returns the settings unchanged, but it still updates an
  // entry it already holds.
  EXPECT_EQ(setCellOverride(settings, "nouveau", "a", right), settings);
  EXPECT_EQ(setCellOverride(settings, "100000", "a", right).cellules.at("100000::a").h, Alignment::Right);
}

TEST(TableAlignment, SanitisingBoundsKeyLength) {
  std::string longest;
  // é takes two bytes in UTF-8, so this shows the bound counts characters: a key of exactly the
  // limit is kept, and one character more is dropped.
  for (std::size_t k = 0; k < kMaxKeyCharacters; ++k) longest += "é";
  const TableAlignmentSettings settings =
      sanitiseAlignment({{"colonnes", {{longest, {{"h", "left"}}}, {longest + "e", {{"h", "left"}}}}}});
  EXPECT_EQ(settings.colonnes.size(), 1U);
  EXPECT_TRUE(settings.colonnes.contains(longest));
  // The same length rule holds when an edit adds a column override.
  EXPECT_TRUE(setColumnOverride({}, longest + "e", {.h = Alignment::Left}).colonnes.empty());
}

}  // namespace
}  // namespace lexora::documents
