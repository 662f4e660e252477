/*
 * Tests the pieces behind saving a document to the local disk. These are turning a requested name
 * into a safe file name, decoding standard base64 with spaces and line breaks allowed, writing the
 * file under an application folder inside the Documents directory, choosing that directory from a
 * setting or the environment, and starting a detached program. saveLocalFile takes a request of
 * folder name, file name, base64 content and an open flag, plus the Documents path and a launcher.
 * RecordingLauncher records the argument lists it was asked to start and can be made to fail, so
 * opening is checked without running a viewer. Every test works in a fresh TempDir.
 */
#include "platform/file_saving.h"
#include "support/recording_launcher.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace lexora::platform {
namespace {

using testing::RecordingLauncher;

// Binary mode keeps the bytes exactly as written, so the content can be compared with the decoded
// bytes.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

TEST(SanitizeFileName, KeepsOnlySafeCharacters) {
  struct Case {
    const char* name;
    const char* expected;
  };
  // Each character outside the kept set becomes a single underscore, even multi-byte ones: "été"
  // becomes "_t_" and "Ω😀" becomes two underscores. Leading and trailing spaces and dots are
  // trimmed, and a name left empty takes the fallback passed as the second argument.
  const Case cases[] = {
      {"../Rapport: été.pdf", "_Rapport_ _t_.pdf"},
      {"...", "document-talmor.pdf"},
      {"", "document-talmor.pdf"},
      {" . . ", "document-talmor.pdf"},
      {"  Synthese-lex-portrait.pdf  ", "Synthese-lex-portrait.pdf"},
      {"a/b\\c.csv", "a_b_c.csv"},
      {"Reçu n°1.pdf", "Re_u n_1.pdf"},
      {"Ω😀.txt", "__.txt"},
      {".cache.", "cache"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitizeFileName(c.name, "document-talmor.pdf"), c.expected) << c.name;
}

TEST(DecodeBase64, FollowsTheStandardAlphabet) {
  struct Case {
    const char* text;
    std::optional<std::string> expected;
  };
  // Spaces and CR LF are skipped, missing padding is accepted, and text after the padding is
  // ignored ("QQ==!!!" gives "A"). Any other character outside the alphabet, such as "!" or the
  // url-safe "-", fails with a fixed message.
  const Case cases[] = {
      {"QUJD", "ABC"},
      {"QUI=", "AB"},
      {"QQ==", "A"},
      {"QUJD\r\nREVG\r\n", "ABCDEF"},
      {" Q U J D ", "ABC"},
      {"QUJ", "AB"},
      {"QQ", "A"},
      {"QQ==!!!", "A"},
      {"", ""},
      {"QUJD!", std::nullopt},
      {"QU-D", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto decoded = decodeBase64(c.text);
    if (!c.expected) {
      ASSERT_FALSE(decoded.ok()) << c.text;
      EXPECT_EQ(decoded.error(), "Caractère base64 invalide");
      continue;
    }
    ASSERT_TRUE(decoded.ok()) << c.text;
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *c.expected) << c.text;
  }
}

TEST(SaveLocalFile, WritesReplacesAndOpensOnRequest) {
  testing::TempDir documents;
  RecordingLauncher recorder;
  // The open flag is false, so no program may be started.
  const auto first = saveLocalFile({"TALMOR Lexora Pro", "rapport.pdf", "QUJD", false},
                                   documents.path(), recorder.launcher());
  ASSERT_TRUE(first.ok()) << first.error();
  // The file goes to documents/<folder>/<name>, and the full path is returned.
  EXPECT_EQ(*first, (documents.path() / "TALMOR Lexora Pro" / "rapport.pdf").string());
  EXPECT_TRUE(recorder.started.empty());

  // A second save to the same name replaces the content rather than picking a new name, and with
  // the flag set it starts xdg-open on the returned path.
  const auto second = saveLocalFile({"TALMOR Lexora Pro", "rapport.pdf", "QQ==", true},
                                    documents.path(), recorder.launcher());
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*second, *first);
  EXPECT_EQ(readFile(*second), "A");
  ASSERT_EQ(recorder.started.size(), 1u);
  EXPECT_EQ(recorder.started[0], (std::vector<std::string>{"xdg-open", *second}));
}

TEST(SaveLocalFile, FallsBackOnEmptyNamesAndIgnoresAViewerThatCannotStart) {
  testing::TempDir documents;
  RecordingLauncher recorder;
  // A launcher failure is not a save failure: the file is written and its path is still returned.
  recorder.fails = true;
  const auto saved = saveLocalFile({"", " .. ", "QUJD", true}, documents.path(), recorder.launcher());
  ASSERT_TRUE(saved.ok());
  // An empty folder name and a file name made only of spaces and dots both fall back to fixed
  // default names.
  EXPECT_EQ(*saved, (documents.path() / "TALMOR" / "document-talmor.pdf").string());
}

TEST(SaveLocalFile, BadBase64WritesNothing) {
  testing::TempDir documents;
  RecordingLauncher recorder;
  const auto saved = saveLocalFile({"TALMOR", "x.pdf", "QUJD!", false}, documents.path(), recorder.launcher());
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "Caractère base64 invalide");
  // Decoding happens before the folder is created, so bad input leaves no folder behind.
  EXPECT_FALSE(std::filesystem::exists(documents.path() / "TALMOR"));
}

