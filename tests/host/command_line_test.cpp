/*
 * Tests the command-line host two ways: in process, through runCommandLine with string streams, a
 * fake environment and a line reader over typed text, and as the built executable, started through
 * a shell with redirected files, a pseudo-terminal or popen. CommandLineTest gives each test a
 * temporary folder whose "donnees" subfolder is the data directory. Tests fill it through the
 * record store or charger-exemples, run a command, then check the exit code, the exact French
 * message and what the store and its journal hold afterwards. BackupCommandLineTest adds a
 * passphrase file and a destination folder for the backup commands. Many cases also check that a
 * refused or read-only command created or changed no file and never printed a PIN or phrase.
 */
#include "accounts/accounts.h"
#include "agenda/calendar_days.h"
#include "host/cli.h"
#include "platform/platform_paths.h"
#include "store/database.h"
#include "store/record_store.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace lexora::host {
namespace {

// The lambda moves the map into its capture, so the lookup stays valid after the caller's map is
// gone. A name missing from the map gives nullopt, but a name mapped to an empty string is
// returned as present; the DataDirectory test expects dataDirectory itself to pass over that empty
// value.
platform::EnvironmentLookup fakeEnvironment(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const std::string& name) -> std::optional<std::string> {
    const auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

// One run's exit code with its whole standard output and standard error, as both the in-process
// and the real-process runners return it.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// Reads the whole file as raw bytes, so PDF, CSV and store files compare byte for byte; when the
// file cannot be opened, nothing is copied and the result is empty.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// Runs the real executable with `input` on its standard input.
Outcome runExecutable(const std::string& arguments, const std::string& input,
                      const std::filesystem::path& scratch) {
  // The shell reads standard input from this file, so an empty `input` gives the program an
  // immediate end of input.
  std::ofstream(scratch / "entree", std::ios::binary) << input;
  // The binary and the three redirection paths are single-quoted, but `arguments` is pasted as is,
  // so callers quote any path they pass, as every test here does.
  const std::string command = std::string("'") + LEXORA_BINARY + "' " + arguments + " < '" +
                              (scratch / "entree").string() + "' > '" + (scratch / "sortie").string() +
                              "' 2> '" + (scratch / "erreurs").string() + "'";
  // std::system returns a wait status, not the program's own code, hence the WIFEXITED check
  // below.
  const int status = std::system(command.c_str());
  // A shell that did not exit normally yields -1, which no test expects. Every call reuses the
  // same three files in `scratch`, so runs must follow one another.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(scratch / "sortie"),
          readFile(scratch / "erreurs")};
}

// Fixture giving each test its own temporary folder; the data folder inside it is not created up
// front, so a test can prove that a command made nothing.
class CommandLineTest : public ::testing::Test {
 protected:
  // The environment carries only LEXORA_DATA_DIR, with no HOME or XDG variable. Interactive
  // prompts read `typed` one line at a time, and running out of lines acts as an interrupted
  // entry.
  Outcome run(std::vector<std::string> arguments, const std::string& typed = "") {
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in(typed);
    const int code = runCommandLine(arguments, out, err,
                                    fakeEnvironment({{"LEXORA_DATA_DIR", dataDir().string()}}),
                                    lineReader(in));
    return {code, out.str(), err.str()};
  }

  Outcome runReal(const std::string& arguments, const std::string& input = "") {
    return runExecutable(arguments, input, folder.path());
  }

  // value() stops the test if the store cannot open. PinResetRefusals opens it on a data folder
  // that did not exist yet, so this also seeds a fresh store.
  std::unique_ptr<store::RecordStore> openStore() {
    return store::RecordStore::open(dataDir()).value();
  }

  std::filesystem::path dataDir() const { return folder.path() / "donnees"; }

  testing::TempDir folder;
};

TEST_F(CommandLineTest, PrintsTheVersion) {
  const Outcome result = run({"--version"});
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.out, "TALMOR Lexora Pro " LEXORA_VERSION "\n");
}

