/*
 * Drives the backup commands through the real app server with the owner signed in and the 15
 * examples loaded. An export writes an encrypted envelope file under the application folder in
 * Documents; the test reads it back, sends its bytes to deposer_fichier and restores from the
 * returned deposit id. The refusal tests snapshot the journal, and for the duplicate case the
 * affected tables, before each call and compare the dumped text afterwards, so a refused restore
 * must leave them exactly as they were.
 */
#include "host/app_server_fixture.h"

#include "backup/backup_envelope.h"
#include "backup/backup_operations.h"
#include "core/profile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace lexora::host {
namespace {

// Used for export and restore, then searched for in the store file and journal to show it is not
// kept.
constexpr std::string_view kPhrase = "phrase du cabinet";
// One message covers both a wrong passphrase and a file that is not a readable backup.
constexpr std::string_view kInvalid = "Phrase secrète incorrecte ou fichier de sauvegarde invalide.";
// "cinq5" below has five characters, one under this minimum.
constexpr std::string_view kShort = "La phrase secrète doit contenir au moins 6 caractères.";

// The backup commands through the real app server, the owner signed in with
// the examples loaded.
class BackupCommandsTest : public lexora::testing::OwnerWithExamplesTest {};

TEST_F(BackupCommandsTest, ExportedFileRestoresTheBaseAsItWas) {
  const Json saved = resultOf("exporter_sauvegarde", {{"phrase", kPhrase}}, owner);
  const std::string name = saved["nomFichier"];
  // The generated name holds exactly 13 digits between a fixed prefix and suffix.
  EXPECT_TRUE(std::regex_match(name, std::regex("lex-sauvegarde-[0-9]{13}\\.talmor\\.json"))) << name;
  const std::filesystem::path file = saved["chemin"].get<std::string>();
  EXPECT_EQ(file, documents() / core::applicationFolderName() / name);
  // Exporting launches nothing.
  EXPECT_TRUE(launchedPrograms().empty());
  const std::string text = lexora::testing::readFile(file);
  // The envelope is indented by two spaces and opens with version 1 and the algorithm name.
  EXPECT_TRUE(text.starts_with("{\n  \"version\": 1,\n  \"algorithme\": \"AES-256-GCM\",\n")) << text.substr(0, 80);

  // Deleting one example first shows the restore brings the base back: that record returns and the
  // counts are 5 modules and 15 records.
  ASSERT_EQ(resultOf("supprimer_fiches", {{"moduleId", "module1"}, {"ids", {"ex-module1-1"}}}, owner)["supprimes"], 1);
  const Json restored =
      resultOf("restaurer_sauvegarde", {{"phrase", kPhrase}, {"depot", depositOf(text, owner)}}, owner);
  EXPECT_EQ(restored["modules"], 5);
  EXPECT_EQ(restored["fiches"], 15);
  EXPECT_EQ(restored["message"], "Sauvegarde restaurée : 5 module(s), 15 fiche(s).");
  EXPECT_EQ(restored["structure"]["nomOrganisme"], "Cabinet");
  EXPECT_TRUE(store->readOne("dossiers_cabinet", "ex-module1-1").value().has_value());

  // The passphrase is kept nowhere: not in the journal, not in the store.
  const std::string storeBytes = lexora::testing::readFile(folder.path() / "donnees" / store::RecordStore::fileName());
  // The passphrase must appear neither in the raw bytes of the store file nor in any journal
  // entry; the last entry records the restore.
  EXPECT_EQ(storeBytes.find(kPhrase), std::string::npos);
  const std::vector<Json> journal = store->readJournal().value();
  for (const Json& entry : journal) EXPECT_EQ(entry.dump().find(kPhrase), std::string::npos);
  EXPECT_EQ(journal.back()["action"], "RESTAURATION_SAUVEGARDE");
}

TEST_F(BackupCommandsTest, RefusalsComeBeforeAnyWork) {
  // The reader is stored and unlocked inside a lambda so its session id can be a const value.
  const std::string reader = [&] {
    storeAccount("lecteur1", "lecteur");
    return resultOf("deverrouiller", {{"identifiant", "lecteur1"}, {"pin", "654321"}}, "")["session"].get<std::string>();
  }();
  // Taken after the reader's unlock, so only the refusals below are compared.
  const std::string journalBefore = Json(store->readJournal().value()).dump();
  expectRefusal(call("exporter_sauvegarde", {{"phrase", kPhrase}}, reader), 403, "Action refusée pour votre rôle.");
  // The reader may deposit, but both backup commands refuse its role with 403.
  expectRefusal(call("restaurer_sauvegarde", {{"phrase", kPhrase}, {"depot", depositOf("{}", reader)}}, reader), 403,
                "Action refusée pour votre rôle.");
  // The owner's five-character passphrase is refused with 400 for export and for restore alike.
  expectRefusal(call("exporter_sauvegarde", {{"phrase", "cinq5"}}, owner), 400, kShort);
  expectRefusal(call("restaurer_sauvegarde", {{"phrase", "cinq5"}, {"depot", depositOf("{}", owner)}}, owner), 400,
                kShort);
  expectRefusal(call("restaurer_sauvegarde", {{"phrase", kPhrase}, {"depot", depositOf("pas une sauvegarde", owner)}},
                     owner),
                400, kInvalid);
  // None of the refusals wrote a Documents folder or changed the journal.
  EXPECT_FALSE(std::filesystem::exists(documents()));
  EXPECT_EQ(Json(store->readJournal().value()).dump(), journalBefore);
}

TEST_F(BackupCommandsTest, AFileNamingOneRecordTwiceIsRefusedAndChangesNothing) {
  // Builds a payload from the current store and appends a copy of its first dossiers_cabinet
  // record with the same id and another client name.
  Json payload = Json::parse(backup::backupPayloadText(*store, core::systemNow()).value());
  Json second = payload["dossiers_cabinet"][0];
  second["client_nom"] = "Seconde fiche du même identifiant";
  payload["dossiers_cabinet"].push_back(second);
  // Deleting a module2 example before the snapshot means a restore that wrongly went ahead would
  // change the tables compared below.
  ASSERT_EQ(resultOf("supprimer_fiches", {{"moduleId", "module2"}, {"ids", {"ex-module2-1"}}}, owner)["supprimes"], 1);
  const std::string before = Json(store->readAll("dossiers_cabinet").value()).dump() +
                             Json(store->readAll("audiences_avocat").value()).dump() +
                             Json(store->readJournal().value()).dump();
  // Compact as this program writes payloads, and laid out by another writer.
  for (const std::string& text : {payload.dump(), payload.dump(2)}) {
    // Each text is encrypted with kPhrase and 1000 and wrapped in an envelope. The refusal names
    // the table and the repeated id, and the tables and journal must dump to the same text as
    // before.
    const std::string file = backup::envelopeText(backup::encryptBackup(text, kPhrase, 1000).value());
    expectRefusal(call("restaurer_sauvegarde", {{"phrase", kPhrase}, {"depot", depositOf(file, owner)}}, owner), 400,
                  "Sauvegarde invalide : une fiche de « dossiers_cabinet » reprend l'identifiant « " +
                      second["id"].get<std::string>() + " » d'une fiche précédente.");
    EXPECT_EQ(Json(store->readAll("dossiers_cabinet").value()).dump() +
                  Json(store->readAll("audiences_avocat").value()).dump() + Json(store->readJournal().value()).dump(),
              before);
  }
}

}  // namespace
}  // namespace lexora::host
