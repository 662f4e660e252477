/*
 * Drives the team server's HTTP protocol end to end over raw loopback connections: sign-in,
 * snapshots and their deltas, mutations, sessions, throttling, gzip, persisted state and
 * computations. The fixture builds options that put the server's state in a temporary folder and
 * route every stored change into an in-memory principal, which tests then query. Each test starts
 * a server on port 0, reads back the port it bound, signs in for a bearer token, then sends
 * hand-built request text and parses each reply into a status and JSON. ComputationGate serves as
 * the compute hook, recording what it is given and holding replies until opened.
 */
#include "support/gunzip.h"
#include "support/http_client.h"
#include "support/temp_dir.h"
#include "team/fixed_inputs.h"
#include "team/memory_principal.h"
#include "team/team_server.h"

#include <gtest/gtest.h>

#include <set>

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <fstream>
#include <thread>
#include <vector>

namespace lexora::team {
namespace {

using lexora::testing::RawConnection;
using namespace std::chrono_literals;

// Every account gets the same salt and the same pin_hash_hex, and signIn presents that same hash,
// so any identifiant listed here can sign in.
Json serverAccount(std::string id, std::string identifiant, std::string role) {
  return {{"id", id},           {"identifiant", identifiant}, {"nom_complet", identifiant},
          {"role", role},       {"actif", true},              {"sel_hex", "5e1"},
          {"pin_hash_hex", "a1b2"}, {"mot_de_passe_hash_hex", ""}, {"premier_acces", false}};
}

// Builds the principal's snapshot text with two accounts, marie as operateur and lea as lecteur,
// plus `rows` records named r0 to r{rows-1}; rows = 3 gives r0, r1, r2. Each row carries a
// 100-character repeated note, so large snapshots are bulky and repetitive, which the gzip test's
// four-to-one ratio relies on.
std::string snapshotText(std::size_t rows = 1) {
  Json records = Json::array();
  for (std::size_t i = 0; i < rows; ++i) {
    records.push_back({{"id", "r" + std::to_string(i)}, {"version_enregistrement", 1}, {"note", std::string(100, 'n')}});
  }
  return Json{{"structure", {{"nomOrganisme", "Cabinet Durand"}}},
              {"comptes", {serverAccount("c1", "marie", "operateur"), serverAccount("c2", "lea", "lecteur")}},
              {"tables", {{"dossiers_cabinet", records}}}}
      .dump();
}

// Content-Length is the byte size of the dumped text. An empty token sends no Authorization header
// at all, which is how the tests reach the missing-session answer.
std::string post(const std::string& path, const Json& body, const std::string& token = {}) {
  const std::string text = body.dump();
  return "POST " + path + " HTTP/1.1\r\nContent-Type: application/json\r\n" +
         (token.empty() ? "" : "Authorization: Bearer " + token + "\r\n") +
         "Content-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text;
}

// The request ends with an empty line. The gzip test's helper relies on this, inserting an extra
// header two bytes before the end.
std::string get(const std::string& target, const std::string& token = {}) {
  return "GET " + target + " HTTP/1.1\r\n" + (token.empty() ? "" : "Authorization: Bearer " + token + "\r\n") + "\r\n";
}

class TeamServerProtocol : public ::testing::Test {
 protected:
  // The state folder "donnees" is where tests later read wifi_state.json. storeChange routes each
  // accepted mutation into principal_, whose userOf and rowCount the tests then check.
  TeamServerOptions options(std::chrono::milliseconds idle = 300ms) {
    TeamServerOptions options;
    options.http.address = "127.0.0.1";
    options.http.maxBodyBytes = 64 * 1024;
    options.http.headTimeout = 300ms;
    options.http.idleTimeout = idle;
    options.discoveryCandidates = {};
    options.stateFolder = dir_.path() / "donnees";
    options.storeChange = principal_.hook();
    return options;
  }

  // Port 0 lets the server pick a free port; the one it bound is read from the start status. On
  // failure the expectation is recorded and 0 is returned, so the test keeps going and its later
  // sends fail.
  std::uint16_t startOn(TeamServer& server, const std::string& snapshot = snapshotText()) {
    const auto status = server.start(0, snapshot);
    EXPECT_TRUE(status.ok()) << (status.ok() ? "" : status.error());
    return status.ok() ? (*status)["port"].get<std::uint16_t>() : 0;
  }

  // Uses one connection per request and reads until the peer closes. `from` sets the source
  // address, so tests can appear as distinct peers. The body is parsed with exceptions turned off,
  // so a reply that is not JSON yields a discarded value instead of throwing.
  std::pair<int, Json> send(std::uint16_t port, const std::string& request, const std::string& from = {}) {
    RawConnection connection(port, {.from = from});
    connection.send(request);
    const auto reply = lexora::testing::parseReply(connection.receiveAll());
    return {reply.status, Json::parse(reply.body, nullptr, false)};
  }