// The second load adds 0 records because all 15 are already there, yet the chain then holds 2
// entries, one for each load.
TEST_F(CommandLineTest, LoadsExamplesOnceThenFindsTheChainIntact) {
  EXPECT_EQ(run({"charger-exemples"}).out, "15\n");
  EXPECT_EQ(run({"charger-exemples"}).out, "0\n");
  const Outcome verification = run({"verifier-journal"});
  EXPECT_EQ(verification.code, 0);
  EXPECT_EQ(verification.out, "Chaîne SHA-256 intacte (2 entrées).\n");
}

// Three loads leave three journal entries; the SQL picks the second in chain order (by timestamp,
// then key) and changes its "nb=0" detail.
TEST_F(CommandLineTest, EditedJournalRowIsReportedWithItsIndex) {
  run({"charger-exemples"});
  run({"charger-exemples"});
  run({"charger-exemples"});
  {
    // The raw database is written directly, so the row changes while its stored hash stays as it
    // was.
    auto database = store::Database::open(dataDir() / store::RecordStore::fileName()).value();
    // The second entry in chain order: its details read "nb=0".
    database->execute(
        "UPDATE journal SET donnees = replace(donnees, '\"nb=0\"', '\"nb=1\"') WHERE cle = "
        "(SELECT cle FROM journal ORDER BY json_extract(donnees, '$.horodatage'), cle LIMIT 1 OFFSET 1)");
  }
  const Outcome verification = run({"verifier-journal"});
  // A broken chain exits with 1 and gives a zero-based index: the edited entry, second in order,
  // is reported at index 1.
  EXPECT_EQ(verification.code, 1);
  EXPECT_EQ(verification.out, "Anomalie détectée à l'index 1.\n");
}

