/*
 * Writes damaged rows straight into the store's SQLite file and checks how the store reads and
 * saves around them. Rows that are not JSON objects, or that nest too deeply, read as absent and
 * block saves on their key, and out-of-range versions are refused. Members of the wrong type are
 * rebuilt, and broken tombstone or settings rows fall back to empty or default values.
 * DamagedRowsTest adds writeRaw on top of StoreTest's rawDatabase, store and journal, and each
 * check counts journal entries to show that a refused save records nothing.
 */
#include "store_fixture.h"

#include "core/organisation_settings.h"
#include "store/settings.h"

#include <string>

namespace lexora::store {
namespace {

// Rows written by hand into the store file, as a user with an SQLite tool or
// a damaged disk would leave them.
class DamagedRowsTest : public StoreTest {
 protected:
  void writeRaw(const std::string& table, const std::string& key, const std::string& donnees) {
    auto database = rawDatabase();
    // INSERT OR REPLACE lets every loop case overwrite the same key. The table name is spliced
    // into the SQL text, while the key and data are bound as parameters.
    auto insert = database->statement("INSERT OR REPLACE INTO \"" + table + "\" (cle, donnees) VALUES (?1, ?2)");
    insert->bind(1, key).bind(2, donnees);
    insert->run();
  }
};

const std::string kTable = "conventions_honoraires";

// Module tables have expression indexes, so SQLite itself takes only JSON
// text there; any JSON that is not an object of bounded nesting reads as
// absent, and a save on its key is refused without touching it.
TEST_F(DamagedRowsTest, ModuleRowThatIsNotAnObjectReadsAsAbsentAndIsNotOverwritten) {
  // The last two rows nest 300 arrays, at top level and inside a member.
  const std::string rows[] = {
      "[1,2]", "\"texte\"", "42", "null", "true",
      std::string(300, '[') + std::string(300, ']'),
      R"({"id":"c1","notes":)" + std::string(300, '[') + std::string(300, ']') + "}",
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.substr(0, 40));
    writeRaw(kTable, "c1", row);
    // A valid row under another key gives readAll something to return besides the damaged one.
    ASSERT_TRUE(store->save(kTable, {{"id", "c2"}, {"client_dossier", "B"}}, "maitre").ok());
    const auto all = store->readAll(kTable);
    ASSERT_TRUE(all.ok()) << all.error();
    ASSERT_EQ(all->size(), 1u);
    EXPECT_EQ((*all)[0]["id"], "c2");
    EXPECT_FALSE(store->readOne(kTable, "c1").value().has_value());
    const auto raw = store->readRawRows(kTable, false);
    ASSERT_TRUE(raw.ok()) << raw.error();
    // The raw export leaves the damaged row out entirely.
    EXPECT_EQ(raw->find("\"c1\""), std::string::npos) << *raw;

    const auto journalBefore = journal().size();
    const auto saved = store->save(kTable, {{"id", "c1"}, {"montant_verse", 5}}, "maitre");
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "Donnée illisible dans la base locale : la fiche « c1 » de « conventions_honoraires » "
                             "n'est pas un objet JSON lisible.");
    EXPECT_EQ(saved.errorKind(), ErrorKind::Failure);
    EXPECT_EQ(journal().size(), journalBefore);
    auto database = rawDatabase();
    auto query = database->statement("SELECT donnees FROM conventions_honoraires WHERE cle = 'c1'");
    ASSERT_TRUE(query->step());
    // The stored text is still exactly what was written, so the refused save did not touch it.
    EXPECT_EQ(query->columnText(0), row);
    // Removing c2 empties the table, so the next case again starts with one valid row.
    ASSERT_TRUE(store->remove(kTable, {"c2"}, "maitre").ok());
  }
  // A damaged record can still be deleted, and its id used again.
  ASSERT_EQ(store->remove(kTable, {"c1"}, "maitre").value(), 1);
  // The reused id starts again at version 1, not after the damaged row's version.
  EXPECT_EQ(store->save(kTable, {{"id", "c1"}}, "maitre").value()["version_enregistrement"], 1);
}

