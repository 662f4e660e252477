/*
 * Checks sync packages between two stores in separate folders that share one hand-moved clock:
 * exporting a package from one, importing it into the other, and settling the conflicts an import
 * reports. The fixture's save, packageOf and import each move the clock a minute first, so every
 * step gets a later time than the one before. dump serialises every module table, the markers and
 * the journal, so a test can show that a refused file or conflict changed nothing. The tests cover
 * counts and messages, deletions carried by markers, training rows, package layout, and malformed
 * files and conflicts.
 */
#include "core/profile.h"
#include "core/schema.h"
#include "support/temp_dir.h"
#include "sync/sync_conflicts.h"
#include "sync/sync_import.h"
#include "sync/sync_package.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

namespace lexora::sync {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kTable = "dossiers_cabinet";

// Two installations in their own folders, on one clock the test moves by hand.
class SyncExchangeTest : public ::testing::Test {
 protected:
  // here and there open the folders ici and la-bas under one temporary folder, so they are two
  // independent databases.
  void SetUp() override {
    here = open("ici");
    there = open("la-bas");
  }

  std::unique_ptr<store::RecordStore> open(const std::string& name) {
    // The clock callback reads current through the captured this, so advance changes the time both
    // stores see.
    auto opened = store::RecordStore::open(folder.path() / name, [this] { return current; });
    EXPECT_TRUE(opened.ok());
    return std::move(opened).value();
  }

  void advance() { current += std::chrono::minutes(1); }

  // The clock moves before each save, so successive versions of a row get distinct modification
  // times. training is passed through to the store's save.
  void save(store::RecordStore& store, const Json& record, bool training = false) {
    advance();
    const auto saved = store.save(kTable, record, "maitre", training);
    ASSERT_TRUE(saved.ok()) << saved.error();
  }

  std::string packageOf(store::RecordStore& store) {
    advance();
    auto package = exportSyncPackage(store, "Poste de test", current);
    EXPECT_TRUE(package.ok());
    return package->text;
  }

  SyncImportSummary import(store::RecordStore& store, const std::string& package) {
    advance();
    auto summary = importSyncPackage(store, package, "maitre");
    EXPECT_TRUE(summary.ok()) << summary.error();
    // A failure has already been reported by the expectation. An empty summary lets the test go on
    // with zero counts.
    return summary.ok() ? std::move(summary).value() : SyncImportSummary{};
  }

  std::optional<Json> rowOf(store::RecordStore& store, const std::string& id) {
    return store.readOne(kTable, id).value();
  }

  // What a sync could change: every module row, the markers, the journal.
  static std::string dump(store::RecordStore& store) {
    Json all = Json::object();
    // The tables come from core::modules(), so a sync that touched any module table would change
    // the dump.
    for (const auto& module : core::modules()) all[std::string(module.table)] = store.readAll(module.table).value();
    const std::vector<store::Tombstone> markers = store.readTombstones().value();
    for (const auto& marker : markers) all["tombstones"].push_back(marker.toJson());
    all["journal"] = store.readJournal().value();
    return all.dump();
  }

  // Compares the four counts and the number of conflicts. nonRepris defaults to zero because most
  // tests expect none.
  static void expectCounts(const SyncImportSummary& summary, int ajoutes, int remplaces, int supprimes,
                           std::size_t conflits, int nonRepris = 0) {
    EXPECT_EQ(summary.ajoutes, ajoutes);
    EXPECT_EQ(summary.remplaces, remplaces);
    EXPECT_EQ(summary.supprimes, supprimes);
    EXPECT_EQ(summary.conflits.size(), conflits);
    EXPECT_EQ(summary.nonRepris, nonRepris);
  }