// LEXORA_DATA_DIR still points at dataDir(), so finding the store only in "choisi" shows the
// option wins.
TEST_F(CommandLineTest, DataFolderArgumentWinsOverTheEnvironment) {
  const auto chosen = folder.path() / "choisi";
  EXPECT_EQ(run({"--donnees", chosen.string(), "charger-exemples"}).out, "15\n");
  EXPECT_TRUE(std::filesystem::exists(chosen / store::RecordStore::fileName()));
  EXPECT_FALSE(std::filesystem::exists(dataDir()));
  const auto permissions = std::filesystem::status(chosen / store::RecordStore::fileName()).permissions();
  // The store file is created readable and writable by its owner only, mode 0600.
  EXPECT_EQ(permissions & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Usage errors exit with 2 and write only to standard error; neither refusal created the data
// folder.
TEST_F(CommandLineTest, RefusesUnknownCommandsAndIncompleteOptions) {
  const Outcome unknown = run({"effacer-tout"});
  EXPECT_EQ(unknown.code, 2);
  EXPECT_NE(unknown.err.find("Commande inconnue : effacer-tout"), std::string::npos);
  const Outcome incomplete = run({"--donnees"});
  EXPECT_EQ(incomplete.code, 2);
  EXPECT_EQ(incomplete.err, "L'option --donnees attend un dossier.\n");
  EXPECT_FALSE(std::filesystem::exists(dataDir()));
}

// A folder that does not exist and an empty folder are both refused with 1 and the same message,
// and afterwards the first is still missing and the second still empty.
TEST_F(CommandLineTest, JournalCheckNeverCreatesAStore) {
  const auto mistyped = folder.path() / "donees";
  const auto empty = folder.path() / "vide";
  std::filesystem::create_directory(empty);
  for (const auto& dir : {mistyped, empty}) {
    const Outcome result = runReal("verifier-journal --donnees '" + dir.string() + "'");
    EXPECT_EQ(result.code, 1) << dir;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Aucune base Lexora dans ce dossier : " + dir.string() + "\n");
  }
  EXPECT_FALSE(std::filesystem::exists(mistyped));
  EXPECT_TRUE(std::filesystem::is_empty(empty));
}

// Two read-only setups: a read-only store file in a writable folder, then an owner-read file in a
// folder without write permission. The file's bytes before and after must match.
TEST_F(CommandLineTest, JournalCheckReadsAReadOnlyCopyWithoutTouchingIt) {
  ASSERT_EQ(run({"charger-exemples"}).out, "15\n");
  namespace fs = std::filesystem;
  const fs::path file = dataDir() / store::RecordStore::fileName();
  struct Case {
    const char* what;
    fs::perms folder;
    fs::perms store;
  };
  const Case cases[] = {
      {"read-only store file", fs::perms::owner_all, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read},
      {"read-only folder", fs::perms::owner_read | fs::perms::owner_exec, fs::perms::owner_read},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::permissions(file, c.store);
    fs::permissions(dataDir(), c.folder);
    const std::string before = readFile(file);
    const Outcome result = runReal("verifier-journal --donnees '" + dataDir().string() + "'");
    EXPECT_EQ(result.code, 0) << result.err;
    // One load ran, so the chain has 1 entry.
    EXPECT_EQ(result.out, "Chaîne SHA-256 intacte (1 entrées).\n");
    EXPECT_TRUE(readFile(file) == before) << "the store file was written";
    // Restoring write access lets the next case start from a writable store and lets the temporary
    // folder be deleted.
    fs::permissions(dataDir(), fs::perms::owner_all);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  }
}

// An account row as the store holds it; the hashes do not matter to refusals.
store::RecordStore::SystemRow accountRow(const std::string& id, const std::string& identifiant,
                                         const std::string& role) {
  // The row's key is its id. The salt and PIN hash fields are hex strings of fixed length, 32 and
  // 64 characters, made of one repeated letter.
  return {"comptes", id,
          {{"id", id}, {"identifiant", identifiant}, {"role", role}, {"sel_hex", std::string(32, 'a')},
           {"pin_hash_hex", std::string(64, 'b')}, {"actif", true}}};
}

// Each refusal must exit with 1 and change no account and no journal entry. The cases cover input
// that ends at once, an unknown identifier, a blank identifier, a non-owner account, a PIN of the
// wrong length, a PIN with a letter, two different PINs and input that ends before the
// confirmation.
TEST_F(CommandLineTest, PinResetRefusals) {
  struct Case {
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {"", "Saisie interrompue : le code PIN n'a pas été modifié."},
      {"inconnu\n123456\n123456\n", "Identifiant introuvable sur cet appareil."},
      {"  \n", "L'identifiant Propriétaire est obligatoire."},
      {"aminata\n123456\n123456\n", "Ce compte n'est pas celui du Propriétaire"},
      {"Maître\n12345\n12345\n", "Le code PIN doit comporter exactement 6 chiffres."},
      {"Maître\n12a456\n12a456\n", "Le code PIN doit comporter exactement 6 chiffres."},
      {"Maître\n123456\n123465\n", "Les deux codes PIN saisis sont différents : le code PIN n'a pas été modifié."},
      {"Maître\n123456\n", "Saisie interrompue : le code PIN n'a pas été modifié."},
  };
  // With no store yet, the command refuses before reading any identifier and does not create the
  // data folder.
  const Outcome noStore = run({"reinitialiser-pin"}, cases[1].typed);
  EXPECT_EQ(noStore.code, 1);
  EXPECT_EQ(noStore.err, "Aucune base Lexora dans ce dossier : " + dataDir().string() + "\n");
  EXPECT_FALSE(std::filesystem::exists(dataDir()));

  // An owner "Maître" and a reader "aminata", so the non-owner case finds a real account that is
  // refused for its role.
  const auto rows = {accountRow("id-proprietaire", "Maître", "proprietaire"),
                     accountRow("id-aminata", "aminata", "lecteur")};
  ASSERT_TRUE(openStore()->writeSystemRows(rows).ok());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const Outcome result = run({"reinitialiser-pin"}, c.typed);
    EXPECT_EQ(result.code, 1);
    // Only the start of the message is compared, so text after it does not fail the case.
    EXPECT_TRUE(result.err.starts_with(c.message)) << result.err;
  }
  auto records = openStore();
  // Every seeded row is unchanged and the journal is still empty: no refusal wrote anything.
  for (const auto& row : rows) EXPECT_EQ(records->readOne("comptes", row.key).value(), row.donnees);
  EXPECT_TRUE(records->readJournal().value().empty());
}

TEST_F(CommandLineTest, PinResetFromTheTerminalUnlocksWithTheNewPin) {
  // The owner starts with PIN 111111; creating it writes the first journal entry.
  const auto owner =
      accounts::createOwnerAccount(*openStore(), "Maître", "111111", {{"nomOrganisme", "Cabinet"}});
  ASSERT_TRUE(owner.ok()) << owner.error();

  // The identifier is typed with spaces around it and a lower-case "m", and still finds "Maître".
  const Outcome result =
      runReal("reinitialiser-pin --donnees '" + dataDir().string() + "'", "  maître \n012345\n012345\n");
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_NE(result.out.find("Nouveau code PIN enregistré pour « Maître »."), std::string::npos) << result.out;
  // The new PIN must not appear in what the program prints.
  EXPECT_EQ(result.out.find("012345"), std::string::npos);

  auto records = openStore();
  const auto unlocked = accounts::checkPinUnlock(*records, "Maître", "012345");
  ASSERT_TRUE(unlocked.ok()) << unlocked.error();
  // Resetting draws a new salt, and the stored record has no password hash field.
  EXPECT_NE((*unlocked)["sel_hex"], (*owner)["sel_hex"]);
  EXPECT_FALSE(unlocked->contains("mot_de_passe_hash_hex"));
  const auto journal = records->readJournal().value();
  // Entry 0 is the account creation and entry 1 the reset, which targets the owner's id and names
  // the owner role as its user.
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[1]["action"], "REINITIALISATION_PIN");
  EXPECT_EQ(journal[1]["cible"], (*owner)["id"]);
  EXPECT_EQ(journal[1]["utilisateur"], "proprietaire");
  EXPECT_EQ(journal[1].dump().find("012345"), std::string::npos);
  // The added entry keeps the SHA-256 chain intact over both entries.
  EXPECT_EQ(run({"verifier-journal"}).out, "Chaîne SHA-256 intacte (2 entrées).\n");
}

