/*
 * Tests for scheduled backups. The first part feeds retention plain lists of dated names: one for
 * choosing which backups to delete, one for parsing a policy, and one for picking this program's
 * backup files out of a folder. The fixture opens a record store whose clock returns its own `now`
 * and saves three rows. It then runs `runScheduledBackup` toward a destination folder and checks
 * the outcome through the folder's file names, the store's journal and the error texts. The
 * scenarios are a verified and pruned file, a file the check refuses, a missing destination, a
 * write cut short by a lowered file-size limit, and the phrase never appearing in plain bytes.
 */
#include "backup/backup_check.h"
#include "backup/backup_envelope.h"
#include "backup/backup_inputs.h"
#include "backup/backup_operations.h"
#include "backup/backup_retention.h"
#include "backup/scheduled_backup.h"
#include "platform/file_saving.h"
#include "store/database.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace lexora::backup {
namespace {

using Json = nlohmann::json;

// A phrase no row, name or message of the program could hold by chance.
constexpr std::string_view kUnmistakablePhrase = "Zq8-vélin-phrase-3141";

// Every literal passed here is a UTC instant with milliseconds, so each backup name and day
// boundary below can be worked out by hand.
core::TimePoint at(std::string_view iso) { return core::parseIsoTimestamp(iso).value(); }

// Reads the whole file as raw bytes, so the phrase scan and the half-file cut see exactly what is
// on disk.
std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
  // The temporary stream is closed at the end of the statement, so the bytes are on disk before
  // the next call reads the folder.
  std::ofstream(file, std::ios::binary) << bytes;
}

// Lists the folder without recursing and includes directories. Comparing two of these sets shows
// whether a run added or removed anything.
std::set<std::string> namesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// ---- retention ----

std::vector<DatedBackup> dailyBackupsOf2026() {
  std::vector<DatedBackup> backups;
  // 02:00 UTC on 2026-01-01. 2026 is not a leap year, so 365 steps end on 2026-12-31.
  const auto first = std::chrono::sys_days{std::chrono::year{2026} / 1 / 1} + std::chrono::hours{2};
  for (int day = 0; day < 365; ++day) {
    const core::TimePoint instant =
        std::chrono::time_point_cast<std::chrono::milliseconds>(first + std::chrono::days{day});
    backups.push_back({backupFileName(instant), instant});
  }
  return backups;
}

// Gives the YYYY-MM-DD part of each backup that survives the removal list; the first ten
// characters of the ISO text are the date.
std::set<std::string> keptDays(const std::vector<DatedBackup>& backups, const std::vector<std::string>& removed) {
  const std::set<std::string> gone(removed.begin(), removed.end());
  std::set<std::string> days;
  for (const auto& backup : backups) {
    if (!gone.contains(backup.fileName)) days.insert(core::isoTimestamp(backup.madeAt).substr(0, 10));
  }
  return days;
}

TEST(BackupRetention, AYearOfDailyBackupsKeepsTheLastDaysWeeksAndMonths) {
  struct Case {
    RetentionPolicy policy;
    std::set<std::string> kept;
  };
  // Policies are {daily, weekly, monthly}. For {7,4,12}, the days are Dec 25–31. The weeks are Dec
  // 31, 27, 20 and 13, one per Monday-started week. The months are the last day of each month from
  // December back to January. Anything kept under two rules counts once.
  const std::vector<Case> cases = {
      // 2026-12-31 is a Thursday: its week began on Monday the 28th.
      {{7, 4, 12},
       {"2026-12-25", "2026-12-26", "2026-12-27", "2026-12-28", "2026-12-29", "2026-12-30", "2026-12-31",
        "2026-12-20", "2026-12-13", "2026-11-30", "2026-10-31", "2026-09-30", "2026-08-31", "2026-07-31",
        "2026-06-30", "2026-05-31", "2026-04-30", "2026-03-31", "2026-02-28", "2026-01-31"}},
      {{2, 0, 3}, {"2026-12-30", "2026-12-31", "2026-11-30", "2026-10-31"}},
      {{0, 3, 0}, {"2026-12-31", "2026-12-27", "2026-12-20"}},
      // Whatever the policy, the newest file stays.
      {{0, 0, 0}, {"2026-12-31"}},
  };
  const auto backups = dailyBackupsOf2026();
  for (const auto& test : cases) {
    // Tags any failure with the policy, for example "2,0,3".
    SCOPED_TRACE(std::to_string(test.policy.daily) + "," + std::to_string(test.policy.weekly) + "," +
                 std::to_string(test.policy.monthly));
    EXPECT_EQ(keptDays(backups, backupsToRemove(backups, test.policy)), test.kept);
  }
}

