/*
 * Checks PrincipalRows::read, which turns each table's stored row texts into parsed JSON arrays
 * and also keeps a shared text per row with an id-to-position map. A row whose stored string is
 * unchanged since the last read keeps the same text object, and a row that disappears is
 * forgotten. Entries that are not JSON objects are dropped, and principalSnapshotText joins the
 * head and the stored rows into one document.
 */
#include "team/principal_rows.h"

#include <gtest/gtest.h>

#include <string>

namespace lexora::team {
namespace {

using nlohmann::json;

// A well-formed object nested 300 arrays deep, which read is expected to drop like the
// non-objects.
std::string deeplyNested() { return "{\"a\":" + std::string(300, '[') + std::string(300, ']') + "}"; }

TEST(PrincipalRows, OnlyRowsWhoseStoredTextChangedAreReadAgain) {
  PrincipalRows known;
  const auto first = known.read({{"dossiers_cabinet", {R"({"id":"a", "n":1})", R"({"id":"b","n":2})", R"({"id":"c"})"}}});
  const TableTexts& before = first.texts.at("dossiers_cabinet");
  ASSERT_EQ(before.rows.size(), 3u);
  // The kept text is written again compactly: the space in the stored string is gone.
  EXPECT_EQ(*before.rows[0], R"({"id":"a","n":1})");
  EXPECT_EQ(first.tables["dossiers_cabinet"][1], (json{{"id", "b"}, {"n", 2}}));

  const auto second = known.read({{"dossiers_cabinet", {R"({"id":"a", "n":1})", R"({"id":"b","n":3})", R"({"id":"d"})"}}});
  const TableTexts& after = second.texts.at("dossiers_cabinet");
  ASSERT_EQ(after.rows.size(), 3u);
  // Pointer equality: the unchanged string reuses the earlier shared text.
  EXPECT_EQ(after.rows[0], before.rows[0]);  // the same text, not made again
  EXPECT_EQ(*after.rows[1], R"({"id":"b","n":3})");
  EXPECT_EQ(second.tables["dossiers_cabinet"][2], (json{{"id", "d"}}));
  // Positions follow the current order; c left in this read and is no longer indexed.
  EXPECT_EQ(after.positions.at("d"), 2u);
  EXPECT_FALSE(after.positions.contains("c"));

  // A row read once and then gone is made again when it comes back.
  const auto third = known.read({{"dossiers_cabinet", {R"({"id":"c"})"}}});
  // Because c was forgotten when it vanished, its return builds a new text object.
  EXPECT_NE(third.texts.at("dossiers_cabinet").rows[0], before.rows[2]);
}

TEST(PrincipalRows, RowsThatAreNoObjectsAreLeftOut) {
  PrincipalRows known;
  // The empty table vide still comes back as an empty array.
  const auto read = known.read({{"t", {"[1,2]", "not json", "\"text\"", deeplyNested(), R"({"id":"ok"})"}}, {"vide", {}}});
  EXPECT_EQ(read.tables["t"], json::array({{{"id", "ok"}}}));
  EXPECT_EQ(read.texts.at("t").positions.at("ok"), 0u);
  EXPECT_EQ(read.tables["vide"], json::array());
}

TEST(PrincipalRows, SnapshotTextJoinsTheStoredRows) {
  PrincipalSnapshot snapshot;
  // An empty snapshot still writes its tables member.
  EXPECT_EQ(principalSnapshotText(snapshot), R"({"tables":{}})");
  snapshot.head = {{"structure", {{"nomOrganisme", "Cabinet"}}}};
  snapshot.tables = {{"a", {R"({"id":"1"})", R"({"id":"2"})"}}, {"b", {}}};
  EXPECT_EQ(json::parse(principalSnapshotText(snapshot)),
            json::parse(R"({"structure":{"nomOrganisme":"Cabinet"},"tables":{"a":[{"id":"1"},{"id":"2"}],"b":[]}})"));
}

}  // namespace
}  // namespace lexora::team