// What the terminal shows until `expected` appears, or a few seconds pass.
std::string readTerminalUntil(int terminal, std::string_view expected) {
  std::string shown;
  while (shown.find(expected) == std::string::npos) {
    pollfd ready{terminal, POLLIN, 0};
    if (::poll(&ready, 1, 5000) <= 0) break;
    char chunk[512];
    const ssize_t size = ::read(terminal, chunk, sizeof chunk);
    if (size <= 0) break;
    shown.append(chunk, static_cast<std::size_t>(size));
  }
  return shown;
}

// Starts the real program on a pseudo-terminal, so that the terminal modes it sets can be read
// back from the test's side.
TEST_F(CommandLineTest, CtrlCWhileThePinIsHiddenGivesTheTerminalItsEchoBack) {
  ASSERT_TRUE(accounts::createOwnerAccount(*openStore(), "Maître", "111111", {{"nomOrganisme", "Cabinet"}}).ok());
  int terminal = -1;
  int device = -1;
  // `terminal` is the master end kept by the test; `device` is the end handed to the child.
  ASSERT_EQ(::openpty(&terminal, &device, nullptr, nullptr, nullptr), 0);
  const std::string data = dataDir().string();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child starts a new session and takes `device` as its controlling terminal, then uses it
  // for all three standard streams; 127 is its exit code if exec fails.
  if (child == 0) {
    ::setsid();
    ::ioctl(device, TIOCSCTTY, 0);
    for (int stream : {0, 1, 2}) ::dup2(device, stream);
    ::execl(LEXORA_BINARY, LEXORA_BINARY, "--donnees", data.c_str(), "reinitialiser-pin", nullptr);
    ::_exit(127);
  }
  ::close(device);
  readTerminalUntil(terminal, "Identifiant du Propriétaire : ");
  // "Maître\n" is 8 bytes because "î" takes two bytes in UTF-8.
  ASSERT_EQ(::write(terminal, "Maître\n", 8), 8);
  readTerminalUntil(terminal, "Nouveau code PIN (6 chiffres) : ");
  // The prompt appears only once the terminal hides and no longer signals,
  // so keys typed at once are safe.
  termios during{};
  // While the PIN prompt is shown, echo and terminal signals are both off, so Ctrl-C arrives as
  // byte 0x03 and does not send SIGINT.
  ASSERT_EQ(::tcgetattr(terminal, &during), 0);
  EXPECT_FALSE(during.c_lflag & ECHO);
  EXPECT_FALSE(during.c_lflag & ISIG);
  // Two digits, then 0x03 (Ctrl-C) sent as an ordinary byte.
  ASSERT_EQ(::write(terminal, "12\x03", 3), 3);
  const std::string shown = readTerminalUntil(terminal, "modifié.");

  // The modes are read after the closing message and before waiting for the child, so they show
  // what the program restored itself.
  termios after{};
  ASSERT_EQ(::tcgetattr(terminal, &after), 0);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(terminal);
  // The interrupted reset exits with 1, starts its message on a new line, never showed the digits
  // typed, turned echo and signals back on and left the old PIN working.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(shown.find("\nSaisie interrompue : le code PIN n'a pas été modifié."), std::string::npos) << shown;
  EXPECT_EQ(shown.find("12"), std::string::npos) << shown;
  EXPECT_TRUE(after.c_lflag & ECHO);
  EXPECT_TRUE(after.c_lflag & ISIG);
  EXPECT_TRUE(accounts::checkPinUnlock(*openStore(), "Maître", "111111").ok());
}

