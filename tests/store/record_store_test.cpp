/*
 * Tests RecordStore through the StoreTest fixture, which supplies store, journal(), advance(ms) to
 * move a test clock, rawDatabase() for direct SQL and openStore() for another connection to the
 * same data. The tests cover how save stamps, versions and overlays records, and how it keeps
 * training and real records apart. They also cover what it refuses, how remove keeps a capped
 * tombstone list that other connections can see, and how examples load and clear. The rest covers
 * merging remote tombstones, all-or-nothing restores, raw row reads and concurrent writers. After
 * each refusal the journal is compared with its earlier copy to show the call wrote nothing.
 */
#include "store_fixture.h"

#include "core/schema.h"

#include <regex>
#include <thread>

namespace lexora::store {
namespace {

// Matches the lowercase text form of a version-4 UUID, whose variant nibble is 8, 9, a or b.
const std::regex kUuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

using RecordStoreTest = StoreTest;

TEST_F(RecordStoreTest, SaveWithoutIdCreatesVersionOne) {
  // With no id and no op_uuid given, the store generates both as UUIDs and stamps version 1. Both
  // timestamps come from the fixture clock, which has not moved yet.
  const Json saved =
      store->save("dossiers_cabinet", {{"client_nom", "Mme Test"}}, "maitre").value();
  const std::string id = saved["id"];
  EXPECT_TRUE(std::regex_match(id, kUuid));
  EXPECT_TRUE(std::regex_match(saved["op_uuid"].get<std::string>(), kUuid));
  EXPECT_EQ(saved["version_enregistrement"], 1);
  EXPECT_EQ(saved["cree_le"], "2026-12-01T20:55:32.520Z");
  EXPECT_EQ(saved["modifie_le"], saved["cree_le"]);
  EXPECT_EQ(saved["est_exemple"], false);
  EXPECT_EQ(saved["est_formation"], false);
  EXPECT_EQ(store->readOne("dossiers_cabinet", id).value(), saved);

  const auto entries = journal();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["action"], "CREATION");
  EXPECT_EQ(entries[0]["cible"], "dossiers_cabinet:" + id);
  EXPECT_EQ(entries[0]["details"], "version=1");
  EXPECT_EQ(entries[0]["utilisateur"], "maitre");
}

TEST_F(RecordStoreTest, ReplayedOperationIsIgnored) {
  // The second save reuses op_uuid "op-1", so even five seconds later and with a different
  // client_nom it returns the first stored record unchanged. It adds no journal entry.
  const Json partial = {{"id", "r1"}, {"op_uuid", "op-1"}, {"client_nom", "A"}};
  const Json first = store->save("dossiers_cabinet", partial, "maitre").value();
  advance(5000);
  Json again = partial;
  again["client_nom"] = "B";
  EXPECT_EQ(store->save("dossiers_cabinet", again, "maitre").value(), first);
  EXPECT_EQ(store->readOne("dossiers_cabinet", "r1").value()->at("client_nom"), "A");
  EXPECT_EQ(journal().size(), 1u);
}

TEST_F(RecordStoreTest, EditsCountVersionsKeepCreationAndOverlay) {
  ASSERT_TRUE(store->save("conventions_honoraires",
                          {{"id", "c1"}, {"client_dossier", "X"}, {"montant_verse", 10}}, "maitre")
                  .ok());
  // Three edits, each one second apart: the version goes from 1 to 4 whatever the caller sends.
  // cree_le keeps its first value, and modifie_le ends three seconds after creation.
  for (int edit = 0; edit < 3; ++edit) {
    advance(1000);
    // The incoming version is not trusted: the store counts saves itself.
    ASSERT_TRUE(store->save("conventions_honoraires",
                            {{"id", "c1"}, {"montant_verse", 20 + edit}, {"version_enregistrement", 99},
                             {"cree_le", "1999-01-01T00:00:00.000Z"}},
                            "maitre")
                    .ok());
  }
  const Json stored = store->readOne("conventions_honoraires", "c1").value().value();
  EXPECT_EQ(stored["version_enregistrement"], 4);
  EXPECT_EQ(stored["cree_le"], "2026-12-01T20:55:32.520Z");
  EXPECT_EQ(stored["modifie_le"], "2026-12-01T20:55:35.520Z");
  // Partial saves overlay the stored record: client_dossier comes only from the first save and
  // survives. montant_verse is the last edit's value, 20 + 2 = 22.
  EXPECT_EQ(stored["client_dossier"], "X");
  EXPECT_EQ(stored["montant_verse"], 22);
  const auto entries = journal();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[3]["action"], "MODIFICATION");
  EXPECT_EQ(entries[3]["details"], "version=4");
}