TEST(BackupRetention, CountsDaysThatHaveABackupAndKeepsTheNewestOfADay) {
  const std::vector<DatedBackup> backups = {
      {"matin", at("2026-03-10T08:00:00.000Z")},  {"soir", at("2026-03-10T20:00:00.000Z")},
      {"avant", at("2026-03-02T09:00:00.000Z")},  {"bien-avant", at("2026-01-15T09:00:00.000Z")},
  };
  // Daily counts days that have a backup: Mar 10 and Mar 2. Mar 10 keeps only "soir", the later
  // one, so "matin" and the January file are removed.
  const auto removed = backupsToRemove(backups, {2, 0, 0});
  EXPECT_EQ(std::set<std::string>(removed.begin(), removed.end()), (std::set<std::string>{"matin", "bien-avant"}));
}

TEST(BackupRetention, ParsesThreeCountsOnly) {
  const auto policy = parseRetention("7,4,12").value();
  EXPECT_EQ(std::tie(policy.daily, policy.weekly, policy.monthly), std::make_tuple(7, 4, 12));
  EXPECT_TRUE(parseRetention("0,0,0"));
  // Refused in turn: empty text, too few and too many fields, a negative count, a space, letters,
  // 1001 (above the allowed maximum) and an empty field.
  for (const auto* bad : {"", "7,4", "7,4,12,1", "-1,4,12", "7, 4,12", "a,b,c", "7,4,1001", "7,,12"}) {
    EXPECT_FALSE(parseRetention(bad)) << bad;
  }
}

TEST(BackupRetention, ListsOnlyThisProgramsBackupNames) {
  testing::TempDir folder;
  const std::string name = backupFileName(at("2026-05-04T10:00:00.000Z"));
  // Only the first name is a backup. The others are a temp file, a hidden temp file, an unrelated
  // file, a name in a different pattern and the name with its last five characters cut.
  const std::vector<std::string> names = {name, name + ".tmp", "." + name + ".ab12.tmp", "notes.txt",
                                         "autre-sauvegarde-1777888800000.talmor.json",
                                         name.substr(0, name.size() - 5)};
  for (const auto& other : names) {
    writeBytes(folder.path() / other, "x");
  }
  // A directory carrying a valid backup name must be skipped, since only regular files count.
  std::filesystem::create_directory(folder.path() / backupFileName(at("2026-05-05T10:00:00.000Z")));
  const auto found = listBackups(folder.path());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].fileName, name);
  // The instant is recovered from the file name alone.
  EXPECT_EQ(found[0].madeAt, at("2026-05-04T10:00:00.000Z"));
}

// ---- writing, checking, pruning ----

class ScheduledBackupTest : public ::testing::Test {
 protected:
  // Three rows in two tables make a total of 3, which later tests check through counts and the
  // description.
  void SetUp() override {
    std::filesystem::create_directories(destination());
    // The clock lambda reads `now` through `this`. `store` is declared after `folder`, so it is
    // destroyed first, while the folder still exists.
    store = store::RecordStore::open(folder.path() / "donnees", [this] { return now; }).value();
    ASSERT_TRUE(store->save("dossiers_cabinet", {{"id", "d1"}, {"client_nom", "Mme Hélène Dupré"}}, "maitre").ok());
    ASSERT_TRUE(store->save("dossiers_cabinet", {{"id", "d2"}, {"client_nom", "Entraînement"}}, "maitre", true).ok());
    ASSERT_TRUE(store->save("conventions_honoraires", {{"id", "c1"}, {"montant_verse", 1250.5}}, "maitre").ok());
  }

  std::filesystem::path destination() const { return folder.path() / "cle-usb"; }

  // `kFastIterations` keeps key derivation short so each run stays quick.
  Result<ScheduledBackup> run(RetentionPolicy retention = {}) {
    return runScheduledBackup(*store, kUnmistakablePhrase,
                              {.destination = destination(), .retention = retention, .now = now, .user = "maitre",
                               .iterations = kFastIterations});
  }

