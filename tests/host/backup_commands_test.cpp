#include "host/app_server_fixture.h"

#include "core/profile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace lexora::host {
namespace {

constexpr std::string_view kPhrase = "phrase du cabinet";
constexpr std::string_view kInvalid = "Phrase secrète incorrecte ou fichier de sauvegarde invalide.";
constexpr std::string_view kShort = "La phrase secrète doit contenir au moins 6 caractères.";

// The backup commands through the real app server, the owner signed in with
// the examples loaded.
class BackupCommandsTest : public lexora::testing::OwnerWithExamplesTest {};

TEST_F(BackupCommandsTest, ExportedFileRestoresTheBaseAsItWas) {
  const Json saved = resultOf("exporter_sauvegarde", {{"phrase", kPhrase}}, owner);
  const std::string name = saved["nomFichier"];
  EXPECT_TRUE(std::regex_match(name, std::regex("lex-sauvegarde-[0-9]{13}\\.talmor\\.json"))) << name;
  const std::filesystem::path file = saved["chemin"].get<std::string>();
  EXPECT_EQ(file, documents() / core::applicationFolderName() / name);
  EXPECT_TRUE(launchedPrograms().empty());
  const std::string text = lexora::testing::readFile(file);
  EXPECT_TRUE(text.starts_with("{\n  \"version\": 1,\n  \"algorithme\": \"AES-256-GCM\",\n")) << text.substr(0, 80);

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
  EXPECT_EQ(storeBytes.find(kPhrase), std::string::npos);
  const std::vector<Json> journal = store->readJournal().value();
  for (const Json& entry : journal) EXPECT_EQ(entry.dump().find(kPhrase), std::string::npos);
  EXPECT_EQ(journal.back()["action"], "RESTAURATION_SAUVEGARDE");
}

TEST_F(BackupCommandsTest, RefusalsComeBeforeAnyWork) {
  const std::string reader = [&] {
    storeAccount("lecteur1", "lecteur");
    return resultOf("deverrouiller", {{"identifiant", "lecteur1"}, {"pin", "654321"}}, "")["session"].get<std::string>();
  }();
  const std::string journalBefore = Json(store->readJournal().value()).dump();
  expectRefusal(call("exporter_sauvegarde", {{"phrase", kPhrase}}, reader), 403, "Action refusée pour votre rôle.");
  expectRefusal(call("restaurer_sauvegarde", {{"phrase", kPhrase}, {"depot", depositOf("{}", reader)}}, reader), 403,
                "Action refusée pour votre rôle.");
  expectRefusal(call("exporter_sauvegarde", {{"phrase", "cinq5"}}, owner), 400, kShort);
  expectRefusal(call("restaurer_sauvegarde", {{"phrase", "cinq5"}, {"depot", depositOf("{}", owner)}}, owner), 400,
                kShort);
  expectRefusal(call("restaurer_sauvegarde", {{"phrase", kPhrase}, {"depot", depositOf("pas une sauvegarde", owner)}},
                     owner),
                400, kInvalid);
  EXPECT_FALSE(std::filesystem::exists(documents()));
  EXPECT_EQ(Json(store->readJournal().value()).dump(), journalBefore);
}

}  // namespace
}  // namespace lexora::host
