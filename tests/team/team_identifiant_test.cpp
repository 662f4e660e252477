/*
 * Creates a collaborator whose identifiant is in Cyrillic capitals with
 * accounts::newCollaboratorAccount, and starts a team server on loopback with that account and its
 * state in a temporary folder. The salt is then asked for with the lower-case identifiant,
 * percent-encoded, and must match the account's sel_hex. A login with that identifiant padded by
 * spaces and the PIN and password hashed with security::hashSecret must return the same account
 * id.
 */
#include "accounts/collaborators.h"
#include "core/timestamps.h"
#include "security/hashing.h"
#include "support/http_client.h"
#include "support/temp_dir.h"
#include "team/fixed_inputs.h"
#include "team/team_server.h"

#include <gtest/gtest.h>

namespace lexora::team {
namespace {

using namespace std::chrono_literals;

// A collaborator whose identifiant is written in Cyrillic capitals on the
// owner's machine signs in from a device that types it in small letters:
// the team server compares identifiants as the owner's side does.
TEST(TeamIdentifiant, ACyrillicCollaboratorSignsInWhateverTheCase) {
  auto account = accounts::newCollaboratorAccount({.fullName = "Иван Петров",
                                                   .identifiant = "ИВАН",
                                                   .pin = "246810",
                                                   .motDePasse = "initial",
                                                   .role = "operateur"},
                                                  core::systemNow());
  ASSERT_TRUE(account.ok()) << account.error();
  Json row = *account;
  // Marked as not a first access, so the sign-in is tested as an ordinary one.
  row["premier_acces"] = false;
  // The account's salt is both what the salt reply must match and what the hashes below are made
  // with.
  const std::string salt = row["sel_hex"];
  const Json snapshot = {{"structure", Json::object()}, {"comptes", Json::array({row})}, {"tables", Json::object()}};

  lexora::testing::TempDir dir;
  TeamServerOptions options;
  options.http.address = "127.0.0.1";
  options.http.headTimeout = 2s;
  options.discoveryCandidates = {};
  options.stateFolder = dir.path() / "donnees";
  TeamServer server(kInterface, options);
  const auto started = server.start(0, snapshot.dump());
  ASSERT_TRUE(started.ok()) << started.error();
  const auto port = (*started)["port"].get<std::uint16_t>();

  // Opens a new connection per request; the body is parsed without throwing, so a bad body gives a
  // discarded value.
  const auto send = [&](const std::string& request) {
    lexora::testing::RawConnection connection(port);
    connection.send(request);
    const auto reply = lexora::testing::parseReply(connection.receiveAll());
    return std::pair{reply.status, Json::parse(reply.body, nullptr, false)};
  };
  // "иван", percent-encoded as a browser sends it.
  const auto [saltStatus, saltBody] =
      send("GET /api/wifi/salt?identifiant=%D0%B8%D0%B2%D0%B0%D0%BD HTTP/1.1\r\n\r\n");
  EXPECT_EQ(saltStatus, 200) << saltBody.dump();
  EXPECT_EQ(saltBody.value("sel_hex", ""), salt);

  // The spaces around the identifiant and its lower case must both be accepted.
  const std::string login = Json{{"identifiant", " иван "},
                                 {"pin_hash_hex", security::hashSecret("246810", salt).value()},
                                 {"mot_de_passe_hash_hex", security::hashSecret("initial", salt).value()}}
                                .dump();
  const auto [status, body] = send("POST /api/wifi/login HTTP/1.1\r\nContent-Type: application/json\r\n"
                                   "Content-Length: " + std::to_string(login.size()) + "\r\n\r\n" + login);
  EXPECT_EQ(status, 200) << body.dump();
  EXPECT_EQ(body["compte"].value("id", ""), row["id"]);
  // The server is stopped before the temporary folder holding its state goes away.
  server.stop();
}

}  // namespace
}  // namespace lexora::team