// Data folder precedence: the --donnees argument, then LEXORA_DATA_DIR, then XDG_DATA_HOME with
// "TALMOR/com.talmor.lexora" added, then HOME with ".local/share/TALMOR/com.talmor.lexora". The
// last case shows an empty LEXORA_DATA_DIR counts as unset.
TEST(DataDirectory, FollowsArgumentThenEnvironmentThenXdg) {
  struct Case {
    std::optional<std::string> argument;
    std::map<std::string, std::string> environment;
    std::string expected;
  };
  const Case cases[] = {
      {"/a", {{"LEXORA_DATA_DIR", "/b"}, {"XDG_DATA_HOME", "/c"}}, "/a"},
      {std::nullopt, {{"LEXORA_DATA_DIR", "/b"}, {"XDG_DATA_HOME", "/c"}}, "/b"},
      {std::nullopt, {{"XDG_DATA_HOME", "/c"}, {"HOME", "/h"}}, "/c/TALMOR/com.talmor.lexora"},
      {std::nullopt, {{"LEXORA_DATA_DIR", ""}, {"HOME", "/h"}}, "/h/.local/share/TALMOR/com.talmor.lexora"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::dataDirectory(c.argument, fakeEnvironment(c.environment)), c.expected);
  }
}

TEST(Executable, AnswersFromARealProcess) {
  // unique_ptr with pclose as its deleter closes the pipe and waits for the process even when an
  // assertion fails.
  const std::unique_ptr<FILE, int (*)(FILE*)> process(popen(LEXORA_BINARY " --version", "r"), pclose);
  ASSERT_NE(process, nullptr);
  char line[128] = {};
  ASSERT_NE(fgets(line, sizeof line, process.get()), nullptr);
  EXPECT_STREQ(line, "TALMOR Lexora Pro " LEXORA_VERSION "\n");
}

TEST(Version, IsTypedOnlyInTheBuild) {
  // The interface shows the version the host reports; its package manifest
  // must not carry a second one that could drift.
  const auto manifest =
      nlohmann::json::parse(readFile(std::filesystem::path(LEXORA_VECTORS_DIR) / ".." / ".." / "ui" / "package.json"));
  EXPECT_FALSE(manifest.contains("version"));
}

}  // namespace
}  // namespace lexora::host

