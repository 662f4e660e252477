/*
 * Checks how mergeIncomingRows sorts incoming rows against local ones for the table
 * dossiers_cabinet. Most cases send one incoming row over at most one local row, and outcomeOf
 * reads which list of the MergeResult took it. The table-driven test pins the rules: a higher
 * version replaces, an equal version with other content conflicts, and a missing, null or
 * fractional version is ignored. A change to est_formation is refused, and an est_exemple mark
 * from the other side is replaced by the local one. The other tests check what a conflict holds,
 * matching by id, and that example mark.
 */
#include "sync/sync_merge.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lexora::sync {
namespace {

using Json = nlohmann::json;

// Ignored means the row landed in none of the four lists of the MergeResult.
enum class Outcome { Added, Replaced, Conflict, Ignored, Refused };

// An empty local means no row with that id exists here, so the incoming row is new.
struct MergeCase {
  std::string name;
  std::optional<Json> local;
  Json incoming;
  Outcome expected;
};

// Every row has id d1, so local and incoming always match; a null version leaves the member out
// entirely, which differs from the case whose version member is present but null.
Json row(Json version, std::string client, std::string modified = "2026-12-01T10:00:00.000Z",
         std::string op = "op-a") {
  Json record = {{"id", "d1"}, {"client_nom", std::move(client)}, {"modifie_le", std::move(modified)},
                 {"op_uuid", std::move(op)}};
  if (!version.is_null()) record["version_enregistrement"] = std::move(version);
  return record;
}

Json with(Json record, const char* key, Json value) {
  record[key] = std::move(value);
  return record;
}

Json without(Json record, std::initializer_list<const char*> keys) {
  for (const char* key : keys) record.erase(key);
  return record;
}

// Each call merges a single incoming row, so more than one entry across the lists would itself be
// a failure. The checks run in a fixed order, and an empty result counts as Ignored.
Outcome outcomeOf(const MergeResult& result) {
  const std::size_t total =
      result.ajoutes.size() + result.remplaces.size() + result.conflits.size() + result.refuses.size();
  EXPECT_LE(total, 1u);
  if (!result.ajoutes.empty()) return Outcome::Added;
  if (!result.remplaces.empty()) return Outcome::Replaced;
  if (!result.conflits.empty()) return Outcome::Conflict;
  if (!result.refuses.empty()) return Outcome::Refused;
  return Outcome::Ignored;
}

TEST(MergeIncomingRows, SortsEachRowByItsVersion) {
  // Same client as row(3, "Dupré") but with a new modifie_le and op_uuid and its members in
  // another order; it is expected to be ignored, so neither those two fields nor member order
  // count as a difference.
  const Json sameValuesOtherOrder = Json::parse(
      R"({"version_enregistrement":3,"op_uuid":"op-b","modifie_le":"2026-12-02T10:00:00.000Z","client_nom":"Dupré","id":"d1"})");
  // The training flag is refused only when it is exactly true: the string "true" on a new row is
  // added, and false over a local row without the flag still replaces. An est_exemple mark the
  // local row lacks is dropped before comparing, so that case ends as Ignored.
  const std::vector<MergeCase> cases = {
      {"unknown here", std::nullopt, row(1, "Dupré"), Outcome::Added},
      {"unknown here without a version", std::nullopt, row(nullptr, "Dupré"), Outcome::Added},
      {"newer, whatever the local content", row(2, "Martin"), row(5, "Dupré"), Outcome::Replaced},
      {"same version, one field differs", row(3, "Martin"), row(3, "Dupré"), Outcome::Conflict},
      {"same version, a member only one side has", row(3, "Dupré"),
       [] { Json r = row(3, "Dupré"); r["ville"] = "Lyon"; return r; }(), Outcome::Conflict},
      {"same version, only modifie_le and op_uuid differ", row(3, "Dupré"),
       row(3, "Dupré", "2026-12-05T08:00:00.000Z", "op-b"), Outcome::Ignored},
      {"same version, modifie_le and op_uuid missing on one side", row(3, "Dupré"),
       without(row(3, "Dupré"), {"modifie_le", "op_uuid"}), Outcome::Ignored},
      {"same values in another member order", row(3, "Dupré"), sameValuesOtherOrder, Outcome::Ignored},
      {"older", row(3, "Martin"), row(2, "Dupré"), Outcome::Ignored},
      {"incoming version missing", row(1, "Martin"), row(nullptr, "Dupré"), Outcome::Ignored},
      {"local version missing", row(nullptr, "Martin"), row(3, "Dupré"), Outcome::Ignored},
      {"both versions missing", row(nullptr, "Martin"), row(nullptr, "Dupré"), Outcome::Ignored},
      {"incoming version null", row(2, "Martin"),
       [] { Json r = row(2, "Dupré"); r["version_enregistrement"] = nullptr; return r; }(), Outcome::Ignored},
      {"incoming version not a whole number", row(2, "Martin"), row(2.5, "Dupré"), Outcome::Ignored},
      {"newer, a real record made a training one", row(2, "Martin"), with(row(5, "Dupré"), "est_formation", true),
       Outcome::Refused},
      {"newer, a training record made a real one", with(row(2, "Martin"), "est_formation", true),
       with(row(5, "Dupré"), "est_formation", false), Outcome::Refused},
      {"same version, only the training flag differs", row(3, "Dupré"), with(row(3, "Dupré"), "est_formation", true),
       Outcome::Refused},
      {"older, a real record made a training one", row(3, "Martin"), with(row(2, "Dupré"), "est_formation", true),
       Outcome::Refused},
      {"unknown here, a training row", std::nullopt, with(row(1, "Dupré"), "est_formation", true), Outcome::Refused},
      {"unknown here, not marked training", std::nullopt, with(row(1, "Dupré"), "est_formation", "true"),
       Outcome::Added},
      {"training flag false where the local row has none", row(2, "Martin"),
       with(row(5, "Dupré"), "est_formation", false), Outcome::Replaced},
      {"same version, only marked an example there", row(3, "Dupré"), with(row(3, "Dupré"), "est_exemple", true),
       Outcome::Ignored},
  };
  // Each case runs alone, with a fresh local vector of zero or one row.
  for (const auto& test : cases) {
    std::vector<Json> local;
    if (test.local) local.push_back(*test.local);
    const MergeResult result = mergeIncomingRows(local, {test.incoming}, "dossiers_cabinet");
    EXPECT_EQ(outcomeOf(result), test.expected) << test.name;
  }
}

// Besides both rows, the conflict names the table and id and has "paquet" as its source.
TEST(MergeIncomingRows, ConflictHoldsBothRows) {
  const Json local = row(3, "Martin");
  // The incoming row's own modifie_le and op_uuid are expected back unchanged in distant.
  const Json incoming = row(3, "Dupré", "2026-12-03T10:00:00.000Z", "op-b");
  const MergeResult result = mergeIncomingRows({local}, {incoming}, "dossiers_cabinet");
  ASSERT_EQ(result.conflits.size(), 1u);
  EXPECT_EQ(result.conflits[0].toJson(), Json({{"table", "dossiers_cabinet"},
                                               {"id", "d1"},
                                               {"local", local},
                                               {"distant", incoming},
                                               {"source", "paquet"}}));
}

// Only newer is taken. d2 matches its identical local row and is ignored. The row with id d1 at
// version 9 comes after newer and is not taken, and the row without an id is dropped.
TEST(MergeIncomingRows, RowsAreMatchedByIdAndKeptAsTheyCame) {
  const Json other = {{"id", "d2"}, {"client_nom", "Bernard"}, {"version_enregistrement", 1}};
  const Json newer = row(4, "Dupré");
  const MergeResult result =
      mergeIncomingRows({row(2, "Martin"), other}, {other, newer, row(9, "Répété"), Json{{"client_nom", "Sans id"}}},
                        "dossiers_cabinet");
  EXPECT_TRUE(result.ajoutes.empty());
  EXPECT_EQ(result.remplaces, std::vector<Json>{newer});
  EXPECT_TRUE(result.conflits.empty());
}

// An incoming est_exemple true never overrides the local row's mark: false stays false, the string
// "true" stays, and no mark means the member is removed. The true mark stays only over a local
// example or on a new row.
TEST(MergeIncomingRows, AnotherDevicesExampleMarkNeverReachesARecordOfThisOne) {
  const Json marked = with(row(5, "Dupré"), "est_exemple", true);
  const struct {
    const char* name;
    std::optional<Json> local;
    Json kept;
  } cases[] = {
      {"over a real record", with(row(2, "Martin"), "est_exemple", false), with(marked, "est_exemple", false)},
      {"over a record whose mark is not exactly true", with(row(2, "Martin"), "est_exemple", "true"),
       with(marked, "est_exemple", "true")},
      {"over a record without a mark", row(2, "Martin"), without(marked, {"est_exemple"})},
      {"over an example", with(row(2, "Martin"), "est_exemple", true), marked},
      {"a new example", std::nullopt, marked},
  };
  for (const auto& test : cases) {
    std::vector<Json> local;
    if (test.local) local.push_back(*test.local);
    const MergeResult result = mergeIncomingRows(local, {marked}, "dossiers_cabinet");
    // With a local row the higher version replaces it; without one the row is added.
    const auto& taken = test.local ? result.remplaces : result.ajoutes;
    EXPECT_EQ(taken, std::vector<Json>{test.kept}) << test.name;
  }
  // At the same version the cleared mark leaves the other differences to settle.
  const MergeResult conflict = mergeIncomingRows({with(row(3, "Martin"), "est_exemple", false)},
                                                 {with(row(3, "Dupré"), "est_exemple", true)}, "dossiers_cabinet");
  ASSERT_EQ(conflict.conflits.size(), 1u);
  // Unlike a plain conflict, distant here is the incoming row with its mark already set to the
  // local false.
  EXPECT_EQ(conflict.conflits[0].distant, with(row(3, "Dupré"), "est_exemple", false));
}

}  // namespace
}  // namespace lexora::sync
