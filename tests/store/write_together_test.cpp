#include "store_fixture.h"

namespace lexora::store {
namespace {

class WriteTogetherTest : public StoreTest {};

TEST_F(WriteTogetherTest, EverythingIsKeptOrNothing) {
  const Json before = store->save("dossiers_cabinet", {{"id", "d-0"}, {"client_nom", "Avant"}}, "maitre").value();
  const auto journalBefore = journal();
  const std::vector<std::string> removed = {"d-0"};

  // A refusal of the work, after writes, a deletion and its marker among them.
  const Status refused = store->writeTogether([&]() -> Status {
    EXPECT_TRUE(store->save("dossiers_cabinet", {{"id", "d-1"}, {"client_nom", "Un"}}, "secretaire").ok());
    EXPECT_TRUE(store->remove("dossiers_cabinet", removed, "secretaire").ok());
    EXPECT_TRUE(store->writeValue("meta", "invitations_equipe", Json::array({{{"code", "123456"}}})).ok());
    return Error{"refus", ErrorKind::Failure};
  });
  EXPECT_FALSE(refused.ok());
  EXPECT_FALSE(store->readOne("dossiers_cabinet", "d-1").value().has_value());
  EXPECT_EQ(store->readOne("dossiers_cabinet", "d-0").value(), before);
  EXPECT_TRUE(store->readTombstones().value().empty());
  EXPECT_FALSE(store->readValue("meta", "invitations_equipe").value().has_value());
  EXPECT_EQ(journal(), journalBefore);

  // A failing operation inside is undone alone; the work decides for the rest.
  auto other = rawDatabase();
  other->execute("CREATE TRIGGER refus BEFORE INSERT ON audiences_avocat BEGIN SELECT RAISE(ABORT, 'plein'); END");
  const Status kept = store->writeTogether([&]() -> Status {
    EXPECT_TRUE(store->save("dossiers_cabinet", {{"id", "d-1"}, {"client_nom", "Un"}}, "secretaire").ok());
    const auto failed = store->save("audiences_avocat", {{"id", "a-1"}}, "secretaire");
    EXPECT_EQ(failed.ok() ? ErrorKind::Invalid : failed.errorKind(), ErrorKind::Failure);
    EXPECT_TRUE(store->remove("dossiers_cabinet", removed, "secretaire").ok());
    return Done{};
  });
  ASSERT_TRUE(kept.ok()) << kept.error();
  EXPECT_TRUE(store->readOne("dossiers_cabinet", "d-1").value().has_value());
  EXPECT_FALSE(store->readOne("dossiers_cabinet", "d-0").value().has_value());
  EXPECT_FALSE(store->readOne("audiences_avocat", "a-1").value().has_value());
  EXPECT_EQ(store->readTombstones().value().size(), 1U);
  EXPECT_EQ(journal().size(), journalBefore.size() + 2);
}

TEST_F(WriteTogetherTest, TheChangeMarkMovesOnEveryWriteFromAnyConnection) {
  const auto start = store->changeMark().value();
  EXPECT_EQ(store->changeMark().value(), start);
  (void)store->readAll("dossiers_cabinet");
  EXPECT_EQ(store->changeMark().value(), start);

  ASSERT_TRUE(store->save("dossiers_cabinet", {{"id", "d-1"}}, "maitre").ok());
  const auto afterSave = store->changeMark().value();
  EXPECT_NE(afterSave, start);

  rawDatabase()->execute("DELETE FROM dossiers_cabinet");
  EXPECT_NE(store->changeMark().value(), afterSave);
}

}  // namespace
}  // namespace lexora::store