namespace lexora::host {
namespace {

TEST_F(CommandLineTest, ListsTheFollowedDeadlinesOfTheComingDays) {
  // Dates are taken from the local day now, so the expected lines hold whatever day the test runs
  // on.
  const agenda::Day today = agenda::localDay(std::chrono::system_clock::now());
  {
    auto records = openStore();
    const auto save = [&](const std::string& id, agenda::Day hearing, const std::string& status) {
      // The code holds a tab, which the output shows as a space since tab separates the output
      // fields. The deadline date lies far in the past and never appears in the output.
      const nlohmann::json record = {{"id", id}, {"code_audience", "AUD\t" + id}, {"date_audience", agenda::businessDay(hearing)},
                           {"date_echeance_delai", "01/01/2001"}, {"statut", status}};
      ASSERT_TRUE(records->save("audiences_avocat", record, "maitre").ok());
    };
    save("a1", today, "Plaidée");
    // The second hearing is 10 days away, past the window used when no --jours is given.
    save("a2", today + std::chrono::days{10}, "Inscrite au rôle");
  }
  // Fields: ISO day, "-", module, date field, id, code, status and a last column; "Plaidée" gives
  // "cloture" there and the other status gives "-".
  const std::string first = agenda::isoDay(today) + "\t-\tmodule2\tdate_audience\ta1\tAUD a1\tPlaidée\tcloture\n";
  const Outcome week = run({"echeances"});
  EXPECT_EQ(week.code, 0) << week.err;
  EXPECT_EQ(week.out, first);
  // --jours 10 includes the hearing exactly 10 days ahead, so the window's end is included.
  const Outcome longer = run({"echeances", "--jours", "10"});
  EXPECT_EQ(longer.out, first + agenda::isoDay(today + std::chrono::days{10}) +
                            "\t-\tmodule2\tdate_audience\ta2\tAUD a2\tInscrite au rôle\t-\n");
  // --jours can come before the command, and 0 keeps only today's hearing.
  EXPECT_EQ(run({"--jours", "0", "echeances"}).out, first);
}

TEST_F(CommandLineTest, DeadlineListingRefusesBadDaysAndMissingStores) {
  // Text, a negative value, 367 (one past 366), a value with a unit and an empty value all give
  // the same usage error.
  for (const auto& days : {"abc", "-1", "367", "7j", ""}) {
    SCOPED_TRACE(days);
    const Outcome refused = run({"echeances", "--jours", days});
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.err, "L'option --jours attend un nombre de jours entre 0 et 366.\n");
  }
  EXPECT_EQ(run({"echeances", "--jours"}).code, 2);
  // --jours with any other command is a usage error with 2, checked before any store is opened.
  const Outcome misplaced = run({"charger-exemples", "--jours", "3"});
  EXPECT_EQ(misplaced.code, 2);
  EXPECT_EQ(misplaced.err, "L'option --jours ne va qu'avec la commande echeances.\n");
  // With valid options but no store, the command exits with 1 and creates no data folder.
  const Outcome missing = run({"echeances"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err, "Aucune base Lexora dans ce dossier : " + dataDir().string() + "\n");
  EXPECT_FALSE(std::filesystem::exists(dataDir()));
}

// The backup commands as cron runs them: the real program, the phrase on its
// standard input or in the file LEXORA_PHRASE_FICHIER names.
class BackupCommandLineTest : public CommandLineTest {
 protected:
  // The passphrase given to every backup; each test checks that it appears in no output and in no
  // file of the data folder.
  static constexpr std::string_view kPhrase = "Kx7-parchemin-2718";

  // Each test starts with the 15 example records loaded, an existing destination folder and the
  // phrase, plus a newline, in its own file.
  void SetUp() override {
    ASSERT_EQ(run({"charger-exemples"}).code, 0);
    std::filesystem::create_directories(destination());
    std::ofstream(phraseFile(), std::ios::binary) << kPhrase << "\n";
  }

  // Runs verifier-sauvegarde in process; the phrase comes from the file named by
  // LEXORA_PHRASE_FICHIER, not from typed input.
  Outcome checkWithPhraseFile(const std::filesystem::path& file) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = runCommandLine({"verifier-sauvegarde", file.string()}, out, err,
                                    fakeEnvironment({{"LEXORA_DATA_DIR", dataDir().string()},
                                                     {"LEXORA_PHRASE_FICHIER", phraseFile().string()}}));
    return {code, out.str(), err.str()};
  }