TEST_F(RecordStoreTest, RefusesTablesOtherThanTheModulesAndWritesNothing) {
  // Any name outside the module tables is refused, including internal tables and a module name
  // followed by extra text. remove is refused too, so no tombstone or journal entry appears.
  for (const char* table : {"comptes", "journal", "meta", "parametres", "formation", "inconnue",
                            "dossiers_cabinet; DROP TABLE journal"}) {
    const auto saved = store->save(table, {{"id", "x"}}, "maitre");
    ASSERT_FALSE(saved.ok()) << table;
    EXPECT_EQ(saved.error(), "Table inconnue : " + std::string(table) + ".");
    EXPECT_FALSE(store->remove(table, {"x"}, "maitre").ok()) << table;
  }
  EXPECT_TRUE(journal().empty());
  EXPECT_TRUE(store->readTombstones().value().empty());
  EXPECT_TRUE(store->readAll("comptes").value().empty());
}

TEST_F(RecordStoreTest, RefusesMalformedPartialRecords) {
  // The partial must be an object, and id and op_uuid must be strings when present.
  EXPECT_FALSE(store->save("dossiers_cabinet", Json::array(), "maitre").ok());
  EXPECT_FALSE(store->save("dossiers_cabinet", {{"id", 12}}, "maitre").ok());
  EXPECT_FALSE(store->save("dossiers_cabinet", {{"op_uuid", true}}, "maitre").ok());
  EXPECT_TRUE(journal().empty());
}

// The last argument of save selects training mode. A record belongs to the mode it was created in.
TEST_F(RecordStoreTest, TrainingAndRealRecordsNeverTakeEachOtherOver) {
  const Json real = store->save("conventions_honoraires", {{"id", "reel"}, {"montant_attendu", 300000}}, "maitre").value();
  const Json practice =
      store->save("conventions_honoraires", {{"id", "essai"}, {"montant_attendu", 1000}}, "maitre", true).value();
  const auto entries = journal();
  struct Case {
    std::string id;
    bool training;
    std::string error;
  };
  const Case cases[] = {
      {"reel", true,
       "Enregistrement refusé : cette fiche appartient à vos données réelles, elle ne peut pas être modifiée en "
       "mode entraînement."},
      {"essai", false,
       "Enregistrement refusé : cette fiche a été créée en mode entraînement, elle ne peut être modifiée qu'en "
       "mode entraînement."},
  };
  // Saving a record from the other mode fails with ErrorKind::Conflict and leaves both records and
  // the journal as they were.
  for (const auto& c : cases) {
    const auto saved = store->save("conventions_honoraires", {{"id", c.id}, {"montant_attendu", 5}}, "op", c.training);
    ASSERT_FALSE(saved.ok()) << c.id;
    EXPECT_EQ(saved.error(), c.error);
    EXPECT_EQ(saved.errorKind(), ErrorKind::Conflict);
  }
  EXPECT_EQ(store->readOne("conventions_honoraires", "reel").value(), real);
  EXPECT_EQ(store->readOne("conventions_honoraires", "essai").value(), practice);
  EXPECT_EQ(journal(), entries);
  // Each mode still edits its own.
  EXPECT_EQ(store->save("conventions_honoraires", {{"id", "essai"}}, "maitre", true).value()["version_enregistrement"], 2);
  EXPECT_EQ(store->save("conventions_honoraires", {{"id", "reel"}}, "maitre").value()["version_enregistrement"], 2);
}

