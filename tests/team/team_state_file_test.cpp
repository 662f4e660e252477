/*
 * Tests saving and loading wifi_state.json: owner-only permissions, whole-file replacement,
 * dropping expired and revoked sessions, keeping the larger revision, tolerating damaged or
 * oversized files, and bounding how many sessions are kept. session() builds sessions timed around
 * kNow, with only token, expiry and revocation varying. Each test works in its own TempDir.
 * writeFile plants raw text so that loading can be tested against files saveTeamState would never
 * write.
 */
#include "support/temp_dir.h"
#include "team/fixed_inputs.h"
#include "team/team_state_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace lexora::team {
namespace {

TeamSession session(std::string token, std::int64_t expiresAtMs, bool revoked = false) {
  return {.token = std::move(token),
          .accountId = "c1",
          .identifiant = "marie",
          .role = "operateur",
          .createdAtMs = kNow - 1000,
          .lastActivityMs = kNow - 1000,
          .expiresAtMs = expiresAtMs,
          .revoked = revoked};
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

TEST(TeamStateFile, IsOwnerOnlyAndReplacedWhole) {
  lexora::testing::TempDir dir;
  const auto folder = dir.path() / "donnees" / "wifi";
  TeamState state;
  state.sessions = {session("a", kNow + 1000)};
  state.revision = 7;
  ASSERT_TRUE(saveTeamState(folder, state, kNow).ok());
  state.revision = 8;
  ASSERT_TRUE(saveTeamState(folder, state, kNow).ok());

  // Two saves leave a single entry, the final file.
  EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"wifi_state.json"}) << "no temporary file left";
  struct stat info {};
  ASSERT_EQ(::stat((folder / "wifi_state.json").c_str(), &info), 0);
  // Only the owner may read or write the file.
  EXPECT_EQ(info.st_mode & 0777, 0600);

  TeamState loaded;
  loadTeamState(folder, loaded, kNow);
  // Revision 8 proves the second save replaced the first.
  EXPECT_EQ(loaded.revision, 8u);
  ASSERT_EQ(loaded.sessions.size(), 1u);
  EXPECT_EQ(loaded.sessions[0].token, "a");
  EXPECT_EQ(loaded.sessions[0].identifiant, "marie");
}

TEST(TeamStateFile, KeepsOnlyLiveSessionsAndTheLargerRevision) {
  lexora::testing::TempDir dir;
  TeamState saved;
  saved.sessions = {session("live", kNow + 1), session("expired", kNow), session("revoked", kNow + 1000, true)};
  saved.revision = 3;
  // Saving at kNow - 1 keeps the session expiring at kNow live at save time, so it is the load at
  // kNow that drops it. Expiry equal to now counts as expired.
  ASSERT_TRUE(saveTeamState(dir.path(), saved, kNow - 1).ok());
  TeamState state;
  state.revision = 10;
  // The in-memory revision 10 beats the file's 3: loading keeps the larger value.
  loadTeamState(dir.path(), state, kNow);
  ASSERT_EQ(state.sessions.size(), 1u);
  EXPECT_EQ(state.sessions[0].token, "live");
  EXPECT_EQ(state.revision, 10u);
}