  std::string signIn(std::uint16_t port, const std::string& identifiant) {
    const auto request = post("/api/wifi/login", {{"identifiant", identifiant}, {"pin_hash_hex", "a1b2"}});
    const auto [status, body] = send(port, request);
    EXPECT_EQ(status, 200) << body.dump();
    // A failed sign-in yields an empty token, so the requests that follow run with no
    // Authorization header.
    return body.value("token", "");
  }

  lexora::testing::TempDir dir_;
  lexora::testing::MemoryPrincipal principal_;
};

// The cases share one server and run in order, so later cases depend on earlier ones: lea's logout
// comes before her snapshot is refused as revoked. Signing in as "Marie" and asking for the salt
// of "MARIE" both succeed, so identifiants are matched regardless of case.
TEST_F(TeamServerProtocol, RoutesAnswerOverHttp) {
  TeamServer server(kInterface, options());
  const std::uint16_t port = startOn(server);
  const std::string marie = signIn(port, "Marie");
  const std::string lea = signIn(port, "lea");
  // A session token is 64 lowercase hexadecimal characters.
  ASSERT_EQ(marie.size(), 64u);
  EXPECT_EQ(marie.find_first_not_of("0123456789abcdef"), std::string::npos);

  const Json upsert = {{"type", "upsert"}, {"table", "dossiers_cabinet"}, {"op_uuid", "op-1"},
                       {"record", {{"id", "n1"}}}};
  struct Case {
    std::string request;
    int status;
    std::string erreur;  // empty: ok true
  };
  const Case cases[] = {
      {get("/api/wifi/info"), 200, ""},
      {get("/api/wifi/salt?identifiant=MARIE"), 200, ""},
      {get("/api/wifi/salt?identifiant=paul"), 404, "Identifiant collaborateur introuvable sur l'appareil maître."},
      {get("/api/wifi/snapshot"), 401, "Jeton de session manquant."},
      {get("/api/wifi/snapshot", std::string(64, 'e')), 401, "Session inconnue ou expirée."},
      {get("/api/wifi/snapshot", marie), 200, ""},
      {post("/api/wifi/mutate", upsert, lea), 403, "Rôle Lecteur : accès strictement en lecture seule."},
      {post("/api/wifi/mutate", upsert, marie), 200, ""},
      {post("/api/wifi/rejoindre", {{"code", "000000"}}), 404, "Code d'invitation introuvable sur l'appareil maître."},
      {post("/api/wifi/login", {{"identifiant", "marie"}, {"pin_hash_hex", "ffff"}}), 401, "Code PIN incorrect."},
      {"POST /api/wifi/mutate HTTP/1.1\r\nAuthorization: Bearer " + marie + "\r\nContent-Length: 5\r\n\r\n[1,2]", 400,
       "Paramètres de mutation incomplets (table/op_uuid)."},
      {post("/api/wifi/logout", Json::object(), lea), 200, ""},
      {get("/api/wifi/snapshot", lea), 401, "Session révoquée par le Propriétaire."},
  };
  for (const auto& c : cases) {
    const auto [status, body] = send(port, c.request);
    EXPECT_EQ(status, c.status) << c.request.substr(0, 70);
    if (c.erreur.empty()) {
      // A success body may say ok true, or mode_principal true as the info route does; either one
      // passes.
      EXPECT_NE(body.value("ok", false) || body.value("mode_principal", false), false) << c.request.substr(0, 70);
    } else {
      // An error body must be exactly ok false plus erreur, with no other fields.
      EXPECT_EQ(body, (Json{{"ok", false}, {"erreur", c.erreur}})) << c.request.substr(0, 70);
    }
  }
  EXPECT_EQ(send(port, get("/api/wifi/info")).second["structure_nom"], "Cabinet Durand");
  // The store hook gets the account's stored identifiant, "marie", not the "Marie" typed at
  // sign-in.
  EXPECT_EQ(principal_.userOf("op-1"), "marie");
}

// The inner block destroys the first server before the file is checked. The restarted server reads
// the same state folder, so the old token still works.
TEST_F(TeamServerProtocol, SessionsSurviveARestartThroughTheStateFile) {
  std::string token;
  {
    TeamServer server(kInterface, options());
    const std::uint16_t port = startOn(server);
    token = signIn(port, "marie");
    const Json change = {{"type", "upsert"}, {"table", "dossiers_cabinet"}, {"op_uuid", "op-1"},
                         {"record", {{"id", "n1"}}}};
    EXPECT_EQ(send(port, post("/api/wifi/mutate", change, token)).first, 200);
  }
  const auto file = dir_.path() / "donnees" / "wifi_state.json";
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The state file holds session tokens, so it must be readable and writable by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600);