TEST(SaveLocalFile, ReportsAFolderThatCannotBeCreated) {
  testing::TempDir documents;
  // A regular file sitting where the folder should be makes creating the folder fail.
  std::ofstream(documents.path() / "TALMOR") << "un fichier, pas un dossier";
  RecordingLauncher recorder;
  const auto saved = saveLocalFile({"TALMOR", "x.pdf", "QUJD", false}, documents.path(), recorder.launcher());
  ASSERT_FALSE(saved.ok());
  EXPECT_TRUE(saved.error().starts_with("Création dossier impossible : ")) << saved.error();
}

// The names in a folder, to show that no temporary file is left behind.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Sorted, so the comparison does not depend on directory iteration order.
  std::sort(names.begin(), names.end());
  return names;
}

// A file outside the Documents folder that a link could lead a save to.
struct Surroundings {
  std::filesystem::path documents, app, outside, victim;
};

TEST(SaveLocalFile, ReplacesOnlyARegularFileAndNeverFollowsALink) {
  struct Case {
    const char* what;
    std::function<void(const Surroundings&)> prepare;
    // Empty when the save must succeed.
    std::string refusal;
  };
  // Only an absent name or a regular file may be written. A symbolic link, a directory or a FIFO
  // at the target name is each refused with its own message, and in every case the victim file
  // stays "intact".
  const Case cases[] = {
      {"absent", [](const Surroundings&) {}, ""},
      {"regular file", [](const Surroundings& s) { std::ofstream(s.app / "rapport.pdf") << "ancien"; }, ""},
      {"link to a file outside",
       [](const Surroundings& s) { std::filesystem::create_symlink(s.victim, s.app / "rapport.pdf"); },
       "Écriture fichier impossible : « rapport.pdf » est un lien symbolique"},
      {"folder of that name",
       [](const Surroundings& s) { std::filesystem::create_directory(s.app / "rapport.pdf"); },
       "Écriture fichier impossible : « rapport.pdf » est un dossier"},
      {"named pipe",
       [](const Surroundings& s) { ASSERT_EQ(::mkfifo((s.app / "rapport.pdf").c_str(), 0600), 0); },
       "Écriture fichier impossible : « rapport.pdf » n'est pas un fichier ordinaire"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir root;
    const Surroundings s{root.path() / "Documents", root.path() / "Documents" / "TALMOR",
                         root.path() / "ailleurs", root.path() / "ailleurs" / "victime.txt"};
    std::filesystem::create_directories(s.app);
    std::filesystem::create_directories(s.outside);
    std::ofstream(s.victim) << "intact";
    c.prepare(s);
    // A reader already waiting, so that a save that opened the pipe would
    // write into it and return rather than block.
    const int reader = ::open((s.app / "rapport.pdf").c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    RecordingLauncher recorder;
    const auto saved = saveLocalFile({"TALMOR", "rapport.pdf", "QUJD", false}, s.documents,
                                     recorder.launcher());
    if (reader >= 0) ::close(reader);
    if (c.refusal.empty()) {
      ASSERT_TRUE(saved.ok()) << saved.error();
      EXPECT_EQ(readFile(s.app / "rapport.pdf"), "ABC");
      // symlink_status checks that the name itself is a regular file, not a link to one.
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(s.app / "rapport.pdf")));
      const auto mode = std::filesystem::status(s.app / "rapport.pdf").permissions();
      // The written file must have mode 0600, read and write for the owner only.
      EXPECT_EQ(mode & std::filesystem::perms::all,
                std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    } else {
      ASSERT_FALSE(saved.ok());
      EXPECT_TRUE(saved.error().starts_with(c.refusal)) << saved.error();
    }
    EXPECT_EQ(readFile(s.victim), "intact");
    // Only the target name remains in the folder, so no temporary file is left behind, whether the
    // save succeeded or was refused.
    EXPECT_EQ(namesIn(s.app), std::vector<std::string>{"rapport.pdf"});
  }
}

TEST(SaveLocalFile, RefusesAnApplicationFolderThatIsALink) {
  testing::TempDir root;
  const auto documents = root.path() / "Documents";
  const auto outside = root.path() / "ailleurs";
  std::filesystem::create_directories(documents);
  std::filesystem::create_directories(outside);
  // The application folder itself is a link to a directory outside Documents, and the save must
  // refuse it rather than write through it.
  std::filesystem::create_directory_symlink(outside, documents / "TALMOR");
  RecordingLauncher recorder;
  const auto saved = saveLocalFile({"TALMOR", "rapport.pdf", "QUJD", false}, documents, recorder.launcher());
  ASSERT_FALSE(saved.ok());
  EXPECT_TRUE(saved.error().starts_with("Création dossier impossible : « TALMOR » est un lien symbolique"))
      << saved.error();
  // Nothing may appear in the directory the link points to.
  EXPECT_TRUE(namesIn(outside).empty());
}

TEST(DocumentsDirectory, PrefersTheSettingThenXdg) {
  testing::TempDir home;
  std::filesystem::create_directories(home.path() / ".config");
  std::ofstream(home.path() / ".config" / "user-dirs.dirs")
      << "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n";
  // Builds an environment lookup from a map that returns nullopt for any name not listed, so each
  // case sees only its own variables.
  const auto lookup = [&](std::map<std::string, std::string> values) -> EnvironmentLookup {
    return [values](const std::string& name) -> std::optional<std::string> {
      const auto found = values.find(name);
      return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
  };
  const std::string h = home.path().string();
  // The lookup order is the dedicated variable, then XDG_DOCUMENTS_DIR, then the entry in
  // HOME/.config/user-dirs.dirs with $HOME expanded, and finally HOME/Documents when that file is
  // absent.
  EXPECT_EQ(documentsDirectory(lookup({{"LEXORA_DOCUMENTS_DIR", "/d"}, {"HOME", h}})), "/d");
  EXPECT_EQ(documentsDirectory(lookup({{"XDG_DOCUMENTS_DIR", "/x"}, {"HOME", h}})), "/x");
  EXPECT_EQ(documentsDirectory(lookup({{"HOME", h}})), home.path() / "Mes documents");
  EXPECT_EQ(documentsDirectory(lookup({{"HOME", "/nulle-part"}})), "/nulle-part/Documents");
}

TEST(ProcessLauncher, StartsARealProgramAndReportsAMissingOne) {
  // Uses the real launcher: a program that cannot be found is reported as an error with text, not
  // as a success.
  EXPECT_TRUE(launchDetached({"true"}).ok());
  const auto missing = launchDetached({"programme-qui-n-existe-pas"});
  ASSERT_FALSE(missing.ok());
  EXPECT_FALSE(missing.error().empty());
}

}  // namespace
}  // namespace lexora::platform