TEST(TeamStateFile, ADamagedFileIsReadSafely) {
  const std::string longText(2000, 'x');
  struct Case {
    std::string text;
    std::size_t sessions;
    std::uint64_t revision;
  };
  const std::string live = R"({"token":"t","expire_le_ms":1900000000000})";
  // Text that cannot be read as an object leaves the state untouched, at one session and revision
  // 5. An object replaces the sessions with its well-formed entries only. A revision that is
  // negative, fractional or absent is ignored, while 9 beats 5. Non-string or missing tokens, a
  // 2000-character token and a string expiry are all dropped.
  const Case cases[] = {
      {"", 1, 5},
      {"{not json", 1, 5},
      {"[1,2,3]", 1, 5},
      {std::string(300, '[') + std::string(300, ']'), 1, 5},
      {R"({"sessions":"x","revision":-4})", 0, 5},
      {R"({"sessions":[1,"a",null,)" + live + R"(],"revision":9})", 1, 9},
      {R"({"sessions":[{"token":")" + longText + R"(","expire_le_ms":1900000000000}],"revision":1.5})", 0, 5},
      {R"({"sessions":[{"token":7,"expire_le_ms":1900000000000},{"expire_le_ms":1900000000000}]})", 0, 5},
      {R"({"sessions":[{"token":"t","expire_le_ms":"1900000000000"}]})", 0, 5},
  };
  for (const auto& c : cases) {
    lexora::testing::TempDir dir;
    writeFile(dir.path() / "wifi_state.json", c.text);
    TeamState state;
    state.sessions = {session("before", kNow + 1000)};
    state.revision = 5;
    loadTeamState(dir.path(), state, kNow);
    EXPECT_EQ(state.sessions.size(), c.sessions) << c.text.substr(0, 80);
    EXPECT_EQ(state.revision, c.revision) << c.text.substr(0, 80);
  }
}

TEST(TeamStateFile, AnOversizedFileIsIgnored) {
  lexora::testing::TempDir dir;
  const std::string padding(kMaxTeamStateFileBytes, ' ');
  // The padding alone reaches the cap, so the whole file is over it and is skipped unread:
  // revision stays 0 instead of 99.
  writeFile(dir.path() / "wifi_state.json", R"({"revision":99})" + padding);
  TeamState state;
  loadTeamState(dir.path(), state, kNow);
  EXPECT_EQ(state.revision, 0u);
}

TEST(TeamStateFile, WritesAndReadsBackABoundedNumberOfSessions) {
  lexora::testing::TempDir dir;
  TeamState state;
  // Many devices signing in and out: only the newest usable sessions are
  // written, and a file listing more (not ours) is read up to the bound.
  for (std::size_t i = 0; i < 3 * kSessionsKept; ++i) {
    // Every third session is revoked, so only two thirds of them can be saved.
    state.sessions.push_back(session("t" + std::to_string(i), kNow + 1000, i % 3 == 0));
  }
  ASSERT_TRUE(saveTeamState(dir.path(), state, kNow).ok());
  TeamState loaded;
  loadTeamState(dir.path(), loaded, kNow);
  ASSERT_EQ(loaded.sessions.size(), kSessionsKept);
  // The newest usable session is the last one, since (3k - 1) % 3 is 2 and so it is not revoked.
  EXPECT_EQ(loaded.sessions.back().token, "t" + std::to_string(3 * kSessionsKept - 1));
  EXPECT_LT(std::filesystem::file_size(dir.path() / "wifi_state.json"), kMaxTeamStateFileBytes / 20);

  std::string sessions;
  for (std::size_t i = 0; i < kSessionsKept + 5; ++i) {
    sessions += (i ? "," : "") + sessionJson(session("f" + std::to_string(i), kNow + 1000)).dump();
  }
  // The hand-written file lists five sessions more than the bound. Loading keeps the last
  // kSessionsKept, so the first one kept is f5.
  writeFile(dir.path() / "wifi_state.json", R"({"sessions":[)" + sessions + "]}");
  TeamState read;
  loadTeamState(dir.path(), read, kNow);
  ASSERT_EQ(read.sessions.size(), kSessionsKept);
  EXPECT_EQ(read.sessions.front().token, "f5");
}

TEST(TeamStateFile, AFolderThatCannotBeMadeIsAFailure) {
  lexora::testing::TempDir dir;
  writeFile(dir.path() / "fichier", "x");
  // A regular file sits where a folder must be created, so the save fails.
  EXPECT_FALSE(saveTeamState(dir.path() / "fichier" / "sous", TeamState{}, kNow).ok());
}

}  // namespace
}  // namespace lexora::team
