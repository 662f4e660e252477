/*
 * Tests the encrypted backup. The envelope names AES-256-GCM and PBKDF2-SHA-256 with an iteration
 * count, and writes salt, IV and ciphertext as arrays of byte values. The payload holds every
 * module table, and restore decrypts it, checks every row, then replaces the module tables while
 * keeping the store's own system tables. The BackupTest fixture opens a store in a temporary
 * folder with a settable clock and saves ordinary, training and system rows. Its dump of every
 * table's raw rows shows that a refused restore changed nothing. Other tests compare the text with
 * a general JSON writer and with a python3 cryptography helper in both directions, and check the
 * preventive backup slot.
 */
#include "backup/backup_envelope.h"
#include "backup/backup_inputs.h"
#include "backup/backup_operations.h"
#include "backup/backup_payload.h"
#include "core/profile.h"
#include "core/schema.h"
#include "store/database.h"
#include "store/settings.h"
#include "store/tables.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace lexora::backup {
namespace {

using Json = nlohmann::json;

// Eight characters, one of them accented, so it passes the minimum length counted in characters.
constexpr std::string_view kPhrase = "cèdre-71";

void writeFile(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

// What a command prints, and whether it exited with 0.
std::pair<std::string, bool> runCommand(const std::string& command) {
  // The pipe is released before pclose so the exit status is read once, and only status 0 counts
  // as success.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string output;
  char buffer[65536];
  std::size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) output.append(buffer, read);
  const int status = pclose(pipe.release());
  return {output, status == 0};
}

class BackupTest : public ::testing::Test {
 protected:
  // d1 is saved twice, so its second name replaces the first. d2 passes true and appears in the
  // payload with est_formation true. c1 goes into conventions_honoraires, and the comptes row is a
  // system row. That leaves three module rows.
  void SetUp() override {
    store = open("donnees");
    ASSERT_TRUE(store->save("dossiers_cabinet", {{"id", "d1"}, {"client_nom", "Mme Hélène Dupré"}}, "maitre").ok());
    ASSERT_TRUE(store->save("dossiers_cabinet", {{"id", "d2"}, {"client_nom", "Entraînement"}}, "maitre", true).ok());
    ASSERT_TRUE(store->save("conventions_honoraires", {{"id", "c1"}, {"montant_verse", 1250.5}}, "maitre").ok());
    ASSERT_TRUE(store->save("dossiers_cabinet", {{"id", "d1"}, {"client_nom", "Mme Hélène Dupré-Laval"}}, "maitre").ok());
    ASSERT_TRUE(store->writeSystemRows({{"comptes", "maitre", {{"id", "maitre"}, {"role", "proprietaire"}}}}).ok());
  }

  std::unique_ptr<store::RecordStore> open(const std::string& name) {
    auto opened = store::RecordStore::open(folder.path() / name, [this] { return now; });
    EXPECT_TRUE(opened.ok());
    return std::move(opened).value();
  }

  // Every row of every table of the store in `name`, as stored.
  std::string dump(const std::string& name = "donnees") {
    // The database file is opened directly and every store table, module and system, is listed by
    // key with its raw JSON text, so any change at all shows in a comparison.
    auto database = store::Database::open(folder.path() / name / store::RecordStore::fileName()).value();
    std::string text;
    for (const auto& table : store::storeTables()) {
      auto rows = database->statement("SELECT cle, donnees FROM \"" + table.name + "\" ORDER BY cle");
      while (rows->step()) {
        text += table.name + "|" + std::string(rows->columnText(0)) + "|" + std::string(rows->columnText(1)) + "\n";
      }
    }
    return text;
  }

  std::string exportText(int iterations = kFastIterations) {
    return exportBackup(*store, kPhrase, now, iterations).value();
  }

