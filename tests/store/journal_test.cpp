/*
 * Checks the journal the store keeps as a hash chain. Each entry holds the previous entry's hash
 * and its own SHA-256 over the previous hash, time, user, action, target and details joined by
 * "|", and the first entry starts from kGenesisHash. The fixture appends through the store, edits
 * or deletes rows straight in SQLite, and then asks verifyJournal whether the chain holds, how
 * many entries there are, and where the first break is. The fixture clock can be moved with
 * advance, so order and time stamps are checked under a stopped or backward clock.
 */
#include "store_fixture.h"

#include "security/hashing.h"
#include "store/journal.h"

namespace lexora::store {
namespace {

class JournalTest : public StoreTest {
 protected:
  // The second entry has "|" inside its details, so the hashed text is tested with the separator
  // appearing inside a field.
  void appendFour() {
    ASSERT_TRUE(store->appendJournal("maitre", "INITIALISATION", "appareil_maitre", "Cabinet").ok());
    ASSERT_TRUE(store->appendJournal("maitre", "MAJ_PARAMETRES", "structure", "a|b|c").ok());
    ASSERT_TRUE(store->appendJournal("maitre", "GENERATION_EXEMPLES", "tous_modules", "nb=15").ok());
    ASSERT_TRUE(store->appendJournal("maitre", "EFFACEMENT_EXEMPLES", "tous_modules", "nb=15").ok());
  }

  // Rewrites one member of the entry at chain position `index`, as a user
  // editing the SQLite file would.
  void tamper(std::size_t index, const std::string& member, const std::string& value) {
    const std::string id = journal().at(index)["id"];
    auto raw = rawDatabase();
    // json_set rewrites one member in place and leaves the others and the row key unchanged. The
    // member name is spliced into the SQL text, while the value and the id are bound.
    auto update = raw->statement("UPDATE journal SET donnees = json_set(donnees, '$." + member +
                                 "', ?1) WHERE cle = ?2");
    update->bind(1, value).bind(2, id);
    update->run();
  }

  void removeEntry(std::size_t index) {
    const std::string id = journal().at(index)["id"];
    auto raw = rawDatabase();
    auto erase = raw->statement("DELETE FROM journal WHERE cle = ?1");
    erase->bind(1, id);
    erase->run();
  }
};

TEST_F(JournalTest, EmptyJournalIsIntact) {
  const auto verification = store->verifyJournal().value();
  EXPECT_TRUE(verification.intact);
  EXPECT_EQ(verification.total, 0);
  EXPECT_FALSE(verification.anomalieIndex.has_value());
}

TEST_F(JournalTest, ChainCanBeRecomputedFromTheRows) {
  appendFour();
  const auto entries = journal();
  ASSERT_EQ(entries.size(), 4u);
  // Each entry must chain from the previous hash, starting from kGenesisHash.
  std::string previous(kGenesisHash);
  for (const auto& entry : entries) {
    EXPECT_EQ(entry["hash_precedent"], previous);
    const std::string text = entry["hash_precedent"].get<std::string>() + "|" +
                             entry["horodatage"].get<std::string>() + "|" +
                             entry["utilisateur"].get<std::string>() + "|" +
                             entry["action"].get<std::string>() + "|" +
                             entry["cible"].get<std::string>() + "|" +
                             entry["details"].get<std::string>();
    EXPECT_EQ(entry["hash_courant"], security::sha256Hex(text));
    previous = entry["hash_courant"];
  }
  // A "|" inside details goes into the hashed text as it is, without escaping.
  EXPECT_EQ(entries[1]["details"], "a|b|c");
  EXPECT_TRUE(store->verifyJournal().value().intact);
}

TEST_F(JournalTest, AppendsInOneMillisecondStayInAppendOrder) {
  // The clock does not move: each append must still land after the last one.
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(store->appendJournal("maitre", "MAJ_PARAMETRES", "structure", std::to_string(i)).ok());
  }
  const auto entries = journal();
  ASSERT_EQ(entries.size(), 30u);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(entries[i]["details"], std::to_string(i));
  // The clock stands still, yet the 30 appends get time stamps one millisecond apart, from .520 to
  // .549, each one after the last.
  EXPECT_EQ(entries[0]["horodatage"], "2026-12-01T20:55:32.520Z");
  EXPECT_EQ(entries[29]["horodatage"], "2026-12-01T20:55:32.549Z");
  EXPECT_TRUE(store->verifyJournal().value().intact);
}

TEST_F(JournalTest, LatestEntriesAreTheChainsTailNewestFirst) {
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(store->appendJournal("maitre", "MAJ_PARAMETRES", "structure", std::to_string(i)).ok());
    // After appends 0, 3, 6 and 9 the clock goes back one second, so the latest entries must
    // follow chain order, not time.
    if (i % 3 == 0) advance(-1000);  // the clock going back still keeps append order
  }
  const auto chain = journal();
  const auto latest = store->readLatestJournal(5).value();
  ASSERT_EQ(latest.size(), 5u);
  // The latest entries are the chain's last ones in reverse, so latest[0] is the last append, with
  // details "11".
  for (std::size_t i = 0; i < latest.size(); ++i) EXPECT_EQ(latest[i], chain[chain.size() - 1 - i]);
  EXPECT_EQ(latest[0]["details"], "11");
  // Asking for more entries than exist returns all 12.
  EXPECT_EQ(store->readLatestJournal(80).value().size(), 12u);
}