  testing::TempDir folder;
  core::TimePoint current = core::parseIsoTimestamp("2026-12-01T09:00:00.000Z").value();
  std::unique_ptr<store::RecordStore> here;
  std::unique_ptr<store::RecordStore> there;
};

TEST_F(SyncExchangeTest, AdditionsAndDeletionsAreCarried) {
  save(*here, {{"id", "d1"}, {"client_nom", "Mme Dupré"}});
  save(*here, {{"id", "d2"}, {"client_nom", "M. Martin"}});
  ASSERT_TRUE(here->save("conventions_honoraires", {{"id", "c1"}, {"montant_verse", 1250.5}}, "maitre").ok());
  const SyncImportSummary first = import(*there, packageOf(*here));
  // Three additions across two tables: two dossiers and one convention.
  expectCounts(first, 3, 0, 0, 0);
  EXPECT_EQ(first.message(), "Synchronisation : 3 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.");
  EXPECT_EQ(rowOf(*there, "d1"), rowOf(*here, "d1"));
  EXPECT_EQ(there->readOne("conventions_honoraires", "c1").value(), here->readOne("conventions_honoraires", "c1").value());

  // Here, d1 is changed and d2 removed. The second import must then replace one row, delete one
  // and copy the marker.
  save(*here, {{"id", "d1"}, {"client_nom", "Mme Dupré-Laval"}});
  advance();
  ASSERT_TRUE(here->remove(kTable, {"d2"}, "maitre").ok());
  const SyncImportSummary second = import(*there, packageOf(*here));
  expectCounts(second, 0, 1, 1, 0);
  EXPECT_EQ(rowOf(*there, "d1"), rowOf(*here, "d1"));
  EXPECT_FALSE(rowOf(*there, "d2").has_value());
  EXPECT_EQ(there->readTombstones().value(), here->readTombstones().value());
  // Imported rows keep their metadata and leave no journal entry of their own.
  EXPECT_EQ(there->readJournal().value().back()["action"], "SYNC_TOMBSTONES");
}

TEST_F(SyncExchangeTest, ImportingOnesOwnPackageChangesNothing) {
  save(*here, {{"id", "d1"}, {"client_nom", "Mme Dupré"}});
  save(*here, {{"id", "d2"}, {"client_nom", "M. Martin"}});
  save(*here, {{"id", "t1"}, {"client_nom", "Entraînement"}}, true);
  // Examples and a training row are added so that importing one's own package covers rows the
  // package carries and rows it leaves out.
  ASSERT_TRUE(here->loadExamples("maitre").ok());
  ASSERT_TRUE(here->remove(kTable, {"d2"}, "maitre").ok());
  const std::string before = dump(*here);
  const SyncImportSummary summary = import(*here, packageOf(*here));
  expectCounts(summary, 0, 0, 0, 0);
  EXPECT_EQ(summary.message(), "Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.");
  // Equal dumps show that the import matched every row and marker to itself and wrote nothing, not
  // even a journal entry.
  EXPECT_EQ(dump(*here), before);
}

TEST_F(SyncExchangeTest, EqualVersionsChangedOnBothSidesAreSettledByTheUser) {
  save(*here, {{"id", "d1"}, {"client_nom", "Mme Dupré"}});
  import(*there, packageOf(*here));
  // Two saves on each side bring both copies of d1 to version 3 with different names. Neither side
  // is ahead, so this is a conflict.
  save(*here, {{"id", "d1"}, {"ville", "Lyon"}});
  save(*here, {{"id", "d1"}, {"client_nom", "Mme Dupré-Laval"}});
  save(*there, {{"id", "d1"}, {"ville", "Lyon"}});
  save(*there, {{"id", "d1"}, {"client_nom", "Mme Dupré-Martin"}});
  // This package is taken now, before here settles the conflict, so the other side later meets the
  // same conflict.
  const std::string fromHere = packageOf(*here);
  const std::vector<store::Tombstone> markersThere = there->readTombstones().value();

  const SyncImportSummary summary = import(*here, packageOf(*there));
  expectCounts(summary, 0, 0, 0, 1);
  ASSERT_EQ(summary.conflits.size(), 1u);
  const Json conflict = summary.conflits[0].toJson();
  EXPECT_EQ(conflict["local"], rowOf(*here, "d1"));
  EXPECT_EQ(conflict["distant"]["client_nom"], "Mme Dupré-Martin");
  EXPECT_EQ(conflict["local"]["version_enregistrement"], 3);

  advance();
  // Keeping the local row writes it again as version 4, with the current time and an op_uuid
  // unlike either side's, one above both conflicting versions.
  const auto kept = resolveSyncConflict(*here, conflict, "local", "maitre", current);
  ASSERT_TRUE(kept.ok()) << kept.error();
  EXPECT_EQ(kept->version, 4);
  EXPECT_EQ(kept->message, "Conflit résolu sur d1 (version locale conservée).");
  const Json resolved = rowOf(*here, "d1").value();
  EXPECT_EQ(resolved["client_nom"], "Mme Dupré-Laval");
  EXPECT_EQ(resolved["version_enregistrement"], 4);
  EXPECT_EQ(resolved["modifie_le"], core::isoTimestamp(current));
  EXPECT_NE(resolved["op_uuid"], conflict["local"]["op_uuid"]);
  EXPECT_NE(resolved["op_uuid"], conflict["distant"]["op_uuid"]);
  const Json entry = here->readJournal().value().back();
  EXPECT_EQ(entry["action"], "CONFLIT_RESOLU_LOCAL");
  EXPECT_EQ(entry["cible"], "dossiers_cabinet:d1");
  EXPECT_EQ(entry["details"], "version=4");

  // The other side meets the same conflict in the package made before and takes the distant row.
  const SyncImportSummary other = import(*there, fromHere);
  ASSERT_EQ(other.conflits.size(), 1u);
  advance();
  // there chooses the distant row, which is here's version-3 row. It is written as version 4, as
  // it was on the other side.
  const auto taken = resolveSyncConflict(*there, other.conflits[0].toJson(), "distant", "maitre", current);
  ASSERT_TRUE(taken.ok()) << taken.error();
  EXPECT_EQ(taken->message, "Conflit résolu sur d1 (version distante appliquée).");
  EXPECT_EQ(rowOf(*there, "d1").value()["client_nom"], "Mme Dupré-Laval");
  EXPECT_EQ(rowOf(*there, "d1").value()["version_enregistrement"], 4);
  EXPECT_EQ(there->readJournal().value().back()["action"], "CONFLIT_RESOLU_DISTANT");
  // Settling a conflict must leave the marker list as it was.
  EXPECT_EQ(there->readTombstones().value(), markersThere);
}

TEST_F(SyncExchangeTest, AMarkerDeletesTheRowWhateverItsVersion) {
  save(*here, {{"id", "d1"}, {"client_nom", "Mme Dupré"}});
  import(*there, packageOf(*here));
  // Three saves take there's copy of d1 to version 4, while here still holds version 1 before
  // deleting it.
  for (const char* name : {"A", "B", "C"}) save(*there, {{"id", "d1"}, {"client_nom", name}});
  ASSERT_EQ(rowOf(*there, "d1").value()["version_enregistrement"], 4);
  advance();
  ASSERT_TRUE(here->remove(kTable, {"d1"}, "maitre").ok());
  // Although the row there has the higher version, the marker deletes it.
  expectCounts(import(*there, packageOf(*here)), 0, 0, 1, 0);
  EXPECT_FALSE(rowOf(*there, "d1").has_value());
}

TEST_F(SyncExchangeTest, ARowDeletedHereSinceItChangedThereIsNotBroughtBack) {
  save(*here, {{"id", "d1"}, {"client_nom", "Mme Dupré"}});
  save(*here, {{"id", "d2"}, {"client_nom", "M. Martin"}});
  import(*there, packageOf(*here));
  advance();
  // Both rows are deleted there after the import. d2 is then changed here, at a later time than
  // that deletion.
  ASSERT_TRUE(there->remove(kTable, {"d1", "d2"}, "maitre").ok());
  save(*here, {{"id", "d2"}, {"client_nom", "M. Martin, changé après"}});

  const SyncImportSummary summary = import(*there, packageOf(*here));
  // d1, unchanged since its deletion there, is not brought back and counts once as nonRepris. d2,
  // changed after its deletion, is added again.
  expectCounts(summary, 1, 0, 0, 0, 1);
  EXPECT_EQ(summary.message(),
            "Synchronisation : 1 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer. "
            "1 fiche(s) supprimée(s) ici non reprise(s).");
  EXPECT_FALSE(rowOf(*there, "d1").has_value());
  EXPECT_EQ(rowOf(*there, "d2").value()["client_nom"], "M. Martin, changé après");
}

TEST_F(SyncExchangeTest, ThePackageLeavesOutTrainingRowsAndKeepsExamples) {
  save(*here, {{"id", "d1"}, {"client_nom", "Mme Dupré"}});
  save(*here, {{"id", "t1"}, {"client_nom", "Entraînement"}}, true);
  ASSERT_TRUE(here->loadExamples("maitre").ok());
  advance();
  // Deleting one example leaves exactly one marker, which the package must carry.
  ASSERT_TRUE(here->remove(kTable, {"ex-module1-2"}, "maitre").ok());
  const auto package = exportSyncPackage(*here, "Poste de test", current);
  ASSERT_TRUE(package.ok());
  EXPECT_EQ(package->markers, 1u);
  // The text must begin with these keys in this order and with this indentation, so the file's
  // layout is fixed as well as its content.
  EXPECT_TRUE(package->text.starts_with("{\n  \"version_format\": 1,\n  \"appareil_emetteur\": \"Poste de test\",\n"
                                        "  \"genere_le\": \"" + core::isoTimestamp(current) + "\",\n  \"tables\": {\n"))
      << package->text.substr(0, 200);

  const Json parsed = Json::parse(package->text);
  std::vector<std::string> tables;
  for (const auto& module : core::modules()) tables.emplace_back(module.table);
  std::vector<std::string> written;
  // ordered_json keeps keys in file order, which plain json does not, so the table order can be
  // compared with the module order.
  const auto inOrder = nlohmann::ordered_json::parse(package->text);
  for (const auto& [name, rows] : inOrder["tables"].items()) written.push_back(name);
  EXPECT_EQ(written, tables);
  std::vector<std::string> ids;
  for (const auto& row : parsed["tables"]["dossiers_cabinet"]) ids.push_back(row["id"]);
  // t1 is absent as a training row and ex-module1-2 as deleted. The examples that remain are kept,
  // with est_exemple set.
  EXPECT_EQ(ids, (std::vector<std::string>{"d1", "ex-module1-1", "ex-module1-3"}));
  EXPECT_EQ(parsed["tables"]["dossiers_cabinet"][1]["est_exemple"], true);
  EXPECT_EQ(parsed["tables"]["audiences_avocat"].size(), 3u);
  EXPECT_NE(package->text.find("\n  \"tombstones\": [\n    {\n      \"table\": \"dossiers_cabinet\",\n"
                               "      \"id\": \"ex-module1-2\",\n      \"deleted_at\": "),
            std::string::npos);
  EXPECT_EQ(parsed["tombstones"][0]["deleted_by"], "maitre");
}

TEST(SyncPackageFileName, NamesTheProfileAndTheInstant) {
  const auto instant = core::parseIsoTimestamp("2026-12-01T20:55:32.520Z").value();
  // The name depends only on the instant passed, so a fixed instant gives a fixed name.
  EXPECT_EQ(syncPackageFileName(instant), "sync-lex-1796158532520.json");
}

TEST_F(SyncExchangeTest, AFileOfAnotherShapeIsRefusedBeforeAnyChange) {
  save(*here, {{"id", "d1"}, {"client_nom", "Mme Dupré"}});
  const std::string before = dump(*here);
  // Most bad files carry a marker for d1, so any partial application would delete d1 and show up
  // in the dump.
  const std::string marker = R"({"table":"dossiers_cabinet","id":"d1","deleted_at":"2026-12-09T00:00:00.000Z"})";
  const auto withRows = [&](const std::string& rows) {
    return R"({"tombstones":[)" + marker + R"(],"tables":{"dossiers_cabinet":)" + rows + "}}";
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not JSON", "pas du JSON"},
      {"cut short", withRows(R"([{"id":"d2"}])").substr(0, 40)},
      {"not an object", "[1,2]"},
      {"tables missing", R"({"tombstones":[]})"},
      {"tables not an object", R"({"tables":[]})"},
      {"tombstones not an array", R"({"tables":{},"tombstones":{"table":"dossiers_cabinet"}})"},
      {"a marker not an object", R"({"tables":{},"tombstones":["d1"]})"},
      {"a marker id not a text", R"({"tables":{},"tombstones":[{"table":"dossiers_cabinet","id":7}]})"},
      {"a row not an object", withRows(R"(["d2"])")},
      {"a row without id", withRows(R"([{"client_nom":"Sans id"}])")},
      {"a row with an empty id", withRows(R"([{"id":"","client_nom":"Vide"}])")},
      {"a row whose id is a number", withRows(R"([{"id":2,"client_nom":"Nombre"}])")},
      {"a row holding an object", withRows(R"([{"id":"d2","client_nom":{"a":1}}])")},
      {"a row with a version out of bounds", withRows(R"([{"id":"d2","version_enregistrement":"v2"}])")},
      {"an id too long", withRows(R"([{"id":")" + std::string(200, 'x') + R"("}])")},
      {"one id twice", withRows(R"([{"id":"d2","client_nom":"Premier"},{"id":"d2","client_nom":"Second"}])")},
  };
  // Every case must fail with kInvalidSyncFile and leave the dump unchanged, which requires the
  // whole file to be checked before any write.
  for (const auto& [name, text] : cases) {
    const auto imported = importSyncPackage(*here, text, "maitre");
    ASSERT_FALSE(imported.ok()) << name;
    EXPECT_EQ(imported.error(), kInvalidSyncFile) << name;
    EXPECT_EQ(dump(*here), before) << name;
  }
}

TEST_F(SyncExchangeTest, APackageRowNeverMovesARecordBetweenRealAndTrainingData) {
  save(*here, {{"id", "d1"}, {"client_nom", "Mme Dupré"}});
  save(*here, {{"id", "t1"}, {"client_nom", "Entraînement"}}, true);
  const Json real = rowOf(*here, "d1").value();
  const Json training = rowOf(*here, "t1").value();
  // Each changed row flips est_formation and is raised to version 9, a version that would win an
  // ordinary comparison if the move were allowed.
  const auto moved = [](Json row, bool toTraining) {
    row["est_formation"] = toTraining;
    row["version_enregistrement"] = 9;
    row["client_nom"] = "Écrasée";
    return row;
  };
  Json package = Json::parse(packageOf(*here));
  package["tables"][kTable] =
      Json::array({moved(real, true), moved(training, false),
                   {{"id", "n1"}, {"client_nom", "Nouveau"}, {"version_enregistrement", 1}},
                   {{"id", "n2"}, {"client_nom", "Essai venu d'ailleurs"}, {"est_formation", true}}});
  // Of four rows, only n1 is added. The two moved rows and n2, marked as training, are refused,
  // and the existing rows stay as they were.
  const SyncImportSummary summary = import(*here, package.dump());
  expectCounts(summary, 1, 0, 0, 0);
  EXPECT_EQ(summary.refuses, 3);
  EXPECT_EQ(summary.message(),
            "Synchronisation : 1 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer. 3 fiche(s) "
            "refusée(s) : un paquet ne transmet que des fiches réelles, jamais celles du mode entraînement.");
  EXPECT_EQ(rowOf(*here, "d1"), real);
  EXPECT_EQ(rowOf(*here, "t1"), training);
  EXPECT_FALSE(rowOf(*here, "n2").has_value());
  EXPECT_EQ(here->readRowTexts(kTable, false).value().size(), 2u);
}

TEST_F(SyncExchangeTest, SettlingAConflictNeverMovesARecordBetweenRealAndTrainingData) {
  save(*here, {{"id", "d1"}, {"client_nom", "Mme Dupré"}});
  save(*here, {{"id", "t1"}, {"client_nom", "Entraînement"}}, true);
  const std::string before = dump(*here);
  const struct {
    const char* id;
    bool toTraining;
    std::string_view refusal;
  } cases[] = {
      {"d1", true,
       "Enregistrement refusé : cette fiche appartient à vos données réelles, elle ne peut pas être modifiée en mode "
       "entraînement."},
      {"t1", false,
       "Enregistrement refusé : cette fiche a été créée en mode entraînement, elle ne peut être modifiée qu'en mode "
       "entraînement."},
  };
  // Each case builds a conflict whose distant row differs from the local one only in
  // est_formation. Choosing it must be refused with the message for that direction and must change
  // nothing.
  for (const auto& test : cases) {
    const Json local = rowOf(*here, test.id).value();
    Json distant = local;
    distant["est_formation"] = test.toTraining;
    const Json conflict = {{"table", kTable}, {"id", test.id}, {"local", local}, {"distant", distant},
                           {"source", "paquet"}};
    const auto resolved = resolveSyncConflict(*here, conflict, "distant", "maitre", current);
    ASSERT_FALSE(resolved.ok()) << test.id;
    EXPECT_EQ(resolved.error(), test.refusal);
    EXPECT_EQ(dump(*here), before) << test.id;
  }
}

TEST_F(SyncExchangeTest, TablesThatAreNotArraysAreSkippedAndMarkersOfOtherTablesOnlyMerged) {
  save(*here, {{"id", "d1"}, {"client_nom", "Mme Dupré"}});
  // The dossiers_cabinet entry is an object, not an array, so it is skipped, and the comptes rows
  // are not added. Only a1 in audiences_avocat is added. The marker naming comptes is merged
  // without deleting d1 here, and the store ends with two markers.
  const std::string package = R"({"tables":{"dossiers_cabinet":{"id":"d2"},"comptes":[{"id":"x"}],
      "audiences_avocat":[{"id":"a1","version_enregistrement":1}]},
    "tombstones":[{"table":"comptes","id":"d1"},{"table":"dossiers_cabinet"}]})";
  const SyncImportSummary summary = import(*here, package);
  expectCounts(summary, 1, 0, 0, 0);
  EXPECT_TRUE(rowOf(*here, "d1").has_value());
  EXPECT_TRUE(here->readOne("audiences_avocat", "a1").value().has_value());
  EXPECT_EQ(here->readTombstones().value().size(), 2u);
}

