/*
 * Checks the store's record of team operation identifiers. An identifier noted inside a write
 * counts as known only when that write commits. It is read back after the file is reopened. Only
 * the most recent kTeamOperationsKept identifiers stay in the table.
 */
#include "store_fixture.h"

namespace lexora::store {
namespace {

class TeamOperationsTest : public StoreTest {};

TEST_F(TeamOperationsTest, AnIdentifierIsKnownExactlyWhenItsChangeWasStored) {
  // Each change saves a record and notes its identifier in the same write. When fails is set, the
  // work returns an error after both steps, so both must be undone together.
  const auto change = [&](const std::string& opUuid, bool fails) {
    return store->write([&](StoreSession& session) -> Status {
      if (auto saved = saveRecord(session, "dossiers_cabinet", {{"id", "d-" + opUuid}}, "collab"); !saved) {
        return saved.failure();
      }
      WriteBatch noted;
      noted.noteTeamOperation(opUuid);
      session.apply(noted);
      if (fails) return Error{"refusé", ErrorKind::Failure};
      return Done{};
    });
  };
  ASSERT_TRUE(change("op-1", false).ok());
  ASSERT_FALSE(change("op-2", true).ok());
  EXPECT_TRUE(store->knowsTeamOperation("op-1").value());
  EXPECT_FALSE(store->knowsTeamOperation("op-2").value());
  // The record saved in the failed write is gone too, so the rollback covers records and
  // identifiers alike.
  EXPECT_FALSE(store->readOne("dossiers_cabinet", "d-op-2").value().has_value());
  // Another run of the program reads them from the file.
  store.reset();
  store = openStore();
  EXPECT_TRUE(store->knowsTeamOperation("op-1").value());
}

TEST_F(TeamOperationsTest, TheOldestIdentifiersAreLetGoPastTheBound) {
  const std::int64_t extra = 3;
  WriteBatch batch;
  // Identifiers are noted from op-0 upward. With the bound plus three of them, op-0 to op-2 are
  // the oldest and must be let go, while op-3 stays the oldest one kept.
  for (std::int64_t i = 0; i < RecordStore::kTeamOperationsKept + extra; ++i) batch.noteTeamOperation("op-" + std::to_string(i));
  ASSERT_TRUE(store->apply(batch).ok());
  for (std::int64_t i = 0; i < extra; ++i) EXPECT_FALSE(store->knowsTeamOperation("op-" + std::to_string(i)).value());
  EXPECT_TRUE(store->knowsTeamOperation("op-" + std::to_string(extra)).value());
  EXPECT_TRUE(store->knowsTeamOperation("op-" + std::to_string(RecordStore::kTeamOperationsKept + extra - 1)).value());
  // Counting the table's rows shows the excess is deleted from the file, not only hidden from
  // knowsTeamOperation.
  std::int64_t rows = 0;
  ASSERT_TRUE(store->readWith([&](Database& database) {
    auto count = database.statement("SELECT count(*) FROM operations_equipe");
    count->step();
    rows = count->columnInt(0);
  }).ok());
  EXPECT_EQ(rows, RecordStore::kTeamOperationsKept);
}

}  // namespace
}  // namespace lexora::store
