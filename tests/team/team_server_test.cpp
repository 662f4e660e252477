/*
 * Tests a team HTTP server over loopback: the candidate port list, which local addresses are
 * announced, moving to another port when ports are taken, start and stop, the route table, exact
 * response heads, and limits on heads, bodies and slow peers. HeldPort and holdConsecutivePorts
 * occupy real ports, so start() has to move past its candidates. The TeamServerRoutes fixture
 * starts one server per test and sends raw requests through the support client. Every server is
 * built from loopbackOptions, and the body-cap and slow-peer cases are sized against its 64-byte
 * body cap and 300 ms timeouts.
 */
#include "support/http_client.h"
#include "support/temp_dir.h"
#include "team/local_address.h"
#include "team/team_interface.h"
#include "team/team_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <thread>

namespace lexora::team {
namespace {

using lexora::testing::RawConnection;
using namespace std::chrono_literals;

// The only files the server is given. The route cases expect exactly these bodies back, and 404
// for any other file path, including paths that climb with dot-dot.
constexpr http::Resource kInterfaceFiles[] = {
    {"/index.html", "<html><head><title>L</title></head><body></body></html>"},
    {"/assets/app-1.js", "console.log(1)"},
    {"/icones/logo.svg", "<svg/>"},
};

TeamServerOptions loopbackOptions() {
  TeamServerOptions options;
  options.http.address = "127.0.0.1";
  // Sixty-four bytes is exactly the size of the padded login in BoundsHeadsAndBodies, so that body
  // sits right at the cap.
  options.http.maxBodyBytes = 64;
  // The slow-peer cases pause 30 ms between pieces, well under these timeouts. A peer that never
  // finishes its head is dropped after them.
  options.http.headTimeout = 300ms;
  options.http.idleTimeout = 300ms;
  options.discoveryCandidates = {};
  return options;
}

// A TCP port held on 127.0.0.1 for the test's duration.
class HeldPort {
 public:
  // Given port 0, the system picks a free port. held_ is true only if both bind and listen
  // succeed.
  explicit HeldPort(std::uint16_t port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    held_ = ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(socket_, 1) == 0;
    // The port is read back from the socket, so port() reports the chosen port even when 0 was
    // requested.
    socklen_t size = sizeof address;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  // Closing frees the port. A temporary HeldPort(0) therefore only finds a port that was free a
  // moment ago.
  ~HeldPort() { ::close(socket_); }
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;

  bool held() const { return held_; }
  std::uint16_t port() const { return port_; }

 private:
  int socket_;
  bool held_ = false;
  std::uint16_t port_ = 0;
};

// `count` consecutive ports held, the first chosen near one the system gave.
std::vector<std::unique_ptr<HeldPort>> holdConsecutivePorts(int count) {
  // Up to 50 attempts, since another process may take one of the ports during the run.
  for (int attempt = 0; attempt < 50; ++attempt) {
    // The temporary is destroyed at the end of this statement, so `first` is free again when the
    // loop below asks for it at i = 0.
    const std::uint16_t first = HeldPort(0).port();
    // Keeps the last port, first + count - 1, at 65533 or below.
    if (first == 0 || first > 65534 - count) continue;
    std::vector<std::unique_ptr<HeldPort>> ports;
    for (int i = 0; i < count; ++i) {
      ports.push_back(std::make_unique<HeldPort>(static_cast<std::uint16_t>(first + i)));
      // A busy port ends this attempt. The vector's destructor then releases the ports already
      // held.
      if (!ports.back()->held()) break;
    }
    // Success only when all ports are held. For example, with count 10 and the seventh port busy,
    // the size is 7, the last port is not held, and the loop retries.
    if (static_cast<int>(ports.size()) == count && ports.back()->held()) return ports;
  }
  // An empty result makes the callers' ASSERT_EQ on the size fail.
  return {};
}

// Port 0 means the default run starting at 47820. The list is cut at 65534, so 65530 yields five
// ports and 65535 yields none.
TEST(CandidatePorts, StartAtTheRequestedPortAndStopBefore65535) {
  EXPECT_EQ(candidatePorts(0), (std::vector<std::uint16_t>{47820, 47821, 47822, 47823, 47824, 47825, 47826, 47827,
                                                           47828, 47829}));
  EXPECT_EQ(candidatePorts(50000).front(), 50000);
  EXPECT_EQ(candidatePorts(50000).size(), 10u);
  EXPECT_EQ(candidatePorts(65530), (std::vector<std::uint16_t>{65530, 65531, 65532, 65533, 65534}));
  EXPECT_TRUE(candidatePorts(65535).empty());
}

TEST(LocalAddress, AnnouncesNeitherLoopbackNorLinkLocal) {
  const std::pair<const char*, bool> cases[] = {
      {"192.168.1.20", true}, {"10.1.2.3", true},   {"0.0.0.0", false},     {"127.0.0.1", false},
      {"127.8.9.1", false},   {"169.254.3.4", false}, {"169.253.0.1", true}, {"::1", false},
      {"fe80::1", false},     {"", false},          {"300.1.1.1", false}};
  for (const auto& [address, announced] : cases) EXPECT_EQ(isAnnounceableAddress(address), announced) << address;
}

// Loopback comes back when no candidate can be announced, including when the list is empty.
TEST(LocalAddress, FallsBackToLoopbackWhenNoCandidateRoutes) {
  EXPECT_EQ(discoverLocalAddress(std::vector<std::string>{"127.0.0.1", "not an address"}), "127.0.0.1");
  EXPECT_EQ(discoverLocalAddress(std::vector<std::string>{}), "127.0.0.1");
}

TEST(TeamServer, TakesTheNextPortWhenTheRequestedOneIsTaken) {
  const auto held = holdConsecutivePorts(1);
  ASSERT_EQ(held.size(), 1u);
  const std::uint16_t taken = held.front()->port();
  // The next port is free unless another process took it meanwhile.
  if (!HeldPort(static_cast<std::uint16_t>(taken + 1)).held()) GTEST_SKIP() << "next port busy";
  TeamServer server(kInterfaceFiles, loopbackOptions());
  const auto status = server.start(taken, "");
  ASSERT_TRUE(status.ok()) << status.error();
  // The server moved past the held port to the next candidate.
  EXPECT_EQ((*status)["port"], taken + 1);
  EXPECT_EQ((*status)["actif"], true);
  EXPECT_EQ((*status)["url_base"], "http://127.0.0.1:" + std::to_string(taken + 1));
}

TEST(TeamServer, TakesASystemPortWhenTenPortsAreTaken) {
  const auto held = holdConsecutivePorts(10);
  ASSERT_EQ(held.size(), 10u);
  const std::uint16_t first = held.front()->port();
  TeamServer server(kInterfaceFiles, loopbackOptions());
  const auto status = server.start(first, "");
  ASSERT_TRUE(status.ok()) << status.error();
  const int port = (*status)["port"];
  // With all ten candidates busy, the server took a port outside that run. The request below
  // checks that the port really serves, by getting a 404 for an unknown file.
  EXPECT_TRUE(port < first || port >= first + 10) << port;
  EXPECT_EQ((*status)["url_base"], "http://127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(lexora::testing::exchange(static_cast<std::uint16_t>(port), "GET /x.css HTTP/1.1\r\n\r\n").status, 404);
}

TEST(TeamServer, StartingTwiceOpensOneListenerAndStopKeepsAddress) {
  TeamServer server(kInterfaceFiles, loopbackOptions());
  const auto first = server.start(0, "");
  ASSERT_TRUE(first.ok()) << first.error();
  const auto second = server.start(0, "");
  ASSERT_TRUE(second.ok());
  // An identical second status shows the running server was reused rather than started again.
  EXPECT_EQ(*first, *second);
  server.stop();
  const Json stopped = server.status();
  EXPECT_EQ(stopped["actif"], false);
  EXPECT_EQ(stopped["url_base"], "");
  // After stop, the address and port stay in the status, while actif and url_base are cleared.
  EXPECT_EQ(stopped["ip"], "127.0.0.1");
  EXPECT_EQ(stopped["port"], (*first)["port"]);
  // Refused connections prove the listener was closed, not just marked inactive.
  EXPECT_FALSE(RawConnection((*first)["port"].get<std::uint16_t>()).connected());
  // Restarting on the same port succeeds only because stop released it.
  const auto again = server.start((*first)["port"], "");
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(lexora::testing::exchange((*again)["port"].get<std::uint16_t>(), "GET / HTTP/1.1\r\n\r\n").status, 200);
}

class TeamServerRoutes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The port is one the system just freed. start may still move on to the next candidate, so
    // port_ is read from the returned status.
    const auto status = server_.start(HeldPort(0).port(), "");
    ASSERT_TRUE(status.ok()) << status.error();
    port_ = (*status)["port"];
  }
  lexora::testing::HttpReply send(const std::string& request) { return lexora::testing::exchange(port_, request); }

