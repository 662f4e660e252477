/*
 * Exercises the holding area for uploaded files. A body posted to the deposit route is kept under
 * a random id for the session that sent it, handed once to a later command of that same session,
 * and gone from disk afterwards. The fixture tests go through the real app server, while the plain
 * tests drive FileDeposits directly with an injected clock. In every test prepareFolder is called
 * before keep or take; it empties the folder and limits it to its owner.
 */
#include "host/app_server_fixture.h"
#include "host/file_deposits.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace lexora::host {
namespace {

using namespace std::chrono_literals;
using lexora::testing::kToken;
using lexora::testing::RawConnection;

class FileDepositsTest : public lexora::testing::AppServerTest {
 protected:
  void SetUp() override {
    AppServerTest::SetUp();
    // A fatal failure in the base setup leaves no server to create the owner on, so setup stops
    // here.
    if (HasFatalFailure()) return;
    owner = createOwner();
  }

  // Where the server keeps deposits inside the temporary data folder; tests end by checking it is
  // empty.
  std::filesystem::path depositFolder() const { return folder.path() / "donnees" / "depots"; }

  std::string owner;
};

TEST_F(FileDepositsTest, ADepositServesOnceAndOnlyItsSession) {
  const auto reply = deposit("contenu brut", owner);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(json(reply)["resultat"]["octets"], 12);
  const std::string id = json(reply)["resultat"]["depot"];
  // The 12 bytes reported are those of the 12-character body "contenu brut"; the id itself is 32
  // characters.
  EXPECT_EQ(id.size(), 32u);

  storeAccount("assistant1", "assistant");
  const std::string other =
      resultOf("deverrouiller", {{"identifiant", "assistant1"}, {"pin", "654321"}}, "")["session"];
  resultOf("charger_exemples", Json::object(), owner);
  const Json restore = {{"phrase", "phrase du cabinet"}, {"depot", id}};
  // This role refusal leaves the deposit in place, since the owner's call below still finds it.
  expectRefusal(call("restaurer_sauvegarde", restore, other), 403, "Action refusée pour votre rôle.");
  // Another owner session cannot name it either; the owner's own can, once.
  const std::string second = resultOf("deverrouiller", {{"identifiant", "Maître"}, {"pin", "123456"}}, "")["session"];
  expectRefusal(call("restaurer_sauvegarde", restore, second), 400, kDepositNotFound);
  // The owner's own session finds the deposit, but its plain-text content is no backup, so the
  // restore fails. The deposit is still spent: the repeat call below no longer finds it.
  expectRefusal(call("restaurer_sauvegarde", restore, owner), 400,
                "Phrase secrète incorrecte ou fichier de sauvegarde invalide.");
  expectRefusal(call("restaurer_sauvegarde", restore, owner), 400, kDepositNotFound);
  // Taken and used: nothing is left on disk.
  EXPECT_TRUE(std::filesystem::is_empty(depositFolder()));
}

TEST_F(FileDepositsTest, HeadsWithoutSessionOrTooLargeAreRefusedBeforeTheBody) {
  const std::string port = std::to_string(server->port());
  // Builds a request head followed by only two bytes of the announced body. The server must answer
  // from the head alone because the rest never arrives. An empty session leaves the session header
  // out.
  const auto head = [&](const std::string& session, std::uint64_t length) {
    return "POST /api/hote/deposer_fichier HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nX-Lexora-Jeton: " + kToken +
           "\r\n" + (session.empty() ? "" : "X-Lexora-Session: " + session + "\r\n") +
           "Content-Type: application/octet-stream\r\nContent-Length: " + std::to_string(length) + "\r\n\r\nab";
  };
  struct Case {
    std::string request;
    int status;
    std::string_view message;
  };
  // A well-formed but unknown session is refused like a missing one, and one byte over
  // kMaxDepositBytes is refused with 413, each before any body is read.
  const Case cases[] = {
      {head("", 1024), 401, kLockedSession},
      {head(std::string(32, 'f'), 1024), 401, kLockedSession},
      {head(owner, kMaxDepositBytes + 1), 413, "Fichier trop volumineux : 1024 Mio au plus."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    RawConnection connection(server->port());
    connection.send(c.request);
    ASSERT_TRUE(connection.repliesWithin(5s)) << "answered on the head, the body never sent";
    expectRefusal(lexora::testing::parseReply(connection.receiveAll()), c.status, c.message);
  }
  EXPECT_TRUE(std::filesystem::is_empty(depositFolder()));
}

TEST(FileDeposits, TheFolderIsEmptiedAndOwnerOnly) {
  lexora::testing::TempDir folder;
  const auto where = folder.path() / "depots";
  std::filesystem::create_directories(where);
  // A file left from an earlier run, which prepareFolder must remove.
  std::ofstream(where / "reste-d-avant") << "x";
  FileDeposits deposits(where);
  ASSERT_TRUE(deposits.prepareFolder().ok());
  EXPECT_TRUE(std::filesystem::is_empty(where));
  struct stat status {};
  ASSERT_EQ(::stat(where.c_str(), &status), 0);
  // Only the owner's read, write and search bits may remain.
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(FileDeposits, OldDepositsGiveWayAndExpire) {
  lexora::testing::TempDir folder;
  core::TimePoint now = core::TimePoint{} + 1000h;
  // The clock is injected so expiry is tested by moving now by hand.
  FileDeposits deposits(folder.path(), [&] { return now; });
  ASSERT_TRUE(deposits.prepareFolder().ok());
  const auto file = [&] {
    return std::make_shared<const http::BodyFile>(http::BodyFile::create(folder.path()).value());
  };
  std::vector<std::string> ids;
  // Keeps kMaxHeld + 1 deposits for session "s"; the one past the limit pushes out the oldest.
  for (std::size_t i = 0; i <= FileDeposits::kMaxHeld; ++i) ids.push_back(deposits.keep(file(), "s"));
  EXPECT_FALSE(deposits.take(ids.front(), "s").ok()) << "the oldest gave way to the fifth";
  EXPECT_TRUE(deposits.take(ids[1], "s").ok());
  EXPECT_FALSE(deposits.take(ids[1], "s").ok()) << "taken once";
  // An empty session name does not match the session the deposit was kept for.
  EXPECT_FALSE(deposits.take(ids[2], "").ok());

  // One second short of kLifetime, ids[2] is still taken. One more second and ids[3], kept at the
  // same instant, has expired.
  now += FileDeposits::kLifetime - 1s;
  EXPECT_TRUE(deposits.take(ids[2], "s").ok());
  now += 1s;
  EXPECT_FALSE(deposits.take(ids[3], "s").ok()) << "expired";
}

}  // namespace
}  // namespace lexora::host