  // Earlier backups of the destination: only their names matter to pruning.
  void placeOlderBackups() {
    // These fall on Jan 5, Feb 5 and Mar 1, before `now` (Mar 2). `notes.txt` is not a backup name
    // and must survive any pruning.
    for (const auto* instant : {"2026-01-05T02:00:00.000Z", "2026-02-05T02:00:00.000Z", "2026-03-01T02:00:00.000Z"}) {
      writeBytes(destination() / backupFileName(at(instant)), "ancienne");
    }
    writeBytes(destination() / "notes.txt", "à garder");
  }

  std::vector<Json> journalActions(std::string_view action) {
    std::vector<Json> found;
    const auto journal = store->readJournal().value();
    for (const auto& entry : journal) {
      if (entry["action"] == action) found.push_back(entry);
    }
    return found;
  }

  testing::TempDir folder;
  // Monday 2026-03-02 02:00 UTC; every file name written by `run` is derived from it.
  core::TimePoint now = at("2026-03-02T02:00:00.000Z");
  std::unique_ptr<store::RecordStore> store;
};

TEST_F(ScheduledBackupTest, WritesAVerifiedFileThenPrunesAndJournalsIt) {
  placeOlderBackups();
  const auto done = run({2, 0, 2});
  ASSERT_TRUE(done.ok()) << done.error();
  const std::string name = backupFileName(now);
  EXPECT_EQ(done->file, destination() / name);
  EXPECT_EQ(done->counts.rows.at("dossiers_cabinet"), 2u);
  EXPECT_EQ(done->counts.rows.at("conventions_honoraires"), 1u);
  // Kept: the last two days and the newest of the last two months; January goes.
  EXPECT_EQ(namesIn(destination()), (std::set<std::string>{name, backupFileName(at("2026-02-05T02:00:00.000Z")),
                                                           backupFileName(at("2026-03-01T02:00:00.000Z")),
                                                           "notes.txt"}));
  const auto entries = journalActions(kAutomaticBackupAction);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["cible"], name);
  EXPECT_EQ(entries[0]["details"], done->counts.describe());
  // Three rows in total across both tables.
  EXPECT_NE(done->counts.describe().find("3 fiche(s)"), std::string::npos);

  // An implementation other than ours opens the file with the phrase.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(
      popen(("python3 " + kInterop + " decrypt '" + done->file.string() + "' '" + std::string(kUnmistakablePhrase) + "'").c_str(),
            "r"),
      pclose);
  std::string plaintext;
  char buffer[4096];
  std::size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) plaintext.append(buffer, read);
  // `release` hands the pipe over so it is closed only once. A nonzero status means the decrypt
  // failed, and its output is shown.
  ASSERT_EQ(pclose(pipe.release()), 0) << plaintext;
  EXPECT_EQ(Json::parse(plaintext)["dossiers_cabinet"].size(), 2u);
}

TEST_F(ScheduledBackupTest, TheCheckRefusesATruncatedOrAlteredFile) {
  const auto file = destination() / backupFileName(now);
  // The export is written straight to disk, without the scheduled run. The correct phrase yields
  // counts totalling 3, and a wrong phrase gives the same invalid-backup error as a damaged file.
  writeBytes(file, exportBackup(*store, kUnmistakablePhrase, now, kFastIterations).value());
  EXPECT_EQ(checkBackupFile(file, kUnmistakablePhrase).value().total(), 3u);
  EXPECT_EQ(checkBackupFile(file, "autre-phrase").error(), kInvalidBackup);

  const std::string whole = readBytes(file);
  const auto truncated = destination() / "tronquee.json";
  writeBytes(truncated, whole.substr(0, whole.size() / 2));
  EXPECT_EQ(checkBackupFile(truncated, kUnmistakablePhrase).error(), kInvalidBackup);

  // One byte of the ciphertext changed: the tag no longer verifies.
  auto envelope = parseEnvelope(whole).value();
  // Flips the lowest bit of the middle ciphertext byte, leaving the envelope's structure intact.
  envelope.donnees[envelope.donnees.size() / 2] ^= 0x01;
  const auto altered = destination() / "alteree.json";
  writeBytes(altered, envelopeText(envelope));
  EXPECT_EQ(checkBackupFile(altered, kUnmistakablePhrase).error(), kInvalidBackup);
  // A missing file must fail, but not necessarily with the invalid-backup error.
  EXPECT_FALSE(checkBackupFile(destination() / "absente.json", kUnmistakablePhrase).ok());
}