TEST_F(SyncExchangeTest, ABadConflictIsRefused) {
  save(*here, {{"id", "d1"}, {"client_nom", "Mme Dupré"}});
  const Json row = rowOf(*here, "d1").value();
  const Json good = {{"table", kTable}, {"id", "d1"}, {"local", row}, {"distant", row}, {"source", "paquet"}};
  const auto changed = [&](const char* key, Json value) {
    Json conflict = good;
    conflict[key] = std::move(value);
    return conflict;
  };
  const std::string before = dump(*here);
  // Each case breaks one part of a valid conflict: a table, source or id that does not match, a
  // local row that is text, a distant row with another id or a list value, a choice other than
  // local or distant, or a conflict that is not an object.
  const std::vector<std::pair<Json, std::string>> cases = {
      {changed("table", "comptes"), "local"},
      {changed("source", "wifi"), "local"},
      {changed("id", "d2"), "local"},
      {changed("local", "texte"), "local"},
      {changed("distant", Json{{"id", "d2"}}), "distant"},
      {changed("distant", Json{{"id", "d1"}, {"client_nom", Json::array()}}), "distant"},
      {good, "les deux"},
      {Json::array(), "local"},
  };
  for (const auto& [conflict, choice] : cases) {
    const auto resolved = resolveSyncConflict(*here, conflict, choice, "maitre", current);
    ASSERT_FALSE(resolved.ok()) << conflict.dump();
    EXPECT_EQ(resolved.error(), kInvalidSyncConflict) << conflict.dump();
  }
  // None of the refused resolutions wrote anything to the store.
  EXPECT_EQ(dump(*here), before);
}

}  // namespace
}  // namespace lexora::sync