  TeamServer restarted(kInterface, options());
  const std::uint16_t port = startOn(restarted);
  EXPECT_EQ(send(port, get("/api/wifi/snapshot", token)).first, 200);
  const Json again = {{"type", "upsert"}, {"table", "dossiers_cabinet"}, {"op_uuid", "op-1"},
                      {"record", {{"id", "n2"}}}};
  // The op_uuid was already applied before the restart, so it is answered as idempotent even
  // though the record differs.
  EXPECT_EQ(send(port, post("/api/wifi/mutate", again, token)).second["idempotent"], true);
  EXPECT_GE(restarted.status()["revision"].get<int>(), 1);
}

// A device asks for changes with depuis set to the revision it holds and instance set to the
// identity of the server run it got that revision from.
TEST_F(TeamServerProtocol, DevicesAreSentWhatChangedSinceTheirRevisionUntilTheServerRestarts) {
  const auto since = [](const Json& snapshot) {
    return "/api/wifi/snapshot?depuis=" + std::to_string(snapshot["revision"].get<std::uint64_t>()) +
           "&instance=" + snapshot["instance"].get<std::string>();
  };
  Json held;
  std::string token;
  {
    TeamServer server(kInterface, options());
    const std::uint16_t port = startOn(server, snapshotText(3));
    token = signIn(port, "marie");
    held = send(port, get("/api/wifi/snapshot", token)).second;
    // A run's instance identifier is 16 characters long.
    ASSERT_EQ(held["instance"].get<std::string>().size(), 16u);
    const Json change = {{"type", "upsert"}, {"table", "dossiers_cabinet"}, {"op_uuid", "op-1"},
                         {"record", {{"id", "n1"}}}};
    ASSERT_EQ(send(port, post("/api/wifi/mutate", change, token)).first, 200);
    // The principal stored the change and changed r1 itself; r2 is gone.
    Json principal = Json::parse(snapshotText(3));
    auto& rows = principal["tables"]["dossiers_cabinet"];
    // Index 1 is r1. erase(2) then removes the element at index 2, which is r2, and the appended
    // n1 matches the device's change.
    rows[1]["note"] = "changée";
    rows.erase(2);
    rows.push_back({{"id", "n1"}, {"version_enregistrement", 1}});
    ASSERT_TRUE(server.updateSnapshot(principal.dump()).ok());
    const auto [status, changes] = send(port, get(since(held), token));
    ASSERT_EQ(status, 200);
    // The delta names its base revision in depuis, lists r2 as deleted, and resends only n1 and
    // r1; r0 is left out because it did not change.
    EXPECT_EQ(changes["depuis"], held["revision"]);
    EXPECT_EQ(changes["supprimes"], (Json{{"dossiers_cabinet", {"r2"}}}));
    std::set<std::string> sent;
    for (const auto& row : changes["tables"]["dossiers_cabinet"]) sent.insert(row["id"].get<std::string>());
    EXPECT_EQ(sent, (std::set<std::string>{"n1", "r1"}));
    // Asking again from the delta's own revision yields an empty tables object.
    EXPECT_EQ(send(port, get(since(changes), token)).second["tables"], Json::object());
    // The held answer is the delta itself, so after the restart its revision and instance are what
    // the device presents.
    held = changes;
  }
  // Another run of the server (stopped, or killed and started again) may
  // reuse revision numbers: its devices are sent everything once.
  TeamServer restarted(kInterface, options());
  // The restarted server starts from the default one-row snapshot, so the single row it returns
  // shows the whole snapshot was sent rather than a delta.
  const std::uint16_t port = startOn(restarted);
  const auto [status, again] = send(port, get(since(held), token));
  EXPECT_EQ(status, 200);
  EXPECT_FALSE(again.contains("depuis"));
  EXPECT_NE(again["instance"], held["instance"]);
  EXPECT_EQ(again["tables"]["dossiers_cabinet"].size(), 1u);
}

// Four steps run in order on one server, each changing the state differently, and after each one
// the whole snapshot is fetched both plain and gzipped. This checks that the compressed copy
// follows every new revision.
TEST_F(TeamServerProtocol, WholeSnapshotsGoOutGzipToTheDevicesThatTakeIt) {
  TeamServer server(kInterface, options());
  const std::uint16_t port = startOn(server, snapshotText(3000));
  const std::string token = signIn(port, "marie");
  const auto asked = [&](const std::string& target, const std::string& encodings) {
    std::string request = get(target, token);
    // Inserting two bytes before the end puts the header after the last header line's CRLF and
    // before the closing empty line.
    request.insert(request.size() - 2, "Accept-Encoding: " + encodings + "\r\n");
    return lexora::testing::exchange(port, request);
  };
  Json principal = Json::parse(snapshotText(3000));
  auto& rows = principal["tables"]["dossiers_cabinet"];
  // The first step changes nothing, so the starting snapshot is checked too.
  const std::function<void()> steps[] = {
      [] {},
      [&] {
        const Json change = {{"type", "upsert"}, {"table", "dossiers_cabinet"}, {"op_uuid", "op-1"},
                             {"record", {{"id", "r1500"}, {"note", "changée"}}}};
        ASSERT_EQ(send(port, post("/api/wifi/mutate", change, token)).first, 200);
      },
      [&] {
        // After erase(2000) the rows hold r0 to r1999 and r2001 to r2999. Appending n1 places it
        // at index 2999, so the next step's rows[2999] edits n1.
        rows[10]["note"] = "changée";
        rows.erase(2000);
        rows.push_back({{"id", "n1"}});
        ASSERT_TRUE(server.updateSnapshot(principal.dump()).ok());
      },
      [&] {
        rows[2999]["note"] = "encore";
        ASSERT_TRUE(server.updateSnapshot(principal.dump()).ok());
      },
  };
  for (std::size_t step = 0; step < std::size(steps); ++step) {
    steps[step]();
    const auto plain = lexora::testing::exchange(port, get("/api/wifi/snapshot", token));
    ASSERT_EQ(plain.status, 200) << "step " << step;
    EXPECT_EQ(plain.header("content-encoding"), "") << "step " << step;
    // gzip is chosen even with a lower q than br and deflate, which are listed first.
    const auto gzip = asked("/api/wifi/snapshot", "br, gzip;q=0.8, deflate");
    EXPECT_EQ(gzip.header("content-encoding"), "gzip") << "step " << step;
    // The compressed body must be at least four times smaller than the plain one and must gunzip
    // to exactly the plain bytes.
    EXPECT_EQ(gzip.header("content-length"), std::to_string(gzip.body.size())) << "step " << step;
    EXPECT_LT(gzip.body.size() * 4, plain.body.size()) << "step " << step;
    EXPECT_EQ(lexora::testing::gunzip(gzip.body), plain.body) << "step " << step;
  }
  // Refused gzip, and answers of only what changed, go out as text.
  EXPECT_EQ(asked("/api/wifi/snapshot", "gzip;q=0").header("content-encoding"), "");
  const Json held = send(port, get("/api/wifi/snapshot", token)).second;
  const auto changes = asked("/api/wifi/snapshot?depuis=" + std::to_string(held["revision"].get<std::uint64_t>()) +
                                 "&instance=" + held["instance"].get<std::string>(),
                             "gzip");
  EXPECT_EQ(changes.header("content-encoding"), "");
  EXPECT_TRUE(Json::parse(changes.body).contains("depuis"));
}

// The principal's snapshot as the host hands it over: the rows as the store
// holds their texts, which need not be compact.
PrincipalSnapshot storedSnapshot(const Json& principal) {
  // Every top-level key except tables goes into head. Each table becomes a name with its rows,
  // each row dumped with a two-space indent, so the texts differ from the compact ones in the
  // whole text.
  PrincipalSnapshot snapshot;
  for (const auto& [key, value] : principal.items()) {
    if (key != "tables") snapshot.head[key] = value;
  }
  for (const auto& [name, rows] : principal["tables"].items()) {
    auto& texts = snapshot.tables.emplace_back(name, std::vector<std::string>{}).second;
    for (const auto& row : rows) texts.push_back(row.dump(2));
  }
  return snapshot;
}

// Two servers are given the same principal states, one as whole text and one as stored rows. After
// every step, both their whole snapshots and their deltas from the previous step must be equal.
TEST_F(TeamServerProtocol, RowsHandedAsStoredTextsServeWhatTheWholeTextServes) {
  // One clock for both, so that the changes they stamp read the same.
  TeamServerOptions one = options();
  const core::TimePoint start = core::systemNow();
  // A clock frozen at one instant makes both servers stamp the same times.
  one.clock = [start] { return start; };
  TeamServer fromText(kInterface, one);
  TeamServerOptions other = one;
  // A separate state folder and principal keep the two servers from sharing a state file or a
  // change log.
  other.stateFolder = dir_.path() / "autre";
  lexora::testing::MemoryPrincipal otherPrincipal;
  other.storeChange = otherPrincipal.hook();
  TeamServer fromRows(kInterface, other);
  struct Side {
    TeamServer& server;
    std::uint16_t port;
    std::string token;
  };
  Side sides[] = {{fromText, startOn(fromText, snapshotText(50)), {}}, {fromRows, startOn(fromRows, snapshotText(50)), {}}};
  for (auto& side : sides) side.token = signIn(side.port, "marie");

  Json principal = Json::parse(snapshotText(50));
  auto& rows = principal["tables"]["dossiers_cabinet"];
  const auto refresh = [&] {
    ASSERT_TRUE(fromText.updateSnapshot(principal.dump()).ok());
    ASSERT_TRUE(fromRows.updateSnapshot(storedSnapshot(principal)).ok());
  };
  const auto deviceChange = [&](const std::string& id, const std::string& note, const std::string& op) {
    const Json change = {{"type", "upsert"}, {"table", "dossiers_cabinet"}, {"op_uuid", op},
                         {"record", {{"id", id}, {"version_enregistrement", 1}, {"note", note}}}};
    // The same device change, with the same op_uuid, is sent to both servers.
    for (auto& side : sides) ASSERT_EQ(send(side.port, post("/api/wifi/mutate", change, side.token)).first, 200);
  };
  const std::function<void()> steps[] = {
      [&] { refresh(); },
      [&] {
        rows[3]["note"] = "changée";
        refresh();
      },
      // A device's change, then the principal's rows holding it.
      [&] { deviceChange("r7", "du collaborateur", "op-1"); },
      [&] {
        // The principal now holds the device's row at version 2, so the next delta must reflect
        // the principal's copy.
        rows[7] = {{"id", "r7"}, {"version_enregistrement", 2}, {"note", "du collaborateur"}};
        refresh();
      },
      [&] {
        // Index 10 is r10, which goes out as a deletion while n1 is added.
        rows.erase(10);
        rows.push_back({{"id", "n1"}, {"version_enregistrement", 1}});
        refresh();
      },
      [&] {
        // Adds a table that was never seen before and renames the organisation, so both head
        // changes and new tables are compared.
        principal["tables"]["conventions_honoraires"] = Json::array({{{"id", "h1"}, {"montant", 150000}}});
        principal["structure"]["nomOrganisme"] = "Cabinet Durand & Associés";
        refresh();
      },
      [&] { refresh(); },
  };
  // Each answer as a device reads it, but for the run's own instance.
  const auto answer = [&](const Side& side, const std::string& target) {
    Json body = send(side.port, get(target, side.token)).second;
    // Each run draws its own instance, so that field alone would always differ between the two
    // servers.
    body.erase("instance");
    return body;
  };
  // Starts at 0, so the first step's delta is taken from revision 0.
  std::uint64_t held = 0;
  const auto since = [&](const Side& side) {
    // The whole snapshot is fetched first only to learn the run's instance, which a delta request
    // must carry.
    const Json whole = send(side.port, get("/api/wifi/snapshot", side.token)).second;
    return answer(side, "/api/wifi/snapshot?depuis=" + std::to_string(held) +
                            "&instance=" + whole["instance"].get<std::string>());
  };
  for (std::size_t step = 0; step < std::size(steps); ++step) {
    steps[step]();
    const Json whole = answer(sides[0], "/api/wifi/snapshot");
    EXPECT_EQ(whole, answer(sides[1], "/api/wifi/snapshot")) << "step " << step;
    EXPECT_EQ(since(sides[0]), since(sides[1])) << "step " << step;
    // Updated after the comparisons, so the next step asks for what changed since this one.
    held = whole["revision"].get<std::uint64_t>();
  }
}

TEST_F(TeamServerProtocol, FailedSignInsWaitPerPeerAddress) {
  TeamServer server(kInterface, options());
  const std::uint16_t port = startOn(server);
  const auto wrong = post("/api/wifi/login", {{"identifiant", "personne"}, {"pin_hash_hex", "00"}});
  // Every failure from one peer address is answered 401 until the free failures are used up.
  for (int i = 0; i < SignInThrottle::kFreeFailures; ++i) EXPECT_EQ(send(port, wrong, "127.0.0.2").first, 401);
  const auto right = post("/api/wifi/login", {{"identifiant", "marie"}, {"pin_hash_hex", "a1b2"}});
  const auto [status, body] = send(port, right, "127.0.0.2");
  EXPECT_EQ(status, 401);
  // Once the limit is hit, even the right PIN from that address is refused, and the message starts
  // with the throttle text.
  EXPECT_EQ(body["erreur"].get<std::string>().rfind("Trop de tentatives de connexion", 0), 0u) << body.dump();
  // Another peer address is not throttled, so the wait is counted per address.
  EXPECT_EQ(send(port, right, "127.0.0.3").first, 200);
}

TEST_F(TeamServerProtocol, OwnerCommandsWorkOnTheState) {
  TeamServer server(kInterface, options());
  const std::uint16_t port = startOn(server);
  const std::string token = signIn(port, "marie");
  EXPECT_EQ(server.status()["sessions"].size(), 1u);

  const auto refused = server.updateSnapshot("{oops");
  ASSERT_FALSE(refused.ok());
  // Invalid JSON is refused with a prefixed message; the revision read next shows it was not
  // counted.
  EXPECT_EQ(refused.error().rfind("Snapshot JSON invalide : ", 0), 0u) << refused.error();
  const auto revision = server.status()["revision"];
  const auto updated = server.updateSnapshot(R"({"structure":{"nomOrganisme":"Autre"}})");
  ASSERT_TRUE(updated.ok());
  // A valid update raises the revision by exactly one and returns the new revision.
  EXPECT_EQ((*updated)["revision"], revision.get<int>() + 1);
  EXPECT_EQ(send(port, get("/api/wifi/info")).second["structure_nom"], "Autre");

  // Revoking a session removes it from the status and from the state file, and later requests with
  // its token get the revocation message.
  server.revokeSession(token);
  EXPECT_EQ(send(port, get("/api/wifi/snapshot", token)).second["erreur"], "Session révoquée par le Propriétaire.");
  EXPECT_TRUE(server.status()["sessions"].empty());
  std::ifstream file(dir_.path() / "donnees" / "wifi_state.json");
  const Json saved = Json::parse(file);
  // A revoked session is never taken back: the file no longer holds it.
  EXPECT_EQ(saved["sessions"], Json::array());
}

// The header claims 500 bytes but fewer are sent before finishSending; the server reads the body
// it got as complete and answers the sign-in.
TEST_F(TeamServerProtocol, ABodyCutShortIsReadAsSent) {
  TeamServer server(kInterface, options());
  const std::uint16_t port = startOn(server);
  const std::string body = R"({"identifiant":"marie","pin_hash_hex":"a1b2"})";
  RawConnection connection(port);
  connection.send("POST /api/wifi/login HTTP/1.1\r\nContent-Length: 500\r\n\r\n" + body);
  connection.finishSending();
  const auto reply = lexora::testing::parseReply(connection.receiveAll());
  EXPECT_EQ(reply.status, 200) << reply.body;
}

// Eight threads send the same op_uuid at once. All of them get 200, yet the revision moves once
// and the principal stores one row.
TEST_F(TeamServerProtocol, ASameChangeSentAtOnceIsAppliedOnce) {
  TeamServer server(kInterface, options());
  const std::uint16_t port = startOn(server);
  const std::string token = signIn(port, "marie");
  const auto before = server.status()["revision"].get<std::uint64_t>();
  const Json change = {{"type", "upsert"}, {"table", "dossiers_cabinet"}, {"op_uuid", "once"},
                       {"record", {{"id", "n1"}}}};
  std::vector<std::thread> devices;
  std::atomic<int> answered = 0;
  for (int i = 0; i < 8; ++i) {
    devices.emplace_back([&] {
      if (send(port, post("/api/wifi/mutate", change, token), "127.0.0." + std::to_string(10 + i)).first == 200) {
        ++answered;
      }
    });
  }
  for (auto& device : devices) device.join();
  EXPECT_EQ(answered, 8);
  EXPECT_EQ(server.status()["revision"], before + 1);
  EXPECT_EQ(principal_.rowCount(), 1u);
}

// The slow reader's small receive buffer and unread reply keep the server's write to it from
// finishing within the 20-second idle limit.
TEST_F(TeamServerProtocol, ASlowReaderHoldsNobodyBack) {
  TeamServer server(kInterface, options(20s));
  const std::uint16_t port = startOn(server, snapshotText(20000));
  const std::string token = signIn(port, "marie");
  // Asks for a snapshot of a few megabytes and reads none of it.
  RawConnection slow(port, {.receiveBuffer = 4096});
  slow.send(get("/api/wifi/snapshot", token));
  // The server has begun writing to it, and cannot finish.
  ASSERT_TRUE(slow.repliesWithin(10s));
  for (int i = 0; i < 3; ++i) {
    const auto [status, body] = send(port, get("/api/wifi/snapshot", token));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body["tables"]["dossiers_cabinet"].size(), 20000u);
  }
}

