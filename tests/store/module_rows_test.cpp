/*
 * Tests putModuleRows on the StoreTest fixture. Rows are written exactly as given: no system field
 * is restamped and no journal entry is written, unless a JournalNote is passed, which yields one
 * entry. A batch holding a single invalid row is refused whole and nothing from it is stored.
 */
#include "store/store_fixture.h"

namespace lexora::store {
namespace {

using PutModuleRowsTest = StoreTest;

// The first row carries its own op_uuid, version 7 and modifie_le, and still reads back identical,
// so this path does not assign versions or timestamps.
TEST_F(PutModuleRowsTest, WritesRowsAsTheyAreWithTheirEntryOnly) {
  const Json first = {{"id", "d1"}, {"client_nom", "Mme Dupré"}, {"version_enregistrement", 7},
                      {"op_uuid", "op-ailleurs"}, {"modifie_le", "2026-11-30T08:00:00.000Z"}};
  const Json second = {{"id", "d2"}, {"client_nom", "M. Martin"}};
  ASSERT_TRUE(store->putModuleRows("dossiers_cabinet", {first, second}).ok());
  EXPECT_EQ(store->readAll("dossiers_cabinet").value(), (std::vector<Json>{first, second}));
  EXPECT_TRUE(journal().empty());

  // The note's details are journaled as given: they say version=8 while the row itself keeps
  // version 7.
  const RecordStore::JournalNote note{"maitre", "CONFLIT_RESOLU_LOCAL", "dossiers_cabinet:d1", "version=8"};
  ASSERT_TRUE(store->putModuleRows("dossiers_cabinet", {first}, note).ok());
  ASSERT_EQ(journal().size(), 1u);
  EXPECT_EQ(journal()[0]["details"], "version=8");
}

TEST_F(PutModuleRowsTest, RefusesTheWholeBatchForOneBadRow) {
  const Json good = {{"id", "d1"}, {"client_nom", "Mme Dupré"}};
  // Each bad case sits beside the same valid row: a non-module table, a missing id, a nested
  // value, a negative version and a 200-character id.
  const std::vector<std::pair<std::string, Json>> cases = {
      {"comptes", good},
      {"dossiers_cabinet", Json{{"client_nom", "Sans id"}}},
      {"dossiers_cabinet", Json{{"id", "d2"}, {"client_nom", {{"imbrique", true}}}}},
      {"dossiers_cabinet", Json{{"id", "d2"}, {"version_enregistrement", -3}}},
      {"dossiers_cabinet", Json{{"id", std::string(200, 'x')}}},
  };
  for (const auto& [table, bad] : cases) {
    EXPECT_FALSE(store->putModuleRows(table, {good, bad}).ok()) << table << " " << bad.dump();
  }
  // Both tables stay empty, so the valid row of each refused batch was not written either.
  EXPECT_TRUE(store->readAll("dossiers_cabinet").value().empty());
  EXPECT_TRUE(store->readAll("comptes").value().empty());
}

}  // namespace
}  // namespace lexora::store
