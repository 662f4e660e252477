/*
 * Starts a real HTTP server on a local port and talks to it over raw sockets. The tests cover one
 * request per connection, heads and bodies that arrive in pieces, size and idle limits under
 * strict and lenient body rules, handlers that answer later from another thread, and how stop and
 * a failed start behave. Each test builds its server through startServer, whose handler defaults
 * to echo, so the reply body shows what the server parsed. exchange sends a whole request and
 * parses the reply, while RawConnection lets a test send in steps, close its sending side and read
 * until the server closes.
 */
#include "lan/http_server.h"
#include "support/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace lexora::lan {
namespace {

using lexora::testing::exchange;
using lexora::testing::RawConnection;
using namespace std::chrono_literals;

// Answers every request with what it saw: method, path, query, body length
// and body.
void echo(HttpRequest request, Responder respond) {
  // The body is the method, the decoded path, "?" plus the raw query, the body size, a colon and
  // the body; for POST /a%20b?x=1 with body hello this gives "POST /a b ?x=1 5:hello", which is 22
  // bytes.
  respond({.body = request.method + " " + request.path + " ?" + request.query + " " +
                   std::to_string(request.body.size()) + ":" + request.body});
}

HttpServer startServer(HttpServerOptions options, RequestHandler handler = echo) {
  auto started = HttpServer::start(options, std::move(handler));
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
  // returning void; the error text is only read when start failed.
  EXPECT_TRUE(started.ok()) << (started.ok() ? "" : started.error());
  return std::move(started).value();
}

// Limits small enough to reach from a test: a 16-byte body cap, a 1024-byte head cap and a 300 ms
// idle time-out, so the endless-head case ends quickly.
HttpServerOptions smallLimits(BodyRules rules) {
  HttpServerOptions options;
  options.maxHeadBytes = 1024;
  options.maxBodyBytes = 16;
  options.bodyRules = rules;
  options.idleTimeout = 300ms;
  return options;
}

TEST(HttpServer, AnswersOneRequestPerConnection) {
  HttpServer server = startServer({});
  ASSERT_NE(server.port(), 0);
  const auto reply = exchange(server.port(),
                              "POST /a%20b?x=1 HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello");
  EXPECT_EQ(reply.status, 200);
  // The path comes back percent-decoded, while the query is handed over as it was sent.
  EXPECT_EQ(reply.body, "POST /a b ?x=1 5:hello");
  EXPECT_EQ(reply.header("content-length"), "22");
  // Every reply closes its connection, so a client sends exactly one request per connection.
  EXPECT_EQ(reply.header("connection"), "close");
  EXPECT_EQ(reply.header("cache-control"), "no-store");
}

TEST(HttpServer, ReadsAHeadAndBodyArrivingInPieces) {
  HttpServer server = startServer({});
  RawConnection connection(server.port());
  // The head is split inside a header name and the body across two sends, with pauses so the
  // pieces are likely to arrive as separate reads.
  connection.send("GET / HTTP/1.1\r\nContent-");
  std::this_thread::sleep_for(20ms);
  connection.send("Length: 6\r\n\r\nabc");
  std::this_thread::sleep_for(20ms);
  // Bytes past Content-Length are not part of the body, so the handler sees only the six bytes
  // "abcdef".
  connection.send("defEXTRA");
  const auto reply = lexora::testing::parseReply(connection.receiveAll());
  EXPECT_EQ(reply.body, "GET / ? 6:abcdef");
}

TEST(HttpServer, MalformedHeadGetsBadRequest) {
  HttpServer server = startServer({});
  // The request line has no HTTP version, so the head cannot be parsed.
  const auto reply = exchange(server.port(), "GET /\r\n\r\n");
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.body, "Bad Request");
}

TEST(HttpServer, OversizedOrEndlessHeadIsDroppedWithoutAnswer) {
  HttpServer server = startServer(smallLimits(BodyRules::Strict));
  const std::string huge = "GET / HTTP/1.1\r\nX: " + std::string(2000, 'a');
  // 2000 bytes exceed maxHeadBytes of 1024; status 0 means the connection closed without any
  // reply.
  EXPECT_EQ(exchange(server.port(), huge).status, 0);

  RawConnection silent(server.port());
  silent.send("GET / HTTP/1.1\r\n");
  // The head never ends with a blank line, so after idleTimeout the server closes and nothing is
  // received.
  EXPECT_EQ(silent.receiveAll(), "") << "closed after the idle time-out";
}

