/*
 * Checks that a store write runs as one unit. A callback that refuses its work, or a database
 * error partway through, leaves records, markers, stored values and the journal as they were,
 * while a callback that succeeds keeps every change. A WriteBatch must apply its operations in the
 * order they were added. The change mark must move with every write, including writes made through
 * another connection to the same file.
 */
#include "store_fixture.h"

namespace lexora::store {
namespace {

class WriteTogetherTest : public StoreTest {};

TEST_F(WriteTogetherTest, EverythingIsKeptOrNothing) {
  const Json before = store->save("dossiers_cabinet", {{"id", "d-0"}, {"client_nom", "Avant"}}, "maitre").value();
  const auto journalBefore = journal();
  const std::vector<std::string> removed = {"d-0"};
  // One put into meta, reused by the first two writes, so each rolled-back write holds a stored
  // value besides record changes.
  const auto invitations = [] {
    WriteBatch batch;
    batch.put("meta", "invitations_equipe",
              {{"cle", "invitations_equipe"}, {"valeur", Json::array({{{"code", "123456"}}})}});
    return batch;
  }();
  // The state each failed write must leave: no d-1, d-0 unchanged, no markers, no invitations and
  // the same journal.
  const auto nothingChanged = [&] {
    EXPECT_FALSE(store->readOne("dossiers_cabinet", "d-1").value().has_value());
    EXPECT_EQ(store->readOne("dossiers_cabinet", "d-0").value(), before);
    EXPECT_TRUE(store->readTombstones().value().empty());
    EXPECT_FALSE(store->readValue("meta", "invitations_equipe").value().has_value());
    EXPECT_EQ(journal(), journalBefore);
  };

  // A refusal of the work, after writes, a deletion and its marker among them.
  const Status refused = store->write([&](StoreSession& session) -> Status {
    EXPECT_TRUE(saveRecord(session, "dossiers_cabinet", {{"id", "d-1"}, {"client_nom", "Un"}}, "secretaire").ok());
    EXPECT_TRUE(removeRecords(session, "dossiers_cabinet", removed, "secretaire").ok());
    session.apply(invitations);
    return Error{"refus", ErrorKind::Failure};
  });
  EXPECT_FALSE(refused.ok());
  nothingChanged();

  // A database failure in the middle undoes what was applied before it.
  auto other = rawDatabase();
  // The trigger is created through a second connection, so the store only meets it in the file.
  // From then on, any insert into audiences_avocat aborts.
  other->execute("CREATE TRIGGER refus BEFORE INSERT ON audiences_avocat BEGIN SELECT RAISE(ABORT, 'plein'); END");
  const Status failed = store->write([&](StoreSession& session) -> Status {
    EXPECT_TRUE(saveRecord(session, "dossiers_cabinet", {{"id", "d-1"}, {"client_nom", "Un"}}, "secretaire").ok());
    EXPECT_TRUE(removeRecords(session, "dossiers_cabinet", removed, "secretaire").ok());
    session.apply(invitations);
    // This save runs into the trigger. Its status is dropped because the test checks that the
    // write as a whole fails even though the callback returns Done.
    static_cast<void>(saveRecord(session, "audiences_avocat", {{"id", "a-1"}}, "secretaire"));
    return Done{};
  });
  // A success maps to Invalid here, so the check fails both when the write succeeds and when it
  // fails with another kind.
  EXPECT_EQ(failed.ok() ? ErrorKind::Invalid : failed.errorKind(), ErrorKind::Failure);
  nothingChanged();
  EXPECT_FALSE(store->readOne("audiences_avocat", "a-1").value().has_value());

  // Kept whole when the work succeeds.
  other->execute("DROP TRIGGER refus");
  const Status kept = store->write([&](StoreSession& session) -> Status {
    EXPECT_TRUE(saveRecord(session, "dossiers_cabinet", {{"id", "d-1"}, {"client_nom", "Un"}}, "secretaire").ok());
    EXPECT_TRUE(removeRecords(session, "dossiers_cabinet", removed, "secretaire").ok());
    return Done{};
  });
  ASSERT_TRUE(kept.ok()) << kept.error();
  EXPECT_TRUE(store->readOne("dossiers_cabinet", "d-1").value().has_value());
  EXPECT_FALSE(store->readOne("dossiers_cabinet", "d-0").value().has_value());
  // Deleting d-0 leaves one marker. The journal grows by two entries, which the save and the
  // removal account for.
  EXPECT_EQ(store->readTombstones().value().size(), 1U);
  EXPECT_EQ(journal().size(), journalBefore.size() + 2);
}

TEST_F(WriteTogetherTest, ABatchStoresItsOperationsInOrderWithOneTombstoneList) {
  ASSERT_TRUE(store->save("dossiers_cabinet", {{"id", "d-1"}}, "maitre").ok());
  WriteBatch batch;
  batch.erase("dossiers_cabinet", "d-1");
  // d-2 gets a marker and then loses it in the same batch, so only the order of operations leaves
  // d-1's marker alone in the list.
  batch.setTombstone({"dossiers_cabinet", "d-1", "2026-12-01T10:00:00.000Z", "maitre"});
  batch.setTombstone({"dossiers_cabinet", "d-2", "2026-12-01T10:00:00.000Z", "maitre"});
  batch.dropTombstone("dossiers_cabinet", "d-2");
  // Two notes from one batch must come out in the order given with increasing horodatage, and
  // verifyJournal must still report the journal intact.
  batch.note({"maitre", "A", "x", "1"});
  batch.note({"maitre", "B", "x", "2"});
  ASSERT_TRUE(store->apply(batch).ok());
  EXPECT_FALSE(store->readOne("dossiers_cabinet", "d-1").value().has_value());
  const auto tombstones = store->readTombstones().value();
  ASSERT_EQ(tombstones.size(), 1U);
  EXPECT_EQ(tombstones.front().id, "d-1");
  const auto entries = journal();
  ASSERT_GE(entries.size(), 2U);
  EXPECT_EQ(entries[entries.size() - 2]["action"], "A");
  EXPECT_EQ(entries.back()["action"], "B");
  EXPECT_LT(entries[entries.size() - 2]["horodatage"].get<std::string>(), entries.back()["horodatage"].get<std::string>());
  EXPECT_TRUE(store->verifyJournal().value().intact);
}

TEST_F(WriteTogetherTest, TheChangeMarkMovesOnEveryWriteFromAnyConnection) {
  const auto start = store->changeMark().value();
  EXPECT_EQ(store->changeMark().value(), start);
  (void)store->readAll("dossiers_cabinet");
  EXPECT_EQ(store->changeMark().value(), start);

  ASSERT_TRUE(store->save("dossiers_cabinet", {{"id", "d-1"}}, "maitre").ok());
  const auto afterSave = store->changeMark().value();
  EXPECT_NE(afterSave, start);

  // A delete made outside the store, on another connection, must still change the mark, so the
  // mark follows the file's state and not only this store's own writes.
  rawDatabase()->execute("DELETE FROM dossiers_cabinet");
  EXPECT_NE(store->changeMark().value(), afterSave);
}

}  // namespace
}  // namespace lexora::store