  testing::TempDir folder;
  core::TimePoint now = core::parseIsoTimestamp("2026-12-01T20:55:32.520Z").value();
  std::unique_ptr<store::RecordStore> store;
};

TEST(BackupEnvelope, FileTextHasItsMembersInOrderOneBytePerLine) {
  // Each byte sits on its own line with the two-space indent, exactly what nlohmann's ordered_json
  // gives with dump(2).
  const BackupEnvelope envelope{.iterations = 600000, .sel = {0, 255}, .iv = {7}, .donnees = {}};
  EXPECT_EQ(envelopeText(envelope),
            "{\n  \"version\": 1,\n  \"algorithme\": \"AES-256-GCM\",\n  \"kdf\": \"PBKDF2-SHA-256\",\n"
            "  \"iterations\": 600000,\n  \"sel\": [\n    0,\n    255\n  ],\n  \"iv\": [\n    7\n  ],\n"
            "  \"donnees\": []\n}");
  // The same text as a general JSON writer gives for the same members.
  nlohmann::ordered_json ordered = {{"version", 1}, {"algorithme", "AES-256-GCM"}, {"kdf", "PBKDF2-SHA-256"},
                                    {"iterations", 600000}, {"sel", {0, 255}}, {"iv", {7}},
                                    {"donnees", Json::array()}};
  EXPECT_EQ(envelopeText(envelope), ordered.dump(2));
  const BackupEnvelope read = parseEnvelope(envelopeText(envelope)).value();
  EXPECT_EQ(read.sel, envelope.sel);
  EXPECT_EQ(read.iv, envelope.iv);
  EXPECT_EQ(read.iterations, 600000);
}

TEST(BackupEnvelope, AnyJsonLayoutOfTheMembersReadsTheSame) {
  // Member order, spacing, unknown members, a repeated donnees (the last wins), iterations written
  // 7e0, an absent version and a kdf text other than the written one are all read alike.
  const std::string texts[] = {
      R"({"donnees":[3,4],"iv":[2],"sel":[1],"iterations":7})",
      R"( { "sel" : [ 1 ] , "iv":[2],"donnees":[9],"donnees":[3,4],"iterations":7,"version":1 } )",
      R"({"note":{"é":["\n",1.5,null,true]},"sel":[1],"iv":[2],"donnees":[3,4],"iterations":7e0})",
      R"({"kdf":"PBKDF2-SHA-256\u0041","sel":[1],"iv":[2],"donnees":[3,4],"iterations":7,"x":-1})",
  };
  for (const auto& text : texts) {
    const BackupEnvelope read = parseEnvelope(text).value();
    EXPECT_EQ(read.sel, std::vector<std::uint8_t>{1}) << text;
    EXPECT_EQ(read.iv, std::vector<std::uint8_t>{2}) << text;
    EXPECT_EQ(read.donnees, (std::vector<std::uint8_t>{3, 4})) << text;
    EXPECT_EQ(read.iterations, 7) << text;
  }
}

TEST(BackupEnvelope, RoundTripsAndDrawsFreshSaltAndIv) {
  const std::string payload = R"({"application":"x","é":[1,2]})";
  // Salt is 16 bytes, IV 12, and the ciphertext is the payload plus a 16-byte GCM tag. Each call
  // draws new salt and IV, so the same payload and phrase give different bytes.
  const BackupEnvelope first = encryptBackup(payload, kPhrase, kFastIterations).value();
  const BackupEnvelope second = encryptBackup(payload, kPhrase, kFastIterations).value();
  EXPECT_EQ(first.sel.size(), 16u);
  EXPECT_EQ(first.iv.size(), 12u);
  EXPECT_EQ(first.donnees.size(), payload.size() + 16);
  EXPECT_NE(first.sel, second.sel);
  EXPECT_NE(first.iv, second.iv);
  EXPECT_NE(first.donnees, second.donnees);
  const BackupEnvelope read = parseEnvelope(envelopeText(first)).value();
  EXPECT_EQ(decryptBackup(read, kPhrase).value(), Json::parse(payload));
  // A wrong passphrase gives kInvalidBackup, the same message as a damaged file.
  EXPECT_EQ(decryptBackup(read, "autre phrase").error(), kInvalidBackup);
}

TEST(BackupEnvelope, MissingOrZeroIterationsMeanSixHundredThousand) {
  const BackupEnvelope sealed = encryptBackup("{}", kPhrase).value();
  std::string text = envelopeText(sealed);
  const std::string member = "  \"iterations\": 600000,\n";
  ASSERT_NE(text.find(member), std::string::npos);
  // Both an absent member and a count of 0 must still decrypt with the default 600000.
  for (const std::string replacement : {"", "  \"iterations\": 0,\n"}) {
    std::string edited = text;
    edited.replace(edited.find(member), member.size(), replacement);
    EXPECT_EQ(decryptBackup(parseEnvelope(edited).value(), kPhrase).value(), Json::object()) << replacement;
  }
}

TEST(BackupEnvelope, ShortPassphrasesAreRefused) {
  // Length counts characters, not bytes: five accented letters, ten UTF-8 bytes, are refused and
  // six pass. The two functions refuse with different messages.
  for (const std::string_view phrase : {"", "abcde", "éèàùç"}) {
    EXPECT_EQ(encryptBackup("{}", phrase, kFastIterations).error(), kShortBackupPassphrase) << phrase;
    EXPECT_EQ(checkPassphrase(phrase).error(), kShortSecret) << phrase;
  }
  EXPECT_TRUE(checkPassphrase("éèàùçô").ok());
}

TEST(BackupEnvelope, HostileFilesAreInvalid) {
  // Each case must give kInvalidBackup. They cover a top level that is no object, and byte values
  // outside 0 to 255, fractional, nested or written with an exponent. Also refused are an
  // iterations count too large, leading zeros, trailing commas, an unclosed object or trailing
  // text, unquoted names, a raw control character, and nesting 100 deep at the top or inside a
  // member.
  const std::string cases[] = {
      "", "[]", "null", "{\"sel\": [256]}", "{\"donnees\": [-1]}", "{\"iv\": [[1]]}", "{\"iterations\": 99999999999}",
      "{\"sel\": [01]}", "{\"sel\": [1,]}", "{\"sel\": [1.5]}", "{\"sel\": [1]", "{\"sel\": [1]} x", "{sel: [1]}",
      "{\"iv\": [1e2]}", "{\"a\": \"\x01\"}",
      std::string(100, '[') + std::string(100, ']'), "{\"a\": " + std::string(100, '[') + std::string(100, ']') + "}",
  };
  for (const auto& text : cases) EXPECT_EQ(parseEnvelope(text).error(), kInvalidBackup) << text;
}

TEST_F(BackupTest, PayloadHoldsEveryTableInOrderWithAllRows) {
  // places holds where each top-level member opens. They must come as application, exporte_le,
  // structure, then each module table in core::modules() order, with application at offset 1,
  // right after the brace.
  const std::string text = backupPayloadText(*store, now).value();
  const Json payload = Json::parse(text);
  std::vector<std::size_t> places;
  for (const std::string member : {"application", "exporte_le", "structure"}) places.push_back(text.find("\"" + member + "\":"));
  for (const auto& module : core::modules()) places.push_back(text.find("\"" + std::string(module.table) + "\":["));
  EXPECT_TRUE(std::is_sorted(places.begin(), places.end()));
  EXPECT_EQ(places.front(), 1u);
  EXPECT_EQ(payload["application"], "com.talmor.lexora");
  EXPECT_EQ(payload["exporte_le"], "2026-12-01T20:55:32.520Z");
  EXPECT_TRUE(payload["structure"].is_object());
  EXPECT_EQ(payload["dossiers_cabinet"].size(), 2u);
  // The first dossier row equals what the store reads for d1, its update included.
  EXPECT_EQ(payload["dossiers_cabinet"][0], store->readOne("dossiers_cabinet", "d1").value().value());
  EXPECT_EQ(payload["dossiers_cabinet"][1]["est_formation"], true);
  EXPECT_EQ(backupFileName(now), "lex-sauvegarde-1796158532520.talmor.json");
}

TEST_F(BackupTest, PayloadRowsAreTheOrdinaryThenTheTrainingOnesAsStoredWithoutDamagedRows) {
  ASSERT_TRUE(store->save("dossiers_cabinet", {{"id", "a0"}, {"client_nom", "Entraînement aussi"}}, "maitre", true).ok());
  {
    auto database = store::Database::open(folder.path() / "donnees" / store::RecordStore::fileName()).value();
    // The module tables' expression indexes take only JSON text.
    const std::pair<std::string, std::string> rows[] = {
        {"b1", "[1,2]"}, {"b2", "4242"}, {"b0", R"({"id":"b0","est_formation":"true"})"}};
    // Written with raw SQL, these rows skip save and its checks.
    for (const auto& [key, row] : rows) {
      database->statement("INSERT INTO dossiers_cabinet (cle, donnees) VALUES (?1, ?2)")->bind(1, key).bind(2, row).run();
    }
  }
  const std::string text = backupPayloadText(*store, now).value();
  const Json payload = Json::parse(text);
  std::vector<std::string> ids;
  for (const auto& row : payload["dossiers_cabinet"]) ids.push_back(row.value("id", ""));
  // b1 and b2 are not objects and are left out. b0's est_formation is the string "true", not the
  // boolean, so b0 counts as ordinary. Ordinary rows come first by key (b0, d1), then training
  // rows (a0, d2).
  EXPECT_EQ(ids, (std::vector<std::string>{"b0", "d1", "a0", "d2"}));
  // inner strips the brackets from readRawRows' array. The payload's table must then be the raw
  // ordinary rows, a comma and the raw training rows, byte for byte.
  const auto inner = [](const std::string& rows) { return rows.substr(1, rows.size() - 2); };
  EXPECT_NE(text.find("\"dossiers_cabinet\":[" + inner(store->readRawRows("dossiers_cabinet", false).value()) + "," +
                      inner(store->readRawRows("dossiers_cabinet", true).value()) + "]"),
            std::string::npos);
}

TEST_F(BackupTest, RestoreReplacesTablesOnAnotherInstallationAndKeepsItsOwnSystemTables) {
  // The other store's own dossier disappears because module tables are replaced; its comptes row
  // survives because system tables are not restored.
  const std::string file = exportText();
  auto other = open("autre");
  ASSERT_TRUE(other->save("dossiers_cabinet", {{"id", "absent"}, {"client_nom", "Disparu"}}, "moi").ok());
  ASSERT_TRUE(other->writeSystemRows({{"comptes", "moi", {{"id", "moi"}}}}).ok());
  const auto summary = restoreBackup(*other, file, kPhrase, "moi").value();
  // Five tables and three rows (d1, d2, c1), the same figures the journal entry records in its
  // details.
  EXPECT_EQ(summary.tables, 5);
  EXPECT_EQ(summary.rows, 3);
  for (const auto& module : core::modules()) {
    EXPECT_EQ(other->readAll(module.table).value(), store->readAll(module.table).value()) << module.table;
  }
  const std::vector<Json> ownAccounts = {Json{{"id", "moi"}}};
  EXPECT_EQ(other->readAll("comptes").value(), ownAccounts);
  const Json last = other->readJournal().value().back();
  EXPECT_EQ(last["action"], "RESTAURATION_SAUVEGARDE");
  EXPECT_EQ(last["cible"], "base_locale");
  EXPECT_EQ(last["details"], "tables=5;lignes=3");
  EXPECT_EQ(last["utilisateur"], "moi");
}

TEST_F(BackupTest, BadFilesLeaveTheStoreExactlyAsItWas) {
  const std::string file = exportText();
  BackupEnvelope tampered = parseEnvelope(file).value();
  // Flipping one bit mid-ciphertext must fail GCM authentication.
  tampered.donnees[tampered.donnees.size() / 2] ^= 1;
  const std::string altered = envelopeText(tampered);
  // These three decrypt but carry a row without id, an array and text that is not JSON, so they
  // fail only after decryption.
  const BackupEnvelope wrongShape = encryptBackup(R"({"dossiers_cabinet":[{"client_nom":"sans id"}]})", kPhrase,
                                                  kFastIterations).value();
  const BackupEnvelope notObject = encryptBackup("[1,2]", kPhrase, kFastIterations).value();
  const BackupEnvelope notJson = encryptBackup("pas du json", kPhrase, kFastIterations).value();
  // refusal defaults to kInvalidBackup, so only the row without id states its own message.
  const struct {
    const char* name;
    std::string text;
    std::string_view phrase;
    std::string_view refusal = kInvalidBackup;
  } cases[] = {
      {"wrong passphrase", file, "mauvaise phrase"},
      {"altered byte", altered, kPhrase},
      {"truncated", file.substr(0, file.size() / 2), kPhrase},
      {"not JSON", "ceci n'est pas une sauvegarde", kPhrase},
      // Once the file decrypts, the passphrase is known to be right.
      {"row without id", envelopeText(wrongShape), kPhrase,
       "Sauvegarde invalide : une fiche de « dossiers_cabinet » n'a pas d'identifiant."},
      {"payload not an object", envelopeText(notObject), kPhrase},
      {"plaintext not JSON", envelopeText(notJson), kPhrase},
  };
  const std::string before = dump();
  for (const auto& c : cases) {
    EXPECT_EQ(restoreBackup(*store, c.text, c.phrase, "maitre").error(), c.refusal) << c.name;
    EXPECT_EQ(dump(), before) << c.name;
  }
  // A passphrase too short gives kShortSecret rather than kInvalidBackup, and the store is
  // unchanged.
  EXPECT_EQ(restoreBackup(*store, file, "court", "maitre").error(), kShortSecret);
  EXPECT_EQ(dump(), before);
}

TEST_F(BackupTest, PayloadLackingATableRestoresTheOthers) {
  // Only a table present as an array is restored. conventions_honoraires, given empty, is emptied.
  // audiences_avocat, not an array, and dossiers_cabinet, absent, keep their rows.
  const BackupEnvelope partial =
      encryptBackup(R"({"conventions_honoraires":[],"audiences_avocat":"pas un tableau"})", kPhrase, kFastIterations)
          .value();
  const auto summary = restoreBackup(*store, envelopeText(partial), kPhrase, "maitre").value();
  EXPECT_EQ(summary.tables, 1);
  EXPECT_EQ(summary.rows, 0);
  EXPECT_TRUE(store->readAll("conventions_honoraires").value().empty());
  EXPECT_EQ(store->readAll("dossiers_cabinet").value().size(), 2u);
}

TEST_F(BackupTest, AnIndependentImplementationReadsOurFilesAndWritesFilesWeRestore) {
  const std::filesystem::path file = folder.path() / backupFileName(now);
  writeFile(file, exportText());
  // The helper's decrypted output must equal the payload text this program builds for the same
  // store and instant.
  const auto [plaintext, decrypted] = runCommand("python3 " + kInterop + " decrypt '" + file.string() + "' '" +
                                                 std::string(kPhrase) + "'");
  ASSERT_TRUE(decrypted) << plaintext;
  EXPECT_EQ(plaintext, backupPayloadText(*store, now).value());

  Json payload = Json::parse(plaintext);
  // The changed payload is encrypted by the helper with the fast iteration count, and restoring
  // that envelope must bring in the change.
  payload["dossiers_cabinet"][0]["client_nom"] = "Écrit par un autre programme";
  const std::filesystem::path payloadFile = folder.path() / "payload.json";
  writeFile(payloadFile, payload.dump());
  const auto [envelope, encrypted] = runCommand("python3 " + kInterop + " encrypt '" + payloadFile.string() + "' '" +
                                                std::string(kPhrase) + "' " + std::to_string(kFastIterations));
  ASSERT_TRUE(encrypted) << envelope;
  const auto summary = restoreBackup(*store, envelope, kPhrase, "maitre").value();
  EXPECT_EQ(summary.rows, 3);
  EXPECT_EQ(store->readOne("dossiers_cabinet", "d1").value().value()["client_nom"], "Écrit par un autre programme");
}

TEST(BackupEnvelope, FileTextOfEveryByteValueIsTheGeneralWritersText) {
  // (byte * 7 + round) mod 256 takes every value from 0 to 255 in each round, since 7 is coprime
  // to 256. The hand-written text must still match the general writer, with an empty sel printed
  // as [].
  BackupEnvelope envelope{.iterations = 600000, .sel = {}, .iv = {0}, .donnees = {}};
  for (int round = 0; round < 3; ++round) {
    for (int byte = 0; byte < 256; ++byte) envelope.donnees.push_back(static_cast<std::uint8_t>((byte * 7 + round) % 256));
  }
  const nlohmann::ordered_json ordered = {{"version", 1}, {"algorithme", "AES-256-GCM"}, {"kdf", "PBKDF2-SHA-256"},
                                          {"iterations", 600000}, {"sel", Json::array()}, {"iv", envelope.iv},
                                          {"donnees", envelope.donnees}};
  EXPECT_EQ(envelopeText(envelope), ordered.dump(2));
  EXPECT_EQ(parseEnvelope(ordered.dump(2)).value().donnees, envelope.donnees);
}

TEST_F(BackupTest, RestoredRowsAreStoredAsTheyWereExported) {
  const std::string file = exportText();
  auto other = open("autre");
  ASSERT_TRUE(restoreBackup(*other, file, kPhrase, "moi").ok());
  // Only lines of module tables are kept, since the two stores' system tables differ.
  const auto moduleLines = [this](const std::string& name) {
    std::string lines;
    std::istringstream all(dump(name));
    for (std::string line; std::getline(all, line);) {
      if (core::moduleByTable(line.substr(0, line.find('|'))) != nullptr) lines += line + "\n";
    }
    return lines;
  };
  // A non-empty result keeps the comparison below from passing on two empty dumps.
  EXPECT_NE(moduleLines("donnees"), "");
  EXPECT_EQ(moduleLines("autre"), moduleLines("donnees"));
}

TEST_F(BackupTest, AFileOnDiskRestoresAsItsText) {
  const std::filesystem::path file = folder.path() / backupFileName(now);
  writeFile(file, exportText());
  const std::filesystem::path altered = folder.path() / "altere.talmor.json";
  writeFile(altered, exportText().substr(0, 400));
  auto other = open("autre");
  const std::string before = dump("autre");
  // An absent file, a truncated one and a directory all give kInvalidBackup, as does a wrong
  // phrase below, and the store stays unchanged.
  for (const auto& bad : {folder.path() / "absent.talmor.json", altered, folder.path()}) {
    EXPECT_EQ(restoreBackupFile(*other, bad, kPhrase, "moi").error(), kInvalidBackup) << bad;
  }
  EXPECT_EQ(restoreBackupFile(*other, file, "mauvaise phrase", "moi").error(), kInvalidBackup);
  EXPECT_EQ(dump("autre"), before);
  EXPECT_EQ(restoreBackupFile(*other, file, kPhrase, "moi").value().rows, 3);
  EXPECT_EQ(other->readAll("dossiers_cabinet").value(), store->readAll("dossiers_cabinet").value());
}

TEST_F(BackupTest, AFileOnDiskReadsAsItsTextWhateverItsLayout) {
  const std::string file = exportText();
  const auto ordered = nlohmann::ordered_json::parse(file);
  const std::string lines = file.substr(file.find("\"donnees\": [\n"));
  // The texts vary spacing, indentation and a final newline. They also put a donnees member before
  // or after the real one, and a string value "donnees" before the member. The last two are
  // truncated and must fail both ways.
  const std::string texts[] = {
      file,
      ordered.dump(),
      ordered.dump(4),
      file + "\n",
      // donnees named twice: the last one counts, as in any JSON reader.
      "{\n  \"donnees\": [\n    1,\n    2\n  ],\n" + file.substr(2),
      file.substr(0, file.size() - 2) + ",\n  \"donnees\": [\n    1\n  ]\n}",
      file.substr(0, file.find("\"donnees\": [\n")) + "\"note\": \"donnees\",\n  " + lines,
      file.substr(0, file.size() - 20),
      file.substr(0, file.find("\"donnees\": [\n") + 30),
  };
  int index = 0;
  for (const auto& text : texts) {
    const std::filesystem::path path = folder.path() / ("f" + std::to_string(index++) + ".talmor.json");
    writeFile(path, text);
    const auto fromText = parseEnvelope(text);
    const auto fromFile = readEnvelopeFile(path);
    // readEnvelopeFile must agree with parseEnvelope on success or failure and on each member.
    ASSERT_EQ(fromFile.ok(), fromText.ok()) << index;
    if (!fromText.ok()) continue;
    EXPECT_EQ(fromFile->donnees, fromText->donnees) << index;
    EXPECT_EQ(fromFile->sel, fromText->sel) << index;
    EXPECT_EQ(fromFile->iv, fromText->iv) << index;
    EXPECT_EQ(fromFile->iterations, fromText->iterations) << index;
  }
}

// A member after donnees whose name is written with escapes is donnees all
// the same: the last one counts, on disk as in a text.
TEST_F(BackupTest, ADonneesMemberNamedWithEscapesAfterTheLinesCounts) {
  const std::string file = exportText();
  const std::string close = "\n  ]\n}";
  ASSERT_EQ(file.substr(file.size() - close.size()), close);
  const std::string texts[] = {
      file.substr(0, file.size() - 2) + ",\n  \"donn\\u0065es\": []\n}",
      file.substr(0, file.size() - 2) + ",\n  \"donn\\u0065es\": [5]\n}",
  };
  int index = 0;
  for (const auto& text : texts) {
    const std::filesystem::path path = folder.path() / ("e" + std::to_string(index++) + ".talmor.json");
    writeFile(path, text);
    const BackupEnvelope general = parseEnvelopeWithParser(text).value();
    EXPECT_EQ(parseEnvelope(text).value().donnees, general.donnees) << index;
    EXPECT_EQ(readEnvelopeFile(path).value().donnees, general.donnees) << index;
  }
}

TEST_F(BackupTest, RowsOfTheWrongShapeAreRefusedWhateverTheirLayout) {
  // Each row is refused with a message naming conventions_honoraires. The rows hold an object
  // where text is expected, very large amounts as number or text, version_enregistrement 0, a
  // 200-character id, no id, or a 70 KiB observations text. Each follows a valid row.
  const std::string rows[] = {
      R"({"client_dossier":{"a":1},"id":"x"})",
      R"({"id":"x","montant_attendu":10000000000000000})",
      R"({"id":"x","montant_attendu":"20 000 000 000 000 000"})",
      R"({"id":"x","version_enregistrement":0})",
      R"({"id":")" + std::string(200, 'i') + R"("})",
      R"({"client_dossier":"sans id"})",
      R"({"id":"x","observations":")" + std::string(70 * 1024, 'o') + R"("})",
  };
  const std::string before = dump();
  for (const auto& row : rows) {
    // Laid out as this program writes payloads, and as another writer might:
    // refused alike.
    std::vector<std::string> refusals;
    for (const std::string separator : {",", ", "}) {
      const std::string payload = R"({"application":"x","conventions_honoraires":[{"id":"ok","montant_verse":1})" +
                                  separator + row + "]}";
      const BackupEnvelope sealed = encryptBackup(payload, kPhrase, kFastIterations).value();
      const auto restored = restoreBackup(*store, envelopeText(sealed), kPhrase, "maitre");
      ASSERT_FALSE(restored.ok()) << row.substr(0, 80);
      EXPECT_TRUE(restored.error().starts_with("Sauvegarde invalide : une fiche de « conventions_honoraires » "))
          << restored.error();
      refusals.push_back(restored.error());
      EXPECT_EQ(dump(), before) << row.substr(0, 80);
    }
    // Both layouts must produce the very same refusal text, not merely a refusal.
    EXPECT_EQ(refusals[0], refusals[1]) << row.substr(0, 80);
  }
}

TEST_F(BackupTest, APayloadNamingOneIdTwiceIsRefusedByBothReadingsAndChangesNothing) {
  const Json payload = Json::parse(backupPayloadText(*store, now).value());
  // twice copies a row of the payload, renames the client and appends the copy, so one id appears
  // twice in that table.
  const auto twice = [&](const char* table, std::size_t row) {
    Json changed = payload;
    Json copy = changed[table][row];
    copy["client_nom"] = "Seconde fiche du même identifiant";
    changed[table].push_back(std::move(copy));
    return changed;
  };
  const struct {
    const char* name;
    Json payload;
    std::string refusal;
  } cases[] = {
      {"first table", twice("dossiers_cabinet", 0),
       "Sauvegarde invalide : une fiche de « dossiers_cabinet » reprend l'identifiant « d1 » d'une fiche précédente."},
      {"a later table", twice("conventions_honoraires", 0),
       "Sauvegarde invalide : une fiche de « conventions_honoraires » reprend l'identifiant « c1 » d'une fiche "
       "précédente."},
  };
  auto other = open("autre");
  ASSERT_TRUE(other->save("dossiers_cabinet", {{"id", "gardee"}, {"client_nom", "Reste"}}, "moi").ok());
  const std::string before = dump("autre");
  for (const auto& c : cases) {
    // Compact, the rows are read as texts; indented, the payload is parsed.
    const std::string compact = c.payload.dump();
    const std::string indented = c.payload.dump(1);
    ASSERT_TRUE(splitPayload(compact).has_value()) << c.name;
    ASSERT_FALSE(splitPayload(indented).has_value()) << c.name;
    // Both readings must give the same message, which names the table and the repeated id, and the
    // other store's own row stays.
    for (const std::string& text : {compact, indented}) {
      const BackupEnvelope sealed = encryptBackup(text, kPhrase, kFastIterations).value();
      const auto restored = restoreBackup(*other, envelopeText(sealed), kPhrase, "moi");
      ASSERT_FALSE(restored.ok()) << c.name;
      EXPECT_EQ(restored.error(), c.refusal) << c.name;
      EXPECT_EQ(dump("autre"), before) << c.name;
    }
  }
}

TEST_F(BackupTest, ARepeatedIdBeforeARowInAnotherFormIsJudgedAsTheParsedReadingJudgesIt) {
  const std::string head = R"({"dossiers_cabinet":[{"id":"d1"},{"id":"d1"},)";
  // In a compact text whose later row is not JSON, the whole payload is invalid and kInvalidBackup
  // replaces the duplicate message. When that row is only spaced differently, the duplicate is
  // reported, as the parsed reading reports it.
  const struct {
    const char* name;
    std::string text;
    std::string refusal;
  } cases[] = {
      {"then a row that is not JSON", head + R"({"id":"d2",}]})", std::string(kInvalidBackup)},
      {"then a row laid out otherwise", head + R"({"id": "d2"}]})",
       "Sauvegarde invalide : une fiche de « dossiers_cabinet » reprend l'identifiant « d1 » d'une fiche "
       "précédente."},
  };
  const std::string before = dump();
  for (const auto& c : cases) {
    ASSERT_TRUE(splitPayload(c.text).has_value()) << c.name;
    // restorePayload takes the plaintext directly, without encryption.
    const auto restored = restorePayload(*store, c.text, "maitre");
    ASSERT_FALSE(restored.ok()) << c.name;
    EXPECT_EQ(restored.error(), c.refusal) << c.name;
    EXPECT_EQ(dump(), before) << c.name;
  }
}

TEST_F(BackupTest, PreventiveBackupFillsItsOneSlotWithItsJournalEntry) {
  for (int round = 0; round < 2; ++round) {
    // Each call returns ok, the count of module rows and the instant, and fills the one meta slot
    // under kPreventiveBackupKey. After two calls one second apart, the slot holds the second.
    const Json result = takePreventiveBackup(*store, now).value();
    EXPECT_EQ(result, (Json{{"ok", true}, {"totalFiches", 3}, {"horodatageIso", core::isoTimestamp(now)}}));
    now += std::chrono::seconds(1);
  }
  const Json slot = store->readValue("meta", kPreventiveBackupKey).value().value();
  EXPECT_EQ(slot["cree_le_utc"], "2026-12-01T20:55:33.520Z");
  EXPECT_EQ(slot["version_avant_maj"], core::appProfile().version);
  EXPECT_EQ(slot["identifiant_paquet"], "com.talmor.lexora");
  EXPECT_EQ(slot["total_fiches"], 3);
  // structure is null, comptes_nb counts the one system account, and tables has an entry per
  // module. The journal names proprietaire as the user.
  EXPECT_EQ(slot["structure"], Json());
  EXPECT_EQ(slot["comptes_nb"], 1);
  EXPECT_EQ(slot["tables"]["dossiers_cabinet"].size(), 2u);
  EXPECT_EQ(slot["tables"].size(), core::modules().size());
  const Json last = store->readJournal().value().back();
  EXPECT_EQ(last["action"], "SAUVEGARDE_PREVENTIVE_MAJ");
  EXPECT_EQ(last["cible"], core::appProfile().version);
  EXPECT_EQ(last["details"], "3 fiche(s) protégées");
  EXPECT_EQ(last["utilisateur"], "proprietaire");
}

}  // namespace
}  // namespace lexora::backup
