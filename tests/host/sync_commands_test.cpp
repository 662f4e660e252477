/*
 * Drives the sync package commands (export, import and conflict resolution) through the app server
 * as the owner, with the examples loaded, and checks both the JSON answers and what ends up in the
 * store and the journal. The import tests first export, read the written file back and edit it, so
 * each of them relies on export succeeding. The cases cover training rows left out of the export,
 * tombstones for deletions, and refused rows that would change a record's training flag. They also
 * cover how an example flag is kept, malformed packages and conflicts, and refusal for every role
 * but the owner.
 */
#include "host/app_server_fixture.h"

#include "core/profile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace lexora::host {
namespace {

// The 403 text every non-owner role receives below; it must match the server's message exactly.
constexpr std::string_view kRefused = "Action refusée pour votre rôle.";

// The sync package commands through the real app server, the owner signed
// in with the examples loaded.
class SyncCommandsTest : public lexora::testing::OwnerWithExamplesTest {
 protected:

  // Saves a record in module1 as the owner; with training true the record is stored in training
  // mode.
  Json saveRecord(const Json& fiche, bool training = false) {
    return resultOf("enregistrer_fiche", {{"moduleId", "module1"}, {"fiche", fiche}, {"entrainement", training}},
                    owner);
  }
};

TEST_F(SyncCommandsTest, ExportWritesThePackageWithoutTrainingRows) {
  // This training record must not appear among the exported tables.
  saveRecord({{"id", "t1"}, {"client_nom", "Entraînement"}}, true);
  // Deleting one of the three module1 examples produces the single tombstone counted as
  // suppressions below.
  ASSERT_EQ(resultOf("supprimer_fiches", {{"moduleId", "module1"}, {"ids", {"ex-module1-1"}}}, owner)["supprimes"], 1);
  const Json exported = resultOf("exporter_paquet_sync", Json::object(), owner);
  const std::string name = exported["nomFichier"];
  // The name carries a 13-digit number, so it is matched by pattern rather than by value.
  EXPECT_TRUE(std::regex_match(name, std::regex("sync-lex-[0-9]{13}\\.json"))) << name;
  const std::filesystem::path file = exported["chemin"].get<std::string>();
  // The package lands in the application folder under the fixture's documents directory.
  EXPECT_EQ(file, documents() / core::applicationFolderName() / name);
  EXPECT_EQ(exported["suppressions"], 1);
  EXPECT_EQ(exported["message"], "Paquet de synchronisation exporté (incluant 1 suppression(s)). Fichier enregistré dans : " +
                                     file.string());
  // Export only writes the file; it launches no program to open it.
  EXPECT_TRUE(launchedPrograms().empty());

  const Json package = Json::parse(lexora::testing::readFile(file));
  EXPECT_EQ(package["version_format"], 1);
  EXPECT_FALSE(package["appareil_emetteur"].get<std::string>().empty());
  std::vector<std::string> ids;
  for (const auto& row : package["tables"]["dossiers_cabinet"]) ids.push_back(row["id"]);
  // Only the two remaining examples are left, in this order: the training row t1 and the deleted
  // ex-module1-1 are both absent.
  EXPECT_EQ(ids, (std::vector<std::string>{"ex-module1-2", "ex-module1-3"}));
  EXPECT_EQ(package["tombstones"][0]["id"], "ex-module1-1");
  // The tombstone records the owner's identifiant as the one who deleted.
  EXPECT_EQ(package["tombstones"][0]["deleted_by"], "Maître");
}

TEST_F(SyncCommandsTest, ImportMergesAndTheConflictIsSettledAfterwards) {
  // Importing the device's own export changes nothing: every counter is zero and no conflict is
  // raised.
  const Json exported = resultOf("exporter_paquet_sync", Json::object(), owner);
  const std::string own = lexora::testing::readFile(exported["chemin"].get<std::string>());
  EXPECT_EQ(resultOf("importer_paquet_sync", {{"depot", depositOf(own, owner)}}, owner),
            Json({{"ajoutes", 0}, {"remplaces", 0}, {"supprimes", 0}, {"nonRepris", 0}, {"refuses", 0},
                  {"conflits", Json::array()},
                  {"message", "Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer."}}));

  // Builds a package in which the first row was edited elsewhere under another op_uuid, beside a
  // brand-new row.
  Json package = Json::parse(own);
  Json& rows = package["tables"]["dossiers_cabinet"];
  Json changed = rows[0];
  changed["client_nom"] = "Client changé ailleurs";
  changed["op_uuid"] = "op-ailleurs";
  // The table now holds just these two rows; the new row "nouveau" starts at version 1.
  rows = Json::array({changed, {{"id", "nouveau"}, {"client_nom", "Nouveau client"}, {"version_enregistrement", 1}}});
  const Json imported = resultOf("importer_paquet_sync", {{"depot", depositOf(package.dump(), owner)}}, owner);
  // Only the new row counts as added; the edited row comes back as a conflict, not as a
  // replacement.
  EXPECT_EQ(imported["ajoutes"], 1);
  EXPECT_EQ(imported["message"], "Synchronisation : 1 ajouté(s), 0 mis à jour, 0 supprimé(s), 1 conflit(s) à arbitrer.");
  ASSERT_EQ(imported["conflits"].size(), 1u);
  const Json conflict = imported["conflits"][0];
  EXPECT_EQ(conflict["source"], "paquet");
  // The conflict carries the package row untouched as its distant side, so it can be sent back as
  // it is.
  EXPECT_EQ(conflict["distant"], changed);

  // Choosing the distant side applies the package row and raises version_enregistrement to 2.
  const Json resolved = resultOf("resoudre_conflit_sync", {{"conflit", conflict}, {"choix", "distant"}}, owner);
  EXPECT_EQ(resolved, Json({{"version", 2}, {"message", "Conflit résolu sur ex-module1 (version distante appliquée)."}}));
  // readOne answers a result wrapping an optional, so the two value() calls require both success
  // and presence.
  const Json stored = store->readOne("dossiers_cabinet", changed["id"].get<std::string>()).value().value();
  EXPECT_EQ(stored["client_nom"], "Client changé ailleurs");
  EXPECT_EQ(stored["version_enregistrement"], 2);
  // The resolution appends a journal entry attributed to the owner.
  const Json entry = store->readJournal().value().back();
  EXPECT_EQ(entry["action"], "CONFLIT_RESOLU_DISTANT");
  EXPECT_EQ(entry["utilisateur"], "Maître");
}

TEST_F(SyncCommandsTest, APackageNeitherMovesRealRecordsToTrainingNorMarksThemExamples) {
  const Json real = saveRecord({{"id", "reel"}, {"client_nom", "Client réel"}});
  const Json training = saveRecord({{"id", "essai"}, {"client_nom", "Client d'essai"}}, true);
  const Json exported = resultOf("exporter_paquet_sync", Json::object(), owner);
  Json package = Json::parse(lexora::testing::readFile(exported["chemin"].get<std::string>()));
  // Builds a remote edit of a row with one flag set, a new name and version 7.
  const auto changed = [](Json row, const char* flag, bool value) {
    row[flag] = value;
    row["version_enregistrement"] = 7;
    row["client_nom"] = "Changé ailleurs";
    return row;
  };
  package["tables"]["dossiers_cabinet"] = Json::array(
      {changed(real, "est_formation", true), changed(training, "est_formation", false),
       changed(package["tables"]["dossiers_cabinet"][0], "est_exemple", false)});
  // Kept for the second import: the real record, flagged as an example elsewhere.
  const Json marked = changed(real, "est_exemple", true);

  const Json imported = resultOf("importer_paquet_sync", {{"depot", depositOf(package.dump(), owner)}}, owner);
  // The two rows that flip est_formation are refused; the third row counts as the single
  // replacement.
  EXPECT_EQ(imported["refuses"], 2);
  EXPECT_EQ(imported["remplaces"], 1);
  EXPECT_EQ(imported["message"],
            "Synchronisation : 0 ajouté(s), 1 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer. 2 fiche(s) "
            "refusée(s) : un paquet ne transmet que des fiches réelles, jamais celles du mode entraînement.");
  // Both records still equal what saveRecord returned, so the refused rows changed nothing.
  EXPECT_EQ(store->readOne("dossiers_cabinet", "reel").value(), real);
  EXPECT_EQ(store->readOne("dossiers_cabinet", "essai").value(), training);
  // The real record is still listed outside training mode.
  const Json listed = resultOf("lire_table", {{"moduleId", "module1"}, {"entrainement", false}}, owner);
  EXPECT_TRUE(std::ranges::any_of(listed, [](const Json& row) { return row["id"] == "reel"; }));

  // A real record marked an example there stays a real one here, and
  // "Effacer les exemples" leaves it.
  package["tables"]["dossiers_cabinet"] = Json::array({marked});
  // The content is replaced, but est_exemple stays false locally.
  const Json second = resultOf("importer_paquet_sync", {{"depot", depositOf(package.dump(), owner)}}, owner);
  EXPECT_EQ(second["remplaces"], 1);
  const Json stored = store->readOne("dossiers_cabinet", "reel").value().value();
  EXPECT_EQ(stored["client_nom"], "Changé ailleurs");
  EXPECT_EQ(stored["est_exemple"], false);
  // Clearing the examples keeps "reel", because it never became an example here.
  resultOf("effacer_exemples", Json::object(), owner);
  EXPECT_TRUE(store->readOne("dossiers_cabinet", "reel").value().has_value());
}

TEST_F(SyncCommandsTest, BadFilesAndConflictsAreRefused) {
  // Snapshot of the journal: none of the refused calls below may add an entry.
  const std::string journalBefore = Json(store->readJournal().value()).dump();
  // Each content fails differently: not JSON, tables not an object, a non-object row, a row with
  // no id, and a duplicate id within one table.
  for (const std::string contenu : {"pas du JSON", R"({"tables":[]})", R"({"tables":{"dossiers_cabinet":[1]}})",
                                    R"({"tables":{"dossiers_cabinet":[{"client_nom":"Sans id"}]}})",
                                    R"({"tables":{"dossiers_cabinet":[{"id":"d9"},{"id":"d9","ville":"Lyon"}]}})"}) {
    expectRefusal(call("importer_paquet_sync", {{"depot", depositOf(contenu, owner)}}, owner), 400,
                  "Fichier de synchronisation invalide.");
  }
  // A conflict whose source is "wifi" is refused as invalid, with no resolution applied.
  const Json conflict = {{"table", "dossiers_cabinet"}, {"id", "d1"}, {"local", {{"id", "d1"}}},
                         {"distant", {{"id", "d1"}}}, {"source", "wifi"}};
  expectRefusal(call("resoudre_conflit_sync", {{"conflit", conflict}, {"choix", "local"}}, owner), 400,
                "Conflit de synchronisation invalide.");
  EXPECT_EQ(Json(store->readJournal().value()).dump(), journalBefore);
}

TEST_F(SyncCommandsTest, OnlyTheTeamManagerMayExchangePackages) {
  // Uses the package source so that only the caller's role sets these requests apart from the
  // accepted ones.
  const Json conflict = {{"table", "dossiers_cabinet"}, {"id", "d1"}, {"local", {{"id", "d1"}}},
                         {"distant", {{"id", "d1"}}}, {"source", "paquet"}};
  for (const std::string role : {"gestionnaire", "operateur", "lecteur"}) {
    // Stores an account of the role, which then signs in with PIN 654321.
    storeAccount(role + "1", role);
    const std::string session =
        resultOf("deverrouiller", {{"identifiant", role + "1"}, {"pin", "654321"}}, "")["session"].get<std::string>();
    expectRefusal(call("exporter_paquet_sync", Json::object(), session), 403, kRefused);
    expectRefusal(call("importer_paquet_sync", {{"depot", depositOf(R"({"tables":{}})", session)}}, session), 403,
                  kRefused);
    expectRefusal(call("resoudre_conflit_sync", {{"conflit", conflict}, {"choix", "local"}}, session), 403, kRefused);
  }
  // No refused export created the documents folder.
  EXPECT_FALSE(std::filesystem::exists(documents()));
  // Without any session the answer is 401 locked rather than a role refusal.
  expectRefusal(call("exporter_paquet_sync", Json::object(), ""), 401, lexora::testing::kLocked);
}

}  // namespace
}  // namespace lexora::host