  TeamServer server_{kInterfaceFiles, loopbackOptions()};
  std::uint16_t port_ = 0;
};

// Entry routes, including a GET on /api/wifi/login, get index.html with a meta tag added to its
// head. /index.html asked for directly comes back unmarked.
TEST_F(TeamServerRoutes, ServesTheMarkedEntryPageAndFiles) {
  const std::string marked =
      "<html><head><title>L</title><meta name=\"talmor-wifi-host\" content=\"1\" /></head><body></body></html>";
  struct Case {
    std::string request;
    int status;
    std::string type;
    std::string body;
  };
  // A doubled slash still finds the file. Plain and percent-encoded dot-dot paths are 404, other
  // methods on known paths are 405, and OPTIONS on any path answers 204 with an empty body.
  const Case cases[] = {
      {"GET / HTTP/1.1\r\n\r\n", 200, "text/html; charset=utf-8", marked},
      {"GET /rejoindre-equipe?invite=123456 HTTP/1.1\r\n\r\n", 200, "text/html; charset=utf-8", marked},
      {"GET /rejoindre-equipe/x.y HTTP/1.1\r\n\r\n", 200, "text/html; charset=utf-8", marked},
      {"GET /clients/fiche HTTP/1.1\r\n\r\n", 200, "text/html; charset=utf-8", marked},
      {"GET /index.html HTTP/1.1\r\n\r\n", 200, "text/html; charset=utf-8",
       "<html><head><title>L</title></head><body></body></html>"},
      {"GET /assets/app-1.js HTTP/1.1\r\n\r\n", 200, "application/javascript; charset=utf-8", "console.log(1)"},
      {"GET //icones/logo.svg HTTP/1.1\r\n\r\n", 200, "image/svg+xml", "<svg/>"},
      {"GET /missing.png HTTP/1.1\r\n\r\n", 404, "text/plain", "Not Found"},
      {"GET /assets/../index.html HTTP/1.1\r\n\r\n", 404, "text/plain", "Not Found"},
      {"GET /%2e%2e/etc/passwd.txt HTTP/1.1\r\n\r\n", 404, "text/plain", "Not Found"},
      {"GET /api/wifi/login HTTP/1.1\r\n\r\n", 200, "text/html; charset=utf-8", marked},
      {"PUT /api/wifi/login HTTP/1.1\r\n\r\n", 405, "text/plain", "Method Not Allowed"},
      {"DELETE /index.html HTTP/1.1\r\n\r\n", 405, "text/plain", "Method Not Allowed"},
      {"POST /api/wifi/info HTTP/1.1\r\n\r\n", 405, "text/plain", "Method Not Allowed"},
      {"OPTIONS /api/wifi/mutate HTTP/1.1\r\n\r\n", 204, "text/plain", ""},
      {"OPTIONS /anything HTTP/1.1\r\n\r\n", 204, "text/plain", ""},
  };
  for (const auto& c : cases) {
    const auto reply = send(c.request);
    EXPECT_EQ(reply.status, c.status) << c.request;
    EXPECT_EQ(reply.header("content-type"), c.type) << c.request;
    EXPECT_EQ(reply.body, c.body) << c.request;
  }
}

// HEAD must report the content type and length that GET would send, while sending no body.
TEST_F(TeamServerRoutes, HeadAnswersTheHeadOfGet) {
  const auto get = send("GET /api/wifi/login HTTP/1.1\r\n\r\n");
  const auto head = send("HEAD /api/wifi/login HTTP/1.1\r\n\r\n");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("content-type"), get.header("content-type"));
  EXPECT_EQ(head.header("content-length"), std::to_string(get.body.size()));
  EXPECT_EQ(head.body, "");
}

// Compares bytes exactly, so header order and spelling matter. The 9 is the length of "Not Found",
// and 110 must match the length of the JSON body, whose keys appear in sorted order.
TEST_F(TeamServerRoutes, WritesExactlyTheHeadsOfTheProtocol) {
  RawConnection missing(port_);
  missing.send("GET /missing.png HTTP/1.1\r\n\r\n");
  EXPECT_EQ(missing.receiveAll(),
            "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n"
            "Cache-Control: no-store\r\nConnection: close\r\n\r\nNot Found");
  RawConnection info(port_);
  info.send("GET /api/wifi/info HTTP/1.1\r\n\r\n");
  EXPECT_EQ(info.receiveAll(),
            "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 110\r\n"
            "Cache-Control: no-store\r\nConnection: close\r\n\r\n"
            R"({"app_nom":"TALMOR","app_version":"1.2.0","mode_principal":true,"revision":0,)"
            R"("structure_nom":"Mon Entreprise"})");
}

TEST_F(TeamServerRoutes, BoundsHeadsAndBodies) {
  // A body read up to the cap whatever is announced, none for a length that
  // is not a number: the sign-in sees an empty identifiant or the one sent.
  const std::string login = R"({"identifiant":"absent","pin_hash_hex":"00"})";
  // Padding brings the body to exactly 64 bytes. The trailing "garbage" lies past the cap and is
  // never read, so the JSON still parses.
  const std::string padded = login + std::string(64 - login.size(), ' ');
  struct Case {
    std::string request;
    int status;
    std::string body;
  };
  // A non-numeric Content-Length means no body is read, so the sign-in sees an empty identifiant
  // and still answers 401. A 70000-byte header line gives 431.
  const Case cases[] = {
      {"POST /api/wifi/login HTTP/1.1\r\nContent-Length: 10000000\r\n\r\n" + padded + "garbage", 401,
       R"({"erreur":"Identifiant introuvable sur l'appareil maître.","ok":false})"},
      {"POST /api/wifi/login HTTP/1.1\r\nContent-Length: abc\r\n\r\n" + login, 401,
       R"({"erreur":"Identifiant introuvable sur l'appareil maître.","ok":false})"},
      {"GET / HTTP/1.1\r\nX: " + std::string(70000, 'a') + "\r\n\r\n", 431, "Request Header Fields Too Large"},
  };
  for (const auto& c : cases) {
    const auto reply = send(c.request);
    EXPECT_EQ(reply.status, c.status) << c.request.substr(0, 60);
    EXPECT_EQ(reply.body, c.body) << c.request.substr(0, 60);
  }
}

TEST_F(TeamServerRoutes, SlowPeersAreServedOrDropped) {
  struct Case {
    // The cases are: a head split across three sends is answered; a head never ended is dropped at
    // the timeout; a head cut off by end of input gets no answer; a body shorter than its
    // Content-Length is answered once input ends; and a connection that sends nothing is closed.
    std::vector<std::string> pieces;  // sent with a short pause between them
    bool finishSending;
    int status;  // 0: closed without an answer
  };
  const Case cases[] = {
      {{"GET /api/wifi/in", "fo HTTP/1.1\r\n", "\r\n"}, false, 200},
      {{"GET / HTTP/1.1\r\nHost: x\r\n"}, false, 0},
      {{"GET / HTTP/1.1\r\n"}, true, 0},
      {{"POST /api/wifi/logout HTTP/1.1\r\nContent-Length: 10\r\n\r\n", "{}"}, true, 200},
      {{}, true, 0},
  };
  for (const auto& c : cases) {
    RawConnection connection(port_);
    for (const auto& piece : c.pieces) {
      connection.send(piece);
      std::this_thread::sleep_for(30ms);
    }
    // Ends the client's sending side, so the server sees end of input rather than waiting.
    if (c.finishSending) connection.finishSending();
    // A reply with no parsable status line comes out as status 0, which the cases use to mean the
    // connection was closed without an answer.
    const auto reply = lexora::testing::parseReply(connection.receiveAll());
    EXPECT_EQ(reply.status, c.status) << (c.pieces.empty() ? "" : c.pieces.front());
  }
}

}  // namespace
}  // namespace lexora::team
