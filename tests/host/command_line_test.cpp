#include "host/cli.h"
#include "host/platform_paths.h"
#include "store/database.h"
#include "store/record_store.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

namespace lexora::host {
namespace {

EnvironmentLookup fakeEnvironment(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const std::string& name) -> std::optional<std::string> {
    const auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

class CommandLineTest : public ::testing::Test {
 protected:
  Outcome run(std::vector<std::string> arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = runCommandLine(arguments, out, err,
                                    fakeEnvironment({{"LEXORA_DATA_DIR", dataDir().string()}}));
    return {code, out.str(), err.str()};
  }

  std::filesystem::path dataDir() const { return folder.path() / "donnees"; }

  testing::TempDir folder;
};

TEST_F(CommandLineTest, PrintsTheVersion) {
  const Outcome result = run({"--version"});
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.out, "TALMOR Lexora Pro 2.1.0\n");
}

TEST_F(CommandLineTest, LoadsExamplesOnceThenFindsTheChainIntact) {
  EXPECT_EQ(run({"charger-exemples"}).out, "15\n");
  EXPECT_EQ(run({"charger-exemples"}).out, "0\n");
  const Outcome verification = run({"verifier-journal"});
  EXPECT_EQ(verification.code, 0);
  EXPECT_EQ(verification.out, "Chaîne SHA-256 intacte (2 entrées).\n");
}

TEST_F(CommandLineTest, EditedJournalRowIsReportedWithItsIndex) {
  run({"charger-exemples"});
  run({"charger-exemples"});
  run({"charger-exemples"});
  {
    auto database = store::Database::open(dataDir() / store::RecordStore::fileName()).value();
    // The second entry in chain order: its details read "nb=0".
    database->execute(
        "UPDATE journal SET donnees = replace(donnees, '\"nb=0\"', '\"nb=1\"') WHERE cle = "
        "(SELECT cle FROM journal ORDER BY json_extract(donnees, '$.horodatage'), cle LIMIT 1 OFFSET 1)");
  }
  const Outcome verification = run({"verifier-journal"});
  EXPECT_EQ(verification.code, 1);
  EXPECT_EQ(verification.out, "Anomalie détectée à l'index 1.\n");
}

TEST_F(CommandLineTest, DataFolderArgumentWinsOverTheEnvironment) {
  const auto chosen = folder.path() / "choisi";
  EXPECT_EQ(run({"--donnees", chosen.string(), "charger-exemples"}).out, "15\n");
  EXPECT_TRUE(std::filesystem::exists(chosen / store::RecordStore::fileName()));
  EXPECT_FALSE(std::filesystem::exists(dataDir()));
  const auto permissions = std::filesystem::status(chosen / store::RecordStore::fileName()).permissions();
  EXPECT_EQ(permissions & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(CommandLineTest, RefusesUnknownCommandsAndIncompleteOptions) {
  const Outcome unknown = run({"effacer-tout"});
  EXPECT_EQ(unknown.code, 2);
  EXPECT_NE(unknown.err.find("Commande inconnue : effacer-tout"), std::string::npos);
  const Outcome incomplete = run({"--donnees"});
  EXPECT_EQ(incomplete.code, 2);
  EXPECT_EQ(incomplete.err, "L'option --donnees attend un dossier.\n");
  EXPECT_FALSE(std::filesystem::exists(dataDir()));
}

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
    EXPECT_EQ(dataDirectory(c.argument, fakeEnvironment(c.environment)), c.expected);
  }
}

TEST(Executable, AnswersFromARealProcess) {
  const std::unique_ptr<FILE, int (*)(FILE*)> process(popen(LEXORA_BINARY " --version", "r"), pclose);
  ASSERT_NE(process, nullptr);
  char line[128] = {};
  ASSERT_NE(fgets(line, sizeof line, process.get()), nullptr);
  EXPECT_STREQ(line, "TALMOR Lexora Pro 2.1.0\n");
}

}  // namespace
}  // namespace lexora::host