TEST_F(RecordStoreTest, RecordsOfNestedOrOversizeValuesAreRefusedWhole) {
  ASSERT_TRUE(store->save("conventions_honoraires", {{"id", "c1"}, {"client_dossier", "A"}}, "maitre").ok());
  const auto entries = journal();
  struct Case {
    Json partial;
    std::string error;
  };
  // Messages name a field by its schema label when it has one, and by its raw key otherwise, as
  // with pieces. Nested values, numbers of absolute value 1e15 or more, texts over 64 Ko and ids
  // or op_uuids over 128 characters are refused.
  const Case cases[] = {
      {{{"id", "c1"}, {"client_dossier", {{"nom", "B"}}}},
       "Enregistrement invalide : le champ « Client & Dossier » doit être un texte, un nombre, un booléen ou vide "
       "(ni liste ni objet)."},
      {{{"id", "c2"}, {"pieces", Json::array({Json::array()})}},
       "Enregistrement invalide : le champ « pieces » doit être un texte, un nombre, un booléen ou vide (ni liste "
       "ni objet)."},
      {{{"id", "c1"}, {"montant_attendu", 1e308}},
       "Enregistrement invalide : le champ « Honoraires convenus » doit rester inférieur à 1 000 000 000 000 000 "
       "en valeur absolue."},
      {{{"id", "c1"}, {"montant_verse", -1e308}},
       "Enregistrement invalide : le champ « Provisions versées » doit rester inférieur à 1 000 000 000 000 000 "
       "en valeur absolue."},
      {{{"id", "c1"}, {"observations", std::string(70'000, 'x')}},
       "Enregistrement invalide : le champ « Échéancier convenu » dépasse 64 Ko."},
      {{{"id", std::string(200, 'i')}}, "Enregistrement invalide : identifiant trop long (128 caractères au plus)."},
      {{{"op_uuid", std::string(200, 'o')}}, "Enregistrement invalide : identifiant trop long (128 caractères au plus)."},
  };
  for (const auto& c : cases) {
    const auto saved = store->save("conventions_honoraires", c.partial, "maitre");
    ASSERT_FALSE(saved.ok()) << c.partial.dump().substr(0, 60);
    EXPECT_EQ(saved.error(), c.error);
  }
  // No refused case touched c1, created c2 or wrote to the journal.
  EXPECT_EQ(store->readOne("conventions_honoraires", "c1").value().value()["client_dossier"], "A");
  EXPECT_FALSE(store->readOne("conventions_honoraires", "c2").value().has_value());
  EXPECT_EQ(journal(), entries);
  // One overlong id makes the whole remove fail, so c1, which is valid, is not deleted either.
  EXPECT_FALSE(store->remove("conventions_honoraires", {"c1", std::string(200, 'i')}, "maitre").ok());
  EXPECT_TRUE(store->readOne("conventions_honoraires", "c1").value().has_value());
}

// What an import or a team change carries is stored as typed: the form's own
// rules (required fields, dates, signs) are not the store's.
TEST_F(RecordStoreTest, FormRulesAreNotTheStores) {
  // The store accepts an empty field, an impossible date, a negative amount and non-numeric text.
  // With these operands reste_a_payer comes out 0.
  const Json saved = store->save("conventions_honoraires",
                                 {{"client_dossier", ""}, {"date_convention", "31/04/2026"},
                                  {"montant_attendu", -5}, {"montant_verse", "illisible"}},
                                 "maitre")
                         .value();
  EXPECT_EQ(saved["montant_attendu"], -5);
  EXPECT_EQ(saved["date_convention"], "31/04/2026");
  EXPECT_EQ(saved["reste_a_payer"], 0);
  // Operands within the bound may compute a rest beyond it.
  const auto wide = store->save("conventions_honoraires", {{"montant_attendu", 9e14}, {"montant_verse", -9e14}}, "maitre");
  ASSERT_TRUE(wide.ok()) << wide.error();
  EXPECT_EQ((*wide)["reste_a_payer"], 1'800'000'000'000'000);
}

// Two partial edits of one agreement, each naming one operand: the computed
// field follows the operands stored with it after every round.
TEST_F(RecordStoreTest, ComputedFieldFollowsConcurrentPartialSaves) {
  const std::string table = "conventions_honoraires";
  ASSERT_TRUE(store->save(table, {{"id", "c1"}, {"montant_attendu", 0}, {"montant_verse", 0}}, "maitre").ok());
  // In each round two threads each save one operand of c1. Afterwards the rest must equal
  // 1000·round − 300·round; for round 3 that is 3000 − 900 = 2100. A save that computed the rest
  // from a stale copy of the other operand would fail this check.
  for (int round = 1; round <= 200; ++round) {
    std::thread expected([&] {
      EXPECT_TRUE(store->save(table, {{"id", "c1"}, {"montant_attendu", 1000 * round}}, "maitre").ok());
    });
    std::thread paid([&] {
      EXPECT_TRUE(store->save(table, {{"id", "c1"}, {"montant_verse", 300 * round}}, "maitre").ok());
    });
    expected.join();
    paid.join();
    const Json stored = store->readOne(table, "c1").value().value();
    ASSERT_EQ(stored["reste_a_payer"], 700 * round) << "round " << round;
  }
}

TEST_F(RecordStoreTest, RestoreRefusesRowsThatNoSaveWouldStore) {
  ASSERT_TRUE(store->save("audiences_avocat", {{"id", "locale"}}, "maitre").ok());
  const auto entries = journal();
  struct Case {
    Json payload;
    std::string error;
  };
  // Shared prefix of the per-row restore errors: rows are checked as save would check them, and
  // the offending table is named.
  const std::string where = "Sauvegarde invalide : une fiche de « audiences_avocat » ";
  // The last case has a valid, empty module table, but its structure parameters are invalid:
  // devise must be text. The whole restore still fails.
  const Case cases[] = {
      {{{"audiences_avocat", {{{"id", "a"}, {"notes", {{"x", 1}}}}}}},
       where + "est refusée : le champ « notes » doit être un texte, un nombre, un booléen ou vide (ni liste ni objet)."},
      {{{"audiences_avocat", {{{"id", "a"}, {"version_enregistrement", 1e300}}}}},
       where + "porte une version d'enregistrement hors limites."},
      {{{"audiences_avocat", {{{"id", std::string(200, 'a')}}}}},
       where + "a un identifiant trop long (128 caractères au plus)."},
      {{{"audiences_avocat", {"texte"}}}, where + "n'a pas d'identifiant."},
      {{{"audiences_avocat", Json::array()}, {"structure", {{"devise", 5}}}},
       "Paramètres invalides : « devise » doit être un texte."},
  };
  for (const auto& c : cases) {
    const auto restored = store->replaceModuleTables(c.payload, "maitre");
    ASSERT_FALSE(restored.ok()) << c.payload.dump();
    EXPECT_EQ(restored.error(), c.error);
  }
  // After every refused restore the local record and the journal are unchanged.
  EXPECT_TRUE(store->readOne("audiences_avocat", "locale").value().has_value());
  EXPECT_EQ(journal(), entries);
}

TEST_F(RecordStoreTest, DeleteTombstonesEveryGivenId) {
  ASSERT_TRUE(store->save("actes_pieces_dossier", {{"id", "a1"}}, "maitre").ok());
  // remove counts every id given and tombstones it, even "absent", which has no record. It writes
  // one grouped journal entry with nb=2.
  EXPECT_EQ(store->remove("actes_pieces_dossier", {"a1", "absent"}, "greffier").value(), 2);
  EXPECT_FALSE(store->readOne("actes_pieces_dossier", "a1").value().has_value());
  const auto tombstones = store->readTombstones().value();
  ASSERT_EQ(tombstones.size(), 2u);
  // A tombstone holds the table, the id, the clock time of deletion and the deleting user.
  EXPECT_EQ(tombstones[0], (Tombstone{"actes_pieces_dossier", "a1", "2026-12-01T20:55:32.520Z",
                                      "greffier"}));
  EXPECT_EQ(tombstones[1].id, "absent");
  const auto entries = journal();
  EXPECT_EQ(entries.back()["action"], "SUPPRESSION_GROUPEE");
  EXPECT_EQ(entries.back()["cible"], "actes_pieces_dossier");
  EXPECT_EQ(entries.back()["details"], "nb=2");

  // An empty id list returns 0 and writes no journal entry.
  EXPECT_EQ(store->remove("actes_pieces_dossier", {}, "greffier").value(), 0);
  EXPECT_EQ(journal().size(), entries.size());
}

TEST_F(RecordStoreTest, DeletingAgainKeepsThePlaceAndTakesTheNewDate) {
  ASSERT_TRUE(store->remove("dossiers_cabinet", {"d1"}, "maitre").ok());
  ASSERT_TRUE(store->remove("dossiers_cabinet", {"d2"}, "maitre").ok());
  advance(60'000);
  // Deleting d1 again one minute (60'000 ms) later updates its tombstone in place. d1 stays ahead
  // of d2, with the new time and user.
  ASSERT_TRUE(store->remove("dossiers_cabinet", {"d1"}, "collaborateur").ok());
  const auto tombstones = store->readTombstones().value();
  ASSERT_EQ(tombstones.size(), 2u);
  EXPECT_EQ(tombstones[0].id, "d1");
  EXPECT_EQ(tombstones[0].deleted_at, "2026-12-01T20:56:32.520Z");
  EXPECT_EQ(tombstones[0].deleted_by, "collaborateur");
}

TEST_F(RecordStoreTest, TombstoneListKeepsTheLastTwoThousand) {
  std::vector<std::string> ids;
  // 2000 tombstones, then one more: the list keeps 2000 by dropping the oldest. id-0 goes, id-1
  // comes first and "dernier" is last.
  for (int i = 0; i < 2000; ++i) ids.push_back("id-" + std::to_string(i));
  ASSERT_TRUE(store->remove("dossiers_cabinet", ids, "maitre").ok());
  ASSERT_TRUE(store->remove("audiences_avocat", {"dernier"}, "maitre").ok());
  const auto tombstones = store->readTombstones().value();
  ASSERT_EQ(tombstones.size(), 2000u);
  EXPECT_EQ(tombstones.front().id, "id-1");
  EXPECT_EQ(tombstones.back().id, "dernier");
  // What is stored is what the store reads back after a restart.
  store = openStore();
  EXPECT_EQ(store->readTombstones().value(), tombstones);
}

TEST_F(RecordStoreTest, SavingADeletedRecordLiftsItsTombstoneExceptInTraining) {
  ASSERT_TRUE(store->remove("dossiers_cabinet", {"d1", "d2"}, "maitre").ok());
  const auto before = journal().size();
  // A training save of a tombstoned id lifts no tombstone and writes no journal entry, but the
  // record is still saved, flagged as training.
  const Json training = store->save("dossiers_cabinet", {{"id", "d2"}}, "maitre", true).value();
  EXPECT_EQ(training["est_formation"], true);
  EXPECT_EQ(journal().size(), before);
  EXPECT_EQ(store->readTombstones().value().size(), 2u);

  // A real save of d1 lifts d1's tombstone only.
  ASSERT_TRUE(store->save("dossiers_cabinet", {{"id", "d1"}}, "maitre").ok());
  const auto tombstones = store->readTombstones().value();
  ASSERT_EQ(tombstones.size(), 1u);
  EXPECT_EQ(tombstones[0].id, "d2");
}

TEST_F(RecordStoreTest, SeesTombstonesWrittenByAnotherConnection) {
  EXPECT_TRUE(store->readTombstones().value().empty());
  // The list is read from the database on each call: a remove through the other connection shows
  // up here, and a lift made here shows up there.
  auto other = openStore();
  ASSERT_TRUE(other->remove("dossiers_cabinet", {"d1"}, "autre").ok());
  EXPECT_EQ(store->readTombstones().value().size(), 1u);
  ASSERT_TRUE(store->save("dossiers_cabinet", {{"id", "d1"}}, "maitre").ok());
  EXPECT_TRUE(other->readTombstones().value().empty());
}

TEST_F(RecordStoreTest, FailedSaveLeavesRecordTombstonesAndJournalUntouched) {
  ASSERT_TRUE(store->remove("dossiers_cabinet", {"d1"}, "maitre").ok());
  const auto entriesBefore = journal();
  // The trigger makes every journal insert fail with the message "disque plein". This fails each
  // operation at its journal write.
  rawDatabase()->execute(
      "CREATE TRIGGER panne BEFORE INSERT ON journal BEGIN SELECT RAISE(ABORT, 'disque plein'); END");

  const auto saved = store->save("dossiers_cabinet", {{"id", "d1"}, {"client_nom", "X"}}, "maitre");
  ASSERT_FALSE(saved.ok());
  // The database's error text reaches the caller.
  EXPECT_NE(saved.error().find("disque plein"), std::string::npos);
  EXPECT_FALSE(store->remove("dossiers_cabinet", {"d9"}, "maitre").ok());
  EXPECT_FALSE(store->loadExamples("maitre").ok());

  rawDatabase()->execute("DROP TRIGGER panne");
  // After the trigger is dropped, nothing from the three failed calls is left. d1 was not created,
  // and its tombstone is still there although the save would have lifted it. d9 was not
  // tombstoned, no example was stored and the journal is unchanged.
  EXPECT_FALSE(store->readOne("dossiers_cabinet", "d1").value().has_value());
  const auto tombstones = store->readTombstones().value();
  ASSERT_EQ(tombstones.size(), 1u);
  EXPECT_EQ(tombstones[0].id, "d1");
  EXPECT_EQ(journal(), entriesBefore);
  for (const auto& module : core::modules()) {
    EXPECT_TRUE(store->readAll(module.table).value().empty()) << module.table;
  }
}

TEST_F(RecordStoreTest, ExamplesLoadOnceWithTheirSystemFields) {
  // The first load adds three examples per module, 15 in all. The second adds none because the ids
  // already exist, yet it is still journaled with nb=0.
  EXPECT_EQ(store->loadExamples("maitre").value(), 15);
  EXPECT_EQ(store->loadExamples("maitre").value(), 0);
  const auto entries = journal();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["action"], "GENERATION_EXEMPLES");
  EXPECT_EQ(entries[0]["cible"], "tous_modules");
  EXPECT_EQ(entries[0]["details"], "nb=15");
  EXPECT_EQ(entries[1]["details"], "nb=0");

  for (const auto& module : core::modules()) {
    const auto rows = store->readAll(module.table).value();
    ASSERT_EQ(rows.size(), 3u) << module.table;
    for (int n = 1; n <= 3; ++n) {
      // Example ids follow "ex-<module id>-<n>", and each op_uuid is "op-" followed by that id.
      const std::string id = "ex-" + std::string(module.id) + "-" + std::to_string(n);
      const Json row = store->readOne(module.table, id).value().value();
      EXPECT_EQ(row["op_uuid"], "op-" + id);
      EXPECT_EQ(row["version_enregistrement"], 1);
      EXPECT_EQ(row["cree_le"], "2026-12-01T20:55:32.520Z");
      EXPECT_EQ(row["modifie_le"], row["cree_le"]);
      EXPECT_EQ(row["est_exemple"], true);
      EXPECT_EQ(row["est_formation"], false);
    }
  }
  const auto fees = store->readAll("conventions_honoraires").value();
  std::vector<Json> rest;
  for (const auto& row : fees) rest.push_back(row["reste_a_payer"]);
  // The examples' computed rests, in the order readAll returns the rows.
  EXPECT_EQ(rest, (std::vector<Json>{150000, 100000, 0}));
  EXPECT_TRUE(store->readTombstones().value().empty());
}

TEST_F(RecordStoreTest, ClearingExamplesKeepsEditedAndTrainingRecords) {
  ASSERT_TRUE(store->loadExamples("maitre").ok());
  // Saving est_exemple false marks this example as edited, so clearing must keep it. The training
  // record is kept too.
  ASSERT_TRUE(store->save("dossiers_cabinet", {{"id", "ex-module1-1"}, {"est_exemple", false}}, "maitre").ok());
  ASSERT_TRUE(store->save("dossiers_cabinet", {{"id", "entrainement"}}, "maitre", true).ok());
  // 15 examples minus the edited one gives 14 removed. Clearing tombstones nothing.
  EXPECT_EQ(store->clearExamples("maitre").value(), 14);
  EXPECT_EQ(journal().back()["action"], "EFFACEMENT_EXEMPLES");
  EXPECT_EQ(journal().back()["details"], "nb=14");
  const auto files = store->readAll("dossiers_cabinet").value();
  ASSERT_EQ(files.size(), 2u);
  // The expected order follows the keys: "entrainement" before "ex-module1-1".
  EXPECT_EQ(files[0]["id"], "entrainement");
  EXPECT_EQ(files[1]["id"], "ex-module1-1");
  EXPECT_TRUE(store->readTombstones().value().empty());
  // Reloading recreates only the 14 cleared examples, because the edited one still holds its id.
  EXPECT_EQ(store->loadExamples("maitre").value(), 14);
}

TEST_F(RecordStoreTest, DeletedExampleComesBackWhileItsTombstoneStays) {
  ASSERT_TRUE(store->loadExamples("maitre").ok());
  ASSERT_TRUE(store->remove("audiences_avocat", {"ex-module2-2"}, "maitre").ok());
  // Only the deleted example is missing, so the reload adds exactly 1 and brings the record back.
  // Its tombstone is left in the list.
  EXPECT_EQ(store->loadExamples("maitre").value(), 1);
  EXPECT_TRUE(store->readOne("audiences_avocat", "ex-module2-2").value().has_value());
  EXPECT_EQ(store->readTombstones().value().size(), 1u);
}

TEST_F(RecordStoreTest, RemoteTombstonesDeleteOnlyModuleRecords) {
  ASSERT_TRUE(store->save("dossiers_cabinet", {{"id", "d1"}}, "maitre").ok());
  const auto before = journal().size();
  // A tombstone for a non-module table deletes nothing and is not journaled. It still joins the
  // tombstone list, which now holds 1.
  EXPECT_EQ(store->applyRemoteTombstones({{"comptes", "d1", "2026-12-02T00:00:00.000Z", "x"}}, "sync")
                .value(),
            0);
  EXPECT_EQ(journal().size(), before);
  EXPECT_EQ(store->readTombstones().value().size(), 1u);

  const std::vector<Tombstone> incoming = {
      {"dossiers_cabinet", "d1", "2026-12-02T00:00:00.000Z", "autre"},
      {"dossiers_cabinet", "absent", "2026-12-02T00:00:00.000Z", "autre"},
      {"dossiers_cabinet", "", "2026-12-02T00:00:00.000Z", "autre"}};
  // Only d1 had a record, so the count is 1. The list grows to 4, since "absent" and the empty id
  // are kept as well.
  EXPECT_EQ(store->applyRemoteTombstones(incoming, "sync").value(), 1);
  EXPECT_FALSE(store->readOne("dossiers_cabinet", "d1").value().has_value());
  EXPECT_EQ(journal().back()["action"], "SYNC_TOMBSTONES");
  EXPECT_EQ(journal().back()["cible"], "sync_locale");
  EXPECT_EQ(journal().back()["details"], "nb=1");
  EXPECT_EQ(store->readTombstones().value().size(), 4u);
  // An empty batch deletes nothing and returns 0.
  EXPECT_EQ(store->applyRemoteTombstones({}, "sync").value(), 0);
}

TEST_F(RecordStoreTest, MergeReplacesInPlaceAndAppendsNewOnes) {
  ASSERT_TRUE(store->remove("dossiers_cabinet", {"a", "b"}, "maitre").ok());
  // b, already in the list, is replaced at its own place (index 1) with the new user. c is new and
  // is appended.
  const auto merged = store->mergeTombstones({{"dossiers_cabinet", "b", "2027-01-01T00:00:00.000Z", "p"},
                                              {"audiences_avocat", "c", "2027-01-01T00:00:00.000Z", "p"}})
                          .value();
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[1].id, "b");
  EXPECT_EQ(merged[1].deleted_by, "p");
  EXPECT_EQ(merged[2].id, "c");
  // The merged list is what is stored, not just a returned copy.
  EXPECT_EQ(store->readTombstones().value(), merged);
}

TEST_F(RecordStoreTest, MalformedTombstoneListReadsAsEmpty) {
  // The stored value is not a list, so the read treats it as no tombstones. The next remove writes
  // a one-entry list over it.
  rawDatabase()->execute(
      "INSERT INTO meta (cle, donnees) VALUES ('tombstones_sync', '{\"cle\":\"tombstones_sync\",\"valeur\":\"abimé\"}')");
  EXPECT_TRUE(store->readTombstones().value().empty());
  ASSERT_TRUE(store->remove("dossiers_cabinet", {"d1"}, "maitre").ok());
  EXPECT_EQ(store->readTombstones().value().size(), 1u);
}

TEST_F(RecordStoreTest, RestoreReplacesOnlyTheTablesGiven) {
  ASSERT_TRUE(store->save("dossiers_cabinet", {{"id", "local"}}, "maitre").ok());
  ASSERT_TRUE(store->save("audiences_avocat", {{"id", "ancienne"}}, "maitre").ok());
  const Json payload = {
      {"audiences_avocat", {{{"id", "restauree"}, {"version_enregistrement", 7}, {"reste", "tel quel"}}}},
      {"conventions_honoraires", Json::array()},
      {"structure", {{"nomOrganisme", "Cabinet Restauré"}}}};
  // Only the tables named in the payload are replaced: the empty conventions_honoraires list
  // counts as a table but adds no rows, giving tables=2 and lignes=1. The structure object is
  // saved under parametres.
  const auto summary = store->replaceModuleTables(payload, "maitre").value();
  EXPECT_EQ(summary.tables, 2);
  EXPECT_EQ(summary.rows, 1);
  EXPECT_EQ(summary.structure.value()["nomOrganisme"], "Cabinet Restauré");
  EXPECT_TRUE(store->readOne("dossiers_cabinet", "local").value().has_value());
  const auto hearings = store->readAll("audiences_avocat").value();
  ASSERT_EQ(hearings.size(), 1u);
  // The restored row is kept exactly as given, with version 7 and an unknown field.
  EXPECT_EQ(hearings[0], payload["audiences_avocat"][0]);
  EXPECT_EQ(store->readValue("parametres", "structure").value().value()["nomOrganisme"],
            "Cabinet Restauré");
  EXPECT_EQ(journal().back()["action"], "RESTAURATION_SAUVEGARDE");
  EXPECT_EQ(journal().back()["cible"], "base_locale");
  EXPECT_EQ(journal().back()["details"], "tables=2;lignes=1");
}

// The raw rows answer what parsing every row and keeping those whose flag is
// exactly true (or not) gave: same records, same order.
TEST_F(RecordStoreTest, RawRowsMatchTheParsedRowsOfEachMode) {
  // Flags cover true, false, missing, the text "true", the number 1 and null. A flag nested under
  // notes is not the record's own flag. The last two rows are not objects.
  const Json rows = {{{"id", "c-vrai"}, {"est_formation", true}, {"client", "Mme N’Diaye « é »"}},
                     {{"id", "a-faux"}, {"est_formation", false}, {"montant", 1500.5}},
                     {{"id", "b-absent"}, {"notes", {{"est_formation", true}}}},
                     {{"id", "d-texte"}, {"est_formation", "true"}},
                     {{"id", "e-un"}, {"est_formation", 1}},
                     {{"id", "f-nul"}, {"est_formation", nullptr}},
                     {{"id", "g-vrai"}, {"est_formation", true}, {"liste", {1, "deux", nullptr}}},
                     {"h-liste", true},
                     "i-texte"};
  {
    // Written by hand: saves and restores take only records of scalars.
    auto database = rawDatabase();
    auto insert = database->statement("INSERT INTO dossiers_cabinet (cle, donnees) VALUES (?1, ?2)");
    for (const auto& row : rows) {
      // A row that is not an object has no id to use as its key, so its dump is used instead.
      insert->bind(1, row.is_object() ? row["id"].get<std::string>() : row.dump()).bind(2, row.dump());
      insert->run();
      insert->reset();
    }
  }
  const auto all = store->readAll("dossiers_cabinet").value();
  ASSERT_EQ(all.size(), 7u) << "rows that are not objects read as absent";
  for (const bool training : {true, false}) {
    Json expected = Json::array();
    for (const auto& row : all) {
      const auto flag = row.find("est_formation");
      // The expected list for each mode comes from readAll filtered by the same test, in the same
      // order.
      if ((flag != row.end() && *flag == true) == training) expected.push_back(row);
    }
    // readRawRows returns one JSON array text, and readRowTexts returns one text per row. Both
    // must agree with the filtered parse.
    const auto raw = store->readRawRows("dossiers_cabinet", training);
    ASSERT_TRUE(raw.ok()) << raw.error();
    EXPECT_EQ(Json::parse(*raw), expected) << (training ? "training" : "real");
    const auto texts = store->readRowTexts("dossiers_cabinet", training);
    ASSERT_TRUE(texts.ok()) << texts.error();
    Json separate = Json::array();
    for (const auto& text : *texts) separate.push_back(Json::parse(text));
    EXPECT_EQ(separate, expected) << (training ? "training" : "real");
  }
  // An empty table gives the text "[]", and an unknown table is refused by both calls.
  EXPECT_EQ(store->readRawRows("conventions_honoraires", false).value(), "[]");
  EXPECT_FALSE(store->readRawRows("inconnue", false).ok());
  EXPECT_FALSE(store->readRowTexts("inconnue", false).ok());
}

TEST_F(RecordStoreTest, RestoreIsAllOrNothing) {
  ASSERT_TRUE(store->save("dossiers_cabinet", {{"id", "local"}}, "maitre").ok());
  const auto before = journal().size();
  // dossiers_cabinet is listed empty and comes first, so if the restore were applied table by
  // table the local record would be lost before the id-less row failed.
  const Json payload = {{"dossiers_cabinet", Json::array()},
                        {"audiences_avocat", {{{"id", "ok"}}, {{"sans", "identifiant"}}}}};
  const auto summary = store->replaceModuleTables(payload, "maitre");
  ASSERT_FALSE(summary.ok());
  EXPECT_EQ(summary.error(),
            "Sauvegarde invalide : une fiche de « audiences_avocat » n'a pas d'identifiant.");
  EXPECT_TRUE(store->readOne("dossiers_cabinet", "local").value().has_value());
  EXPECT_EQ(journal().size(), before);
}

TEST_F(RecordStoreTest, ConcurrentSavesKeepTheChainIntact) {
  std::vector<std::thread> writers;
  for (int w = 0; w < 2; ++w) {
    // Two writers each save 25 records, which makes 50 journal entries, interleaved at the
    // threads' pace.
    writers.emplace_back([this, w] {
      for (int i = 0; i < 25; ++i) {
        EXPECT_TRUE(store->save("consultations_juridiques", {{"id", std::to_string(w) + "-" + std::to_string(i)}},
                                "maitre")
                        .ok());
      }
    });
  }
  for (auto& writer : writers) writer.join();
  // The journal verification must report an intact chain and all 50 entries.
  const auto verification = store->verifyJournal().value();
  EXPECT_TRUE(verification.intact);
  EXPECT_EQ(verification.total, 50);
}

TEST_F(RecordStoreTest, DataSurvivesReopening) {
  ASSERT_TRUE(store->loadExamples("maitre").ok());
  // After reopening, the examples are still there, so loading again adds none.
  store = openStore();
  EXPECT_EQ(store->readAll("actes_pieces_dossier").value().size(), 3u);
  EXPECT_EQ(store->loadExamples("maitre").value(), 0);
}

}  // namespace
}  // namespace lexora::store