  std::filesystem::path destination() const { return folder.path() / "cle"; }
  std::filesystem::path phraseFile() const { return folder.path() / "phrase"; }
  // A --donnees prefix ending in a space, ready to put in front of a real-process command.
  std::string data() const { return "--donnees '" + dataDir().string() + "' "; }
};

TEST_F(BackupCommandLineTest, BacksUpThenChecksTheFileAndNeverShowsThePhrase) {
  // --garder takes three comma-separated counts here; the phrase arrives on standard input.
  const Outcome written = runReal(data() + "sauvegarder --vers '" + destination().string() + "' --garder 7,4,12",
                                  std::string(kPhrase) + "\n");
  ASSERT_EQ(written.code, 0) << written.err;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(destination())) files.push_back(entry.path());
  // One backup writes exactly one file into the destination, and its output reports the path and
  // the 15 records.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(written.out.find("Sauvegarde écrite et vérifiée : " + files[0].string() + " (15 fiche(s) : "),
            std::string::npos)
      << written.out;

  // The same file is checked twice, once through the phrase file and once through standard input
  // in a real process.
  const Outcome checked = checkWithPhraseFile(files[0]);
  EXPECT_EQ(checked.code, 0) << checked.err;
  EXPECT_EQ(checked.out.rfind("Sauvegarde valide : 15 fiche(s) : ", 0), 0u) << checked.out;
  const Outcome fromInput = runReal("verifier-sauvegarde '" + files[0].string() + "'", std::string(kPhrase) + "\n");
  EXPECT_EQ(fromInput.code, 0) << fromInput.err;

  for (const auto& shown : {written.out, written.err, checked.out, checked.err, fromInput.out, fromInput.err}) {
    EXPECT_EQ(shown.find(kPhrase), std::string::npos) << shown;
  }
  // The phrase must not be written into any regular file under the data folder either.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir())) {
    if (entry.is_regular_file()) {
      EXPECT_EQ(readFile(entry.path()).find(kPhrase), std::string::npos) << entry.path();
    }
  }
  auto records = openStore();
  const auto journal = records->readJournal().value();
  ASSERT_FALSE(journal.empty());
  // The last journal entry records the backup and names the file written.
  EXPECT_EQ(journal.back()["action"], "SAUVEGARDE_AUTOMATIQUE");
  EXPECT_EQ(journal.back()["cible"], files[0].filename().string());
}

TEST_F(BackupCommandLineTest, ExitCodesOfTheBackupCommands) {
  const std::string phrase = std::string(kPhrase) + "\n";
  const std::string to = "sauvegarder --vers '" + destination().string() + "'";
  // This run's single backup file is the one the failing cases check.
  ASSERT_EQ(runReal(data() + to, phrase).code, 0);
  const auto file = std::filesystem::directory_iterator(destination())->path();
  const std::string whole = readFile(file);
  // Dropping the last 40 bytes gives a truncated copy of a valid backup.
  std::ofstream(folder.path() / "tronquee.json", std::ios::binary) << whole.substr(0, whole.size() - 40);

  struct Case {
    std::string arguments;
    std::string input;
    int code;
  };
  // Usage errors exit with 2: sauvegarder without --vers, --garder with only two counts, --vers
  // given to verifier-journal and verifier-sauvegarde without a file. Run-time failures exit with
  // 1: a missing destination, empty input, a short phrase, a folder without a store, a wrong
  // phrase, a truncated file and a missing file.
  const std::vector<Case> cases = {
      {data() + "sauvegarder", phrase, 2},
      {data() + to + " --garder 7,4", phrase, 2},
      {data() + "verifier-journal --vers '" + destination().string() + "'", "", 2},
      {data() + "verifier-sauvegarde", phrase, 2},
      {data() + "sauvegarder --vers '" + (folder.path() / "cle-retiree").string() + "'", phrase, 1},
      {data() + to, "", 1},
      {data() + to, "court\n", 1},
      {"--donnees '" + (folder.path() / "vide").string() + "' " + to, phrase, 1},
      {"verifier-sauvegarde '" + file.string() + "'", "autre-phrase\n", 1},
      {"verifier-sauvegarde '" + (folder.path() / "tronquee.json").string() + "'", phrase, 1},
      {"verifier-sauvegarde '" + (folder.path() / "absente.json").string() + "'", phrase, 1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.arguments);
    const Outcome outcome = runReal(test.arguments, test.input);
    EXPECT_EQ(outcome.code, test.code) << outcome.err;
    if (test.code != 0) {
      EXPECT_FALSE(outcome.err.empty());
    }
  }
  // The failures did not create the missing destination or the empty data folder.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "cle-retiree"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "vide"));
}

}  // namespace
}  // namespace lexora::host