TEST_F(ScheduledBackupTest, AFailedCheckKeepsEveryOlderFileAndSaysSo) {
  placeOlderBackups();
  // A hand-damaged row without an id: the export carries it as stored, a
  // restore refuses it, so the written file cannot be restored.
  {
    // Opens the store's SQLite file directly, bypassing the store's own saving.
    auto database = store::Database::open(folder.path() / "donnees" / store::RecordStore::fileName()).value();
    database->statement("INSERT INTO dossiers_cabinet (cle, donnees) VALUES ('x', '{\"client_nom\":\"sans id\"}')")
        ->run();
  }
  const auto before = namesIn(destination());
  // {0,0,0} would delete every older file. An unchanged listing therefore shows that pruning never
  // ran, and that the refused file was not left behind either.
  const auto done = run({0, 0, 0});
  ASSERT_FALSE(done.ok());
  EXPECT_NE(done.error().find("a échoué"), std::string::npos) << done.error();
  EXPECT_NE(done.error().find("aucune sauvegarde plus ancienne n'a été effacée"), std::string::npos);
  EXPECT_EQ(namesIn(destination()), before);
  EXPECT_TRUE(journalActions(kAutomaticBackupAction).empty());
  const auto failed = journalActions(kFailedCheckAction);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0]["cible"], backupFileName(now));
}

TEST_F(ScheduledBackupTest, AMissingDestinationIsSaidAndNothingIsCreated) {
  // Simulates a removed key or disk.
  std::filesystem::remove_all(destination());
  const auto done = run();
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.error(), "Dossier de sauvegarde introuvable ou retiré (" + destination().string() +
                              ") : branchez la clé ou le disque, ou choisissez un autre dossier.");
  // The run must report the absence, not create the folder.
  EXPECT_FALSE(std::filesystem::exists(destination()));
}

// Lowers the largest file this process may write, so that a write stops
// part-way as on a medium that fills up or goes away; put back on exit.
class FileSizeLimit {
 public:
  // Saves the current limit, then ignores SIGXFSZ. A write past the limit then fails with an error
  // instead of killing the test process. Only the soft limit is lowered.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // Restores the limit before the signal handler, the reverse of the order set up.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST_F(ScheduledBackupTest, AWriteThatStopsPartWayLeavesNothingHalfWritten) {
  placeOlderBackups();
  const auto before = namesIn(destination());
  const std::string text = exportBackup(*store, kUnmistakablePhrase, now, kFastIterations).value();
  // The text is more than twice the 4096-byte limit, so the write is sure to stop part-way.
  ASSERT_GT(text.size(), 8192u);
  Result<std::filesystem::path> written = Error{"pas encore écrit"};
  {
    // The scope lifts the limit before the assertions and the folder listing.
    FileSizeLimit limit(4096);
    written = platform::saveBytesInFolder(destination(), backupFileName(now), text);
  }
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), "Dossier de sauvegarde plein (" + destination().string() +
                                 ") : libérez de la place ou choisissez un autre dossier.");
  // Neither the target name nor any temporary file may remain.
  EXPECT_EQ(namesIn(destination()), before);
}

TEST_F(ScheduledBackupTest, ThePhraseIsNeverWrittenInTheClear) {
  ASSERT_TRUE(run().ok());
  // Removing the destination forces an error path, whose message must not contain the phrase.
  std::filesystem::rename(destination(), folder.path() / "cle-retiree");
  const auto refused = run();
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().find(kUnmistakablePhrase), std::string::npos);
  std::filesystem::rename(folder.path() / "cle-retiree", destination());
  // Scans every regular file under both the store's folder and the destination, journal and
  // backups included.
  for (const auto& root : {folder.path() / "donnees", destination()}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      EXPECT_EQ(readBytes(entry.path()).find(kUnmistakablePhrase), std::string::npos) << entry.path();
    }
  }
}

}  // namespace
}  // namespace lexora::backup