TEST_F(DamagedRowsTest, StoredVersionOutOfRangeIsRefusedNotWrapped) {
  struct Case {
    std::string version;
    bool damaged;
  };
  // 4 and 4.0 pass, and the save writes 5; null counts as no version, so the save writes 1. Huge,
  // negative, zero, fractional, string and array values are refused, and the row keeps
  // client_dossier "A".
  const Case cases[] = {
      {"1e300", true}, {"9223372036854775807", true}, {"18446744073709551615", true},
      {"-3", true},    {"0", true},                   {"2.5", true},
      {"\"4\"", true}, {"[4]", true},                 {"4", false},
      {"4.0", false},  {"null", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    const std::string row = R"({"id":"c1","op_uuid":"op-a","client_dossier":"A","version_enregistrement":)" +
                            c.version + "}";
    writeRaw(kTable, "c1", row);
    const auto journalBefore = journal().size();
    const auto saved = store->save(kTable, {{"id", "c1"}, {"client_dossier", "B"}}, "maitre");
    if (c.damaged) {
      ASSERT_FALSE(saved.ok());
      EXPECT_EQ(saved.error(), "Donnée illisible dans la base locale : la fiche « c1 » de « conventions_honoraires » "
                               "porte une version d'enregistrement hors limites.");
      EXPECT_EQ(journal().size(), journalBefore);
      EXPECT_EQ(store->readOne(kTable, "c1").value().value()["client_dossier"], "A");
    } else {
      ASSERT_TRUE(saved.ok()) << saved.error();
      EXPECT_EQ((*saved)["version_enregistrement"], c.version == "null" ? 1 : 5);
      // The save's journal entry records the new version.
      EXPECT_EQ(journal().back()["details"], c.version == "null" ? "version=1" : "version=5");
    }
  }
}

TEST_F(DamagedRowsTest, MembersOfAnotherTypeDoNotStopASave) {
  // op_uuid, cree_le, est_formation and both amounts have the wrong types, yet the save still
  // succeeds and rebuilds them.
  writeRaw(kTable, "c1",
           R"({"id":"c1","op_uuid":7,"cree_le":{"x":1},"est_formation":"false","version_enregistrement":2,)"
           R"("montant_attendu":"300 000","montant_verse":true})");
  const Json saved = store->save(kTable, {{"id", "c1"}, {"client_dossier", "B"}}, "maitre").value();
  EXPECT_EQ(saved["version_enregistrement"], 3);
  EXPECT_EQ(saved["cree_le"], saved["modifie_le"]) << "an unreadable creation date is set again";
  // The text "300 000" is read as the number 300000, and montant_verse true counts as nothing
  // paid, so reste_a_payer is 300000.
  EXPECT_EQ(saved["reste_a_payer"], 300000);
  // The string "false" becomes the boolean false.
  EXPECT_EQ(saved["est_formation"], false);
}

TEST_F(DamagedRowsTest, MalformedTombstoneListReadsAsEmptyAndWritesGoOn) {
  // Truncated JSON, non-JSON text, a list instead of an object, a missing or non-list valeur,
  // entries of the wrong types, and 100000 unclosed brackets all read as an empty list.
  const std::string rows[] = {
      R"({"cle":"tombstones_sync","valeur":)",
      "pas du JSON",
      "[1,2]",
      R"({"cle":"tombstones_sync"})",
      R"({"cle":"tombstones_sync","valeur":{"table":"x"}})",
      R"({"cle":"tombstones_sync","valeur":[{"table":1,"id":"a"},"b",null]})",
      R"({"cle":"tombstones_sync","valeur":)" + std::string(100'000, '[') + "}",
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.substr(0, 40));
    writeRaw("meta", "tombstones_sync", row);
    EXPECT_TRUE(store->readTombstones().value().empty());
    ASSERT_TRUE(store->save(kTable, {{"id", "c1"}}, "maitre").ok());
    // After the remove, the list holds only the new tombstone; the damaged content is dropped, not
    // carried over.
    ASSERT_EQ(store->remove(kTable, {"c1"}, "maitre").value(), 1);
    const auto tombstones = store->readTombstones().value();
    ASSERT_EQ(tombstones.size(), 1u);
    EXPECT_EQ(tombstones[0].id, "c1");
  }
}

TEST_F(DamagedRowsTest, SettingsOfAnotherTypeReadAsTheirDefaults) {
  writeRaw("parametres", "structure",
           R"({"cle":"structure","valeur":{"nomOrganisme":"Cabinet","devise":5,"niveaux":[1],)"
           R"("afficherLogo":"oui","logoDataUrl":{"a":1},"villeSignature":null,"champLibre":"gardé"}})");
  // Only members of the right type survive: the string name and an unknown extra member. devise,
  // niveaux, afficherLogo, logoDataUrl and villeSignature all take their defaults.
  Json expected = core::structureWithDefaults(Json::object());
  expected["nomOrganisme"] = "Cabinet";
  expected["champLibre"] = "gardé";
  EXPECT_EQ(readStructure(*store).value(), expected);

  // Text that is not JSON, a value that is not an object, or a valeur that is not an object all
  // read as the full defaults.
  for (const std::string row : {"pas du JSON", "[]", R"({"cle":"structure","valeur":"texte"})"}) {
    writeRaw("parametres", "structure", row);
    EXPECT_EQ(readStructure(*store).value(), core::defaultStructure()) << row;
  }
}

}  // namespace
}  // namespace lexora::store
