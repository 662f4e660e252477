#pragma once

#include "app_server_fixture.h"
#include "core/timestamps.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lexora::testing {

// A loopback port the system has just given back, so that sharing in tests
// never takes the product's own 47820.
inline std::uint16_t freshPort() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(socket);
  return ntohs(address.sin_port);
}

// A signed-in owner on a fresh store whose host shares on a loopback port,
// with the requests a collaborator's browser sends.
class TeamSharingTest : public AppServerTest {
 protected:
  void SetUp() override {
    AppServerTest::SetUp();
    server.reset();
    team::TeamSharingOptions sharing;
    sharing.interface = kInterface;
    sharing.server.http.address = "127.0.0.1";
    sharing.server.discoveryCandidates = {};
    sharing.server.stateFolder = folder.path() / "donnees";
    // Sessions age as far as a test moves this clock.
    sharing.server.clock = [this] { return core::systemNow() + std::chrono::milliseconds(clockShiftMs.load()); };
    sharing.port = freshPort();
    // Never reached in a test: what is shown here comes from the wake-ups.
    sharing.pullInterval = std::chrono::hours(1);
    api = std::make_unique<host::HostApi>(*store, documents(), [](const std::vector<std::string>&) -> Status {
      return Done{};
    }, folder.path() / "donnees" / "depots", std::move(sharing));
    restartWith({});
    owner = createOwner();
  }

  Json startSharing() {
    const Json status = Json::parse(resultOf("demarrer_serveur_wifi", Json::object(), owner).get<std::string>());
    teamPort = status["port"].get<std::uint16_t>();
    return status;
  }

  Json sharingState() { return Json::parse(resultOf("etat_serveur_wifi", Json::object(), "").get<std::string>()); }

  HttpReply lan(const std::string& method, const std::string& path, const Json& body, const std::string& token = "") {
    const std::string text = method == "GET" ? "" : body.dump();
    std::string wire = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.empty()) wire += "Authorization: Bearer " + token + "\r\n";
    wire += "Content-Type: application/json\r\nContent-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text;
    return testing::exchange(teamPort, wire);
  }

  std::string signIn(const Json& account, Json extra = Json::object()) {
    Json body = {{"identifiant", account["identifiant"]},
                 {"pin_hash_hex", account["pin_hash_hex"]},
                 {"device_label", "Téléphone"}};
    body.update(extra);
    const auto reply = lan("POST", "/api/wifi/login", body);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return json(reply)["token"].get<std::string>();
  }

  HttpReply mutate(const std::string& token, const Json& change) {
    return lan("POST", "/api/wifi/mutate", change, token);
  }

  Json upsertOf(const Json& record, const std::string& opUuid) {
    return {{"type", "upsert"}, {"table", "conventions_honoraires"}, {"op_uuid", opUuid}, {"record", record}};
  }

  std::optional<Json> storedAgreement(const std::string& id) {
    return store->readOne("conventions_honoraires", id).value();
  }

  std::vector<Json> journalOf(const std::string& action) {
    std::vector<Json> found;
    const std::vector<Json> journal = store->readJournal().value();
    for (const auto& entry : journal) {
      if (entry["action"] == action) found.push_back(entry);
    }
    return found;
  }

  std::uint64_t serverRevision() { return api->sharing().status()["revision"].get<std::uint64_t>(); }

  std::string owner;
  std::uint16_t teamPort = 0;
  // How far ahead of the system clock the local-network server lives.
  std::atomic<std::int64_t> clockShiftMs{0};
};

}  // namespace lexora::testing