TEST(HttpServer, StrictBodyRulesRefuseWhatCannotBeRead) {
  HttpServer server = startServer(smallLimits(BodyRules::Strict));
  struct Case {
    std::string request;
    int status;
  };
  // 17 is one byte over maxBodyBytes and is refused from the header alone, a non-numeric length is
  // a bad request, and exactly 16 bytes is accepted.
  const Case cases[] = {
      {"POST / HTTP/1.1\r\nContent-Length: 17\r\n\r\n", 413},
      {"POST / HTTP/1.1\r\nContent-Length: 10000000\r\n\r\n", 413},
      {"POST / HTTP/1.1\r\nContent-Length: abc\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nContent-Length: 16\r\n\r\n0123456789abcdef", 200},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(exchange(server.port(), c.request).status, c.status) << c.request;
  }

  RawConnection cutShort(server.port());
  cutShort.send("POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
  // The sending side closes after 3 of the 10 promised bytes; strict rules answer 400 rather than
  // hand a short body to the handler.
  cutShort.finishSending();
  EXPECT_EQ(lexora::testing::parseReply(cutShort.receiveAll()).status, 400);
}

TEST(HttpServer, LenientBodyRulesReadWhatTheyCan) {
  HttpServer server = startServer(smallLimits(BodyRules::Lenient));
  struct Case {
    std::string request;
    std::string body;
  };
  // Lenient rules read an unreadable length as zero and a length over the cap as the cap, so
  // 10000000 becomes 16 and only the first 16 bytes reach the handler.
  const Case cases[] = {
      {"POST / HTTP/1.1\r\nContent-Length: letters\r\n\r\nignored", "POST / ? 0:"},
      {"POST / HTTP/1.1\r\nContent-Length: 10000000\r\n\r\n0123456789abcdefXYZ", "POST / ? 16:0123456789abcdef"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(exchange(server.port(), c.request).body, c.body) << c.request;
  }

  RawConnection cutShort(server.port());
  cutShort.send("POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
  cutShort.finishSending();
  // Under lenient rules a body cut short is delivered with the bytes that did come, here 3.
  EXPECT_EQ(lexora::testing::parseReply(cutShort.receiveAll()).body, "POST / ? 3:abc");
}

TEST(HttpServer, SlowAnswersDoNotHoldOtherRequests) {
  std::promise<Responder> parked;
  auto parkedResponder = parked.get_future();
  HttpServerOptions options;
  // A single worker thread makes the test meaningful: if a parked responder held that thread, the
  // second request would never be answered.
  options.threads = 1;
  HttpServer server = startServer(options, [&parked](HttpRequest request, Responder respond) {
    if (request.path == "/lent") {
      parked.set_value(std::move(respond));
      return;
    }
    echo(std::move(request), std::move(respond));
  });

  RawConnection slow(server.port());
  slow.send("GET /lent HTTP/1.1\r\n\r\n");
  // Blocks until the handler has parked the responder, so the slow request is known to be inside
  // the server before the next one is sent.
  Responder respondLater = parkedResponder.get();

  EXPECT_EQ(exchange(server.port(), "GET /vite HTTP/1.1\r\n\r\n").body, "GET /vite ? 0:");
  EXPECT_FALSE(slow.hasReplied());

  // Answering from another thread, after the server has served a different connection, still
  // reaches the parked connection.
  std::thread([respondLater] { respondLater({.status = 204}); }).join();
  EXPECT_EQ(lexora::testing::parseReply(slow.receiveAll()).status, 204);
}

TEST(HttpServer, StopClosesTheListenerAndLateAnswersAreHarmless) {
  std::promise<Responder> parked;
  auto parkedResponder = parked.get_future();
  HttpServer server = startServer({}, [&parked](HttpRequest, Responder respond) {
    parked.set_value(std::move(respond));
  });
  const auto port = server.port();
  RawConnection waiting(port);
  waiting.send("GET / HTTP/1.1\r\n\r\n");
  Responder respondLater = parkedResponder.get();

  server.stop();
  // A responder called after stop must return without effect, because its connection is already
  // gone.
  respondLater({.body = "trop tard"});
  EXPECT_FALSE(RawConnection(port).connected());

  // Starting again on the same port checks that stop released the listening socket.
  auto again = HttpServer::start({.port = port}, echo);
  ASSERT_TRUE(again.ok()) << "the port is free again after stop: " << again.error();
}

TEST(HttpServer, StartFailureCarriesTheSystemText) {
  HttpServer taken = startServer({});
  auto second = HttpServer::start({.port = taken.port()}, echo);
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.errorKind(), ErrorKind::Failure);
  EXPECT_FALSE(second.error().empty());

  // An address that cannot be parsed also makes start fail.
  EXPECT_FALSE(HttpServer::start({.address = "pas une adresse"}, echo).ok());
}

}  // namespace
}  // namespace lexora::lan