// In the quoted filename each byte outside the safe set, whether a quote, backslash, percent, CR,
// LF or each byte of É, becomes '_'. filename* carries the name percent-encoded as UTF-8, so É
// gives %C3%89 and a space gives %20, and a CR LF in the name never splits the header.
TEST(AttachmentDisposition, NoFileNameEndsTheQuotesOrTheHeader) {
  const std::pair<std::string, std::string> cases[] = {
      {"module4-portrait-1765700000000.pdf",
       "attachment; filename=\"module4-portrait-1765700000000.pdf\"; "
       "filename*=UTF-8''module4-portrait-1765700000000.pdf"},
      {"État 2026.csv", "attachment; filename=\"__tat 2026.csv\"; filename*=UTF-8''%C3%89tat%202026.csv"},
      {"a\"b\\c%d.pdf", "attachment; filename=\"a_b_c_d.pdf\"; filename*=UTF-8''a%22b%5Cc%25d.pdf"},
      {"x.pdf\r\nSet-Cookie: s=1", "attachment; filename=\"x.pdf__Set-Cookie: s=1\"; "
                                   "filename*=UTF-8''x.pdf%0D%0ASet-Cookie%3A%20s%3D1"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(http::attachmentDisposition(name), expected) << name;
}

// Answers every computation with its name once opened, keeping what each
// was given; a test that holds it opens it before the server ends.
class ComputationGate {
 public:
  explicit ComputationGate(bool open) : open_(open) {}

  // Runs on a server computation thread: it records the call, wakes any waitForArrivals, then
  // blocks until open. The wait releases the mutex, so other calls can record and open can take
  // the lock.
  http::HttpResponse operator()(const TeamComputation& computation) {
    std::unique_lock lock(mutex_);
    given_.push_back(computation);
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
    return {.status = 200,
            .contentType = std::string(http::kJsonType),
            .body = Json{{"ok", true}, {"resultat", computation.name}}.dump()};
  }

  // False when they have not all arrived after 10 seconds.
  bool waitForArrivals(std::size_t count) {
    std::unique_lock lock(mutex_);
    // Waits up to 10 seconds for at least count computations to be recorded.
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return given_.size() >= count; });
  }

  // Setting the flag under the lock means a call about to wait cannot miss it.
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

  // Returns a copy taken under the lock, so callers can count calls while computations are still
  // arriving.
  std::vector<TeamComputation> given() {
    std::lock_guard lock(mutex_);
    return given_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<TeamComputation> given_;
  bool open_;
};

// The body is sent as given, with no Content-Type, so the server's own body checks are what get
// tested.
std::string computation(const std::string& name, std::string_view body, const std::string& token = {}) {
  return "POST " + std::string(kComputationPrefix) + name + " HTTP/1.1\r\n" +
         (token.empty() ? "" : "Authorization: Bearer " + token + "\r\n") +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

// A fixed millisecond count the test clock starts from, so every session age is an exact offset
// from it.
constexpr std::int64_t kStart = 1'800'000'000'000;

TEST_F(TeamServerProtocol, ComputationsCheckTheSessionAsTheSnapshotDoes) {
  // Each case sets `now` before signing in and again before asking, so session ages are exact.
  std::atomic<std::int64_t> now = kStart;
  ComputationGate gate(true);
  TeamServerOptions settings = options();
  settings.clock = [&] { return core::TimePoint(std::chrono::milliseconds(now.load())); };
  settings.compute = std::ref(gate);
  TeamServer server(kInterface, settings);
  const std::uint16_t port = startOn(server);

  const std::string revoked = "Session révoquée par le Propriétaire.";
  struct Case {
    const char* name;
    // Prepares the session of the token and answers the token to present.
    std::function<std::string(const std::string& token)> prepare;
    std::int64_t askedAfter;
    std::string refusal;  // empty: accepted
    std::string thenSnapshot;  // what the snapshot answers next, empty: 200
  };
  // A session idle exactly kSessionIdleMs is still accepted; one millisecond more is refused.
  const Case cases[] = {
      {"valid, idle up to the limit", [](const std::string& token) { return token; }, kSessionIdleMs, "", ""},
      {"missing", [](const std::string&) { return std::string(); }, 0, "Jeton de session manquant.",
       "Jeton de session manquant."},
      {"unknown", [](const std::string&) { return std::string(64, 'e'); }, 0, "Session inconnue ou expirée.",
       "Session inconnue ou expirée."},
      {"revoked by the owner",
       [&](const std::string& token) {
         server.revokeSession(token);
         return token;
       },
       0, revoked, revoked},
      {"signed out",
       [&](const std::string& token) {
         send(port, post("/api/wifi/logout", Json::object(), token));
         return token;
       },
       0, revoked, revoked},
      {"past 24 hours", [](const std::string& token) { return token; }, kSessionLifetimeMs + 1,
       "Session expirée (durée maximale de 24 heures atteinte).", revoked},
      {"idle", [](const std::string& token) { return token; }, kSessionIdleMs + 1,
       "Session expirée après 5 minutes d'inactivité.", revoked},
  };
  for (const auto& c : cases) {
    now = kStart;
    const std::string token = c.prepare(signIn(port, "marie"));
    // Moves the clock forward by askedAfter milliseconds after the sign-in.
    now = kStart + c.askedAfter;
    const std::size_t before = gate.given().size();
    const auto [status, body] = send(port, computation("echo", R"({"n":1})", token));
    if (c.refusal.empty()) {
      EXPECT_EQ(status, 200) << c.name << " " << body.dump();
      EXPECT_EQ(body, (Json{{"ok", true}, {"resultat", "echo"}})) << c.name;
    } else {
      EXPECT_EQ(status, 401) << c.name;
      EXPECT_EQ(body, (Json{{"ok", false}, {"erreur", c.refusal}})) << c.name;
      // A refused computation never reaches the hook.
      EXPECT_EQ(gate.given().size(), before) << c.name;
    }
    // The computation counted as activity, or marked the session as the
    // snapshot would have.
    now = now + kSessionIdleMs;
    const auto [snapshotStatus, snapshot] = send(port, get("/api/wifi/snapshot", token));
    if (c.thenSnapshot.empty()) {
      EXPECT_EQ(snapshotStatus, 200) << c.name << " " << snapshot.dump();
    } else {
      EXPECT_EQ(snapshot["erreur"], c.thenSnapshot) << c.name;
    }
  }
  const auto given = gate.given();
  // Only the valid case reached the hook. It was given the parsed body and the account, but not
  // the salt or PIN hash.
  ASSERT_EQ(given.size(), 1u);
  EXPECT_EQ(given[0].name, "echo");
  EXPECT_EQ(given[0].body, (Json{{"n", 1}}));
  EXPECT_EQ(given[0].account["identifiant"], "marie");
  EXPECT_EQ(given[0].account["role"], "operateur");
  EXPECT_FALSE(given[0].account.contains("pin_hash_hex"));
  EXPECT_FALSE(given[0].account.contains("sel_hex"));
}

// A body that is empty or only whitespace reaches the hook as an empty object. Arrays, numbers,
// cut-off JSON and nesting deeper than 256 levels are refused with 400 before the hook.
TEST_F(TeamServerProtocol, ComputationRequestsAreCheckedBeforeTheHook) {
  ComputationGate gate(true);
  TeamServerOptions settings = options();
  settings.compute = std::ref(gate);
  TeamServer server(kInterface, settings);
  const std::uint16_t port = startOn(server);
  // This server has no compute option, so any computation name answers Calcul inconnu.
  TeamServer bare(kInterface, options());
  const std::uint16_t barePort = startOn(bare);
  const std::string token = signIn(port, "marie");
  const std::string bareToken = signIn(barePort, "marie");

  const std::string notAnObject = "Corps de requête invalide : un objet JSON est attendu.";
  struct Case {
    std::uint16_t port;
    std::string request;
    int status;
    Json answer;  // the whole JSON answer; null for one that is not JSON
    Json given;   // the body the hook received, null when not called
  };
  const auto refused = [](const std::string& message) { return Json{{"ok", false}, {"erreur", message}}; };
  const Case cases[] = {
      {port, computation("vide", "", token), 200, {{"ok", true}, {"resultat", "vide"}}, Json::object()},
      {port, computation("blancs", " \r\n\t", token), 200, {{"ok", true}, {"resultat", "blancs"}}, Json::object()},
      {port, computation("objet", R"({"ids":["a"]})", token), 200, {{"ok", true}, {"resultat", "objet"}},
       {{"ids", {"a"}}}},
      {port, computation("liste", "[1]", token), 400, refused(notAnObject), nullptr},
      {port, computation("nombre", "42", token), 400, refused(notAnObject), nullptr},
      {port, computation("coupe", R"({"a":)", token), 400, refused(notAnObject), nullptr},
      {port, computation("profond", std::string(300, '[') + std::string(300, ']'), token), 400,
       refused("Corps de requête invalide : imbrication trop profonde (256 niveaux au plus)."), nullptr},
      // The session comes first: nothing of the body is said to a stranger.
      {port, computation("liste", "[1]"), 401, refused("Jeton de session manquant."), nullptr},
      {barePort, computation("pdf", "{}", bareToken), 404, refused("Calcul inconnu."), nullptr},
      {port, "PUT /api/wifi/calcul/pdf HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}", 405, nullptr, nullptr},
      {port, get("/api/wifi/calcul/pdf", token), 200, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const std::size_t before = gate.given().size();
    const auto [status, body] = send(c.port, c.request);
    const std::string label = c.request.substr(0, 60);
    EXPECT_EQ(status, c.status) << label;
    // A null answer means the body is not checked; PUT gives 405, and GET on a computation path
    // never calls the hook.
    if (!c.answer.is_null()) {
      EXPECT_EQ(body, c.answer) << label;
    }
    const auto given = gate.given();
    if (c.given.is_null()) {
      EXPECT_EQ(given.size(), before) << label;
    } else {
      ASSERT_EQ(given.size(), before + 1) << label;
      EXPECT_EQ(given.back().body, c.given) << label;
    }
  }
}

// Both computation threads are filled by computations held at the gate. Team routes and mutations
// must still be answered meanwhile, so running computations hold neither the state lock nor the
// route threads.
TEST_F(TeamServerProtocol, ComputationsUnderWayHoldNeitherTheStateNorTheTeamRoutes) {
  ComputationGate gate(false);
  TeamServerOptions settings = options(10s);
  settings.compute = std::ref(gate);
  settings.computationThreads = 2;
  TeamServer server(kInterface, settings);
  const std::uint16_t port = startOn(server);
  const std::string token = signIn(port, "marie");

  std::vector<int> held(2, 0);
  std::vector<std::jthread> devices;
  // Opens the gate before the devices are joined, whatever the checks found.
  struct Opener {
    ComputationGate& gate;
    ~Opener() { gate.open(); }
  } opener{gate};
  for (std::size_t i = 0; i < held.size(); ++i) {
    // i is captured by value so each thread writes only its own slot of held.
    devices.emplace_back([&, i] { held[i] = send(port, computation("lent", "{}", token)).first; });
  }
  // Both computations must be inside the hook before the checks run, so that every computation
  // thread is busy.
  ASSERT_TRUE(gate.waitForArrivals(held.size()));

  // Every computation thread is taken and no reply has left: the state lock
  // and the team routes' threads must still be free.
  const Json change = {{"type", "upsert"}, {"table", "dossiers_cabinet"}, {"op_uuid", "pendant"},
                       {"record", {{"id", "n1"}}}};
  EXPECT_EQ(send(port, get("/api/wifi/info")).first, 200);
  EXPECT_EQ(send(port, get("/api/wifi/snapshot", token)).first, 200);
  EXPECT_EQ(send(port, post("/api/wifi/mutate", change, token)).first, 200);
  EXPECT_EQ(server.status()["actif"], true);

  gate.open();
  for (auto& device : devices) device.join();
  EXPECT_EQ(held, (std::vector<int>{200, 200}));
}

}  // namespace
}  // namespace lexora::team