TEST_F(JournalTest, ClockGoingBackwardsDoesNotBreakTheChain) {
  ASSERT_TRUE(store->appendJournal("maitre", "A", "x", "1").ok());
  advance(-3'600'000);
  ASSERT_TRUE(store->appendJournal("maitre", "B", "x", "2").ok());
  const auto entries = journal();
  EXPECT_EQ(entries[1]["action"], "B");
  // Even with the clock an hour back, the second entry is stamped one millisecond after the first
  // rather than earlier.
  EXPECT_EQ(entries[1]["horodatage"], "2026-12-01T20:55:32.521Z");
  EXPECT_TRUE(store->verifyJournal().value().intact);
}

TEST_F(JournalTest, EditedHashedFieldIsReportedAtItsPosition) {
  for (const char* member :
       {"hash_precedent", "horodatage", "utilisateur", "action", "cible", "details", "hash_courant"}) {
    SCOPED_TRACE(member);
    appendFour();
    // Edits the entry next to last: the break is reported at that entry's own position, and total
    // is the number of rows in the journal.
    const std::size_t index = journal().size() - 2;
    tamper(index, member, journal().at(index)[member].get<std::string>() + "x");
    const auto verification = store->verifyJournal().value();
    EXPECT_FALSE(verification.intact);
    EXPECT_EQ(verification.anomalieIndex, static_cast<std::int64_t>(index));
    EXPECT_EQ(verification.total, static_cast<std::int64_t>(journal().size()));
    // Start the next member on a clean journal.
    rawDatabase()->execute("DELETE FROM journal");
  }
}

TEST_F(JournalTest, RemovalsAreFoundUnlessAtTheEnd) {
  appendFour();
  // Deleting the last entry leaves a chain that still verifies, because no entry follows it to
  // point back.
  removeEntry(3);
  EXPECT_TRUE(store->verifyJournal().value().intact);
  // Deleting entry 1 breaks the link of the entry that followed it, which now sits at position 1;
  // total is the 2 rows left.
  removeEntry(1);
  const auto verification = store->verifyJournal().value();
  EXPECT_FALSE(verification.intact);
  EXPECT_EQ(verification.anomalieIndex, 1);
  EXPECT_EQ(verification.total, 2);
}

TEST_F(JournalTest, ChangingOnlyTheIdIsNotDetected) {
  appendFour();
  const std::string id = journal().at(2)["id"];
  rawDatabase()->execute("UPDATE journal SET donnees = json_set(donnees, '$.id', 'autre') WHERE cle = '" +
                         id + "'");
  // The id is not part of the hashed text, so changing it leaves the chain valid.
  EXPECT_TRUE(store->verifyJournal().value().intact);
}

TEST_F(JournalTest, FirstEntryChainsFromTheGenesis) {
  const auto entry = store->appendJournal("u", "A", "c", "d").value();
  EXPECT_EQ(entry.hash_precedent, kGenesisHash);
  // For the first entry the hashed text is kGenesisHash, then the time, user "u", action "A",
  // target "c" and details "d".
  EXPECT_EQ(entry.hash_courant,
            security::sha256Hex(std::string(kGenesisHash) + "|" + entry.horodatage + "|u|A|c|d"));
}

}  // namespace
}  // namespace lexora::store
