/*
 * Starts real HttpServer instances on local ports, drives them through raw client connections and
 * checks the bytes that come back. Each connection carries one request and is closed after the
 * answer. A request first passes a head stage, where an optional head handler chooses to read a
 * body under a cap, store it in a file, or answer at once. The request handler then gets the
 * parsed request and a Responder it may call later and from another thread. Cases cover malformed
 * and oversized heads, strict and lenient body rules, time-outs, connection caps, stopping, and
 * throwing handlers.
 */
#include "http/body_file.h"
#include "http/http_server.h"
#include "support/http_client.h"
#include "support/temp_dir.h"
#include "team/team_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lexora::http {
namespace {

using lexora::testing::exchange;
using lexora::testing::RawConnection;
using namespace std::chrono_literals;

// Answers every request with what it saw: method, path, query, body length
// and body.
void echo(HttpRequest request, Responder respond) {
  // The reply body lets a case check what the server parsed: "POST /a%20b?x=1" with body "hello"
  // gives "POST /a b ?x=1 5:hello", which is 22 bytes.
  respond({.body = request.method + " " + request.path + " ?" + request.query + " " +
                   std::to_string(request.body.size()) + ":" + request.body});
}

// Uses echo as the default request handler and no head handler, and puts the error text in the
// failure message when start fails.
HttpServer startServer(HttpServerOptions options, RequestHandler handler = echo, HeadHandler onHead = {}) {
  auto started = HttpServer::start(options, std::move(handler), std::move(onHead));
  EXPECT_TRUE(started.ok()) << (started.ok() ? "" : started.error());
  return std::move(started).value();
}

// Small caps and 300 ms time-outs make limit and clock cases finish quickly; a head over 1024
// bytes or a body over 16 bytes is past the limit.
HttpServerOptions smallLimits(BodyRules rules) {
  HttpServerOptions options;
  options.maxHeadBytes = 1024;
  options.maxBodyBytes = 16;
  options.bodyRules = rules;
  options.headTimeout = 300ms;
  options.idleTimeout = 300ms;
  return options;
}

TEST(HttpServer, AnswersOneRequestPerConnection) {
  // Default options give a listener on a nonzero port.
  HttpServer server = startServer({});
  ASSERT_NE(server.port(), 0);
  const auto reply = exchange(server.port(),
                              "POST /a%20b?x=1 HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "POST /a b ?x=1 5:hello");
  EXPECT_EQ(reply.header("content-length"), "22");
  EXPECT_EQ(reply.header("connection"), "close");
  EXPECT_EQ(reply.header("cache-control"), "no-store");
}

TEST(HttpServer, ReadsAHeadAndBodyArrivingInPieces) {
  std::promise<void> headRead;
  // The head handler runs once the head is complete and caps this body at 64 bytes.
  HttpServer server = startServer({}, echo, [&headRead](const HttpRequest&) {
    headRead.set_value();
    return HeadDecision::readBody(64);
  });
  RawConnection connection(server.port());
  // The first piece ends inside a header name, so the head must be put together across reads.
  connection.send("GET / HTTP/1.1\r\nContent-");
  connection.send("Length: 6\r\n\r\nabc");
  // The rest of the body comes only once the head and its first bytes are read.
  headRead.get_future().wait();
  // Content-Length is 6, so "def" completes the body and "EXTRA" never becomes part of it.
  connection.send("defEXTRA");
  const auto reply = lexora::testing::parseReply(connection.receiveAll());
  EXPECT_EQ(reply.body, "GET / ? 6:abcdef");
}

TEST(HttpServer, MalformedHeadGetsBadRequest) {
  HttpServer server = startServer({});
  // "GET /" lacks a version, so the head gets 400 with the reason phrase as body.
  const auto reply = exchange(server.port(), "GET /\r\n\r\n");
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.body, "Bad Request");
}

TEST(HttpServer, EndlessHeadIsDroppedWithoutAnswer) {
  HttpServer server = startServer(smallLimits(BodyRules::Strict));
  RawConnection silent(server.port());
  silent.send("GET / HTTP/1.1\r\n");
  // The head never ends, so after the 300 ms head time-out the connection closes with no bytes
  // sent.
  EXPECT_EQ(silent.receiveAll(), "") << "closed after the head time-out";
}

TEST(HttpServer, HeadDetailsGetTheirStatus) {
  HttpServer server = startServer(smallLimits(BodyRules::Strict));
  struct Case {
    std::string request;
    int status;
    std::string body;
  };
  // Repeated Host or Content-Length headers get 400 even when the lengths agree, while bare LF
  // line ends are accepted. A head past 1024 bytes gets 431 whether or not it ever ends. "chunked"
  // anywhere in Transfer-Encoding, in any case, gets 411 even beside a Content-Length. Any other
  // transfer coding gets 501.
  const Case cases[] = {
      {"GET / HTTP/1.1\r\nHost: evil.example\r\nHost: h\r\n\r\n", 400, "Bad Request"},
      {"POST / HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 5\r\n\r\nhello", 400, "Bad Request"},
      {"POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\nhello", 400, "Bad Request"},
      {"POST / HTTP/1.1\nHost: h\nContent-Length: 2\n\nok", 200, "POST / ? 2:ok"},
      {"GET /lf HTTP/1.1\r\nHost: h\n\n", 200, "GET /lf ? 0:"},
      {"GET /cr HTTP/1.1\nHost: h\n\r\n", 200, "GET /cr ? 0:"},
      {"GET / HTTP/1.1\r\nX: " + std::string(2000, 'a'), 431, "Request Header Fields Too Large"},
      {"GET / HTTP/1.1\r\nX: " + std::string(2000, 'a') + "\r\n\r\n", 431, "Request Header Fields Too Large"},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", 411, "Length Required"},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: gzip, Chunked\r\nContent-Length: 2\r\n\r\n{}", 411,
       "Length Required"},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 501, "Not Implemented"},
  };
  for (const auto& c : cases) {
    const auto reply = exchange(server.port(), c.request);
    EXPECT_EQ(reply.status, c.status) << c.request.substr(0, 80);
    EXPECT_EQ(reply.body, c.body) << c.request.substr(0, 80);
  }
}

TEST(HttpServer, StrictBodyRulesRefuseWhatCannotBeRead) {
  HttpServer server = startServer(smallLimits(BodyRules::Strict));
  struct Case {
    std::string request;
    int status;
  };
  // With a 16-byte cap, a length of 17 already gets 413 before any body arrives, a non-numeric
  // length gets 400, and exactly 16 bytes is read and echoed.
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
  // Promises 10 bytes, sends 3 and half-closes; strict rules answer 400 instead of calling the
  // handler.
  cutShort.send("POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
  cutShort.finishSending();
  EXPECT_EQ(lexora::testing::parseReply(cutShort.receiveAll()).status, 400);
}

TEST(HttpServer, LenientBodyRulesReadWhatTheyCan) {
  HttpServer server = startServer(smallLimits(BodyRules::Lenient));
  struct Case {
    std::string request;
    std::string body;
  };
  // Lenient rules treat an unreadable length as an empty body and cut an oversized one to the
  // 16-byte cap, so of the 19 bytes sent only "0123456789abcdef" reaches the handler.
  const Case cases[] = {
      {"POST / HTTP/1.1\r\nContent-Length: letters\r\n\r\nignored", "POST / ? 0:"},
      {"POST / HTTP/1.1\r\nContent-Length: 10000000\r\n\r\n0123456789abcdefXYZ", "POST / ? 16:0123456789abcdef"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(exchange(server.port(), c.request).body, c.body) << c.request;
  }

  RawConnection cutShort(server.port());
  // A short body is passed on as it is: 3 of the 10 promised bytes.
  cutShort.send("POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
  cutShort.finishSending();
  EXPECT_EQ(lexora::testing::parseReply(cutShort.receiveAll()).body, "POST / ? 3:abc");
}

TEST(HttpServer, SlowAnswersDoNotHoldOtherRequests) {
  std::promise<Responder> parked;
  auto parkedResponder = parked.get_future();
  HttpServerOptions options;
  // With one server thread, serving /vite while /lent is parked shows that a handler returning
  // without answering does not hold that thread.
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
  // get() blocks until the handler has parked the responder, so the slow request is known to be
  // inside the handler.
  Responder respondLater = parkedResponder.get();

  EXPECT_EQ(exchange(server.port(), "GET /vite HTTP/1.1\r\n\r\n").body, "GET /vite ? 0:");
  EXPECT_FALSE(slow.hasReplied());

  // Calling a copy of the responder from another thread, after the fact, still reaches the waiting
  // connection.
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

  // The responder outlives the server: calling it after stop does no harm, no new connection is
  // accepted, and the port can be bound again.
  server.stop();
  respondLater({.body = "trop tard"});
  EXPECT_FALSE(RawConnection(port).connected());

  auto again = HttpServer::start({.port = port}, echo);
  ASSERT_TRUE(again.ok()) << "the port is free again after stop: " << again.error();
}

TEST(HttpServer, StartFailureCarriesTheSystemText) {
  HttpServer taken = startServer({});
  // Binding a port held by a running server fails with ErrorKind::Failure and a non-empty system
  // message; an unparsable address also fails.
  auto second = HttpServer::start({.port = taken.port()}, echo);
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.errorKind(), ErrorKind::Failure);
  EXPECT_FALSE(second.error().empty());

  EXPECT_FALSE(HttpServer::start({.address = "pas une adresse"}, echo).ok());
}

// Connections parked in the handler until released, to hold slots that are
// past their head.
class ParkingHandler {
 public:
  // Requests for /garer keep their responder until releaseAll, while any other path is echoed at
  // once; each parked responder wakes waitFor.
  void operator()(HttpRequest request, Responder respond) {
    if (request.path != "/garer") return echo(std::move(request), std::move(respond));
    std::lock_guard lock(mutex_);
    parked_.push_back(std::move(respond));
    arrived_.notify_all();
  }

  // Blocks until at least count responders are parked; the list empties only in releaseAll.
  void waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [&] { return parked_.size() >= count; });
  }

  // Answers every parked request with 204 while holding the lock, then empties the list.
  void releaseAll() {
    std::lock_guard lock(mutex_);
    for (auto& respond : parked_) respond({.status = 204});
    parked_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Responder> parked_;
};

// Sets the total and per-peer caps; the 30 s head time-out keeps slow heads from ending by the
// clock during a case.
HttpServerOptions fewConnections(std::size_t total, std::size_t perPeer) {
  HttpServerOptions options;
  options.maxConnections = total;
  options.maxConnectionsPerPeer = perPeer;
  options.headTimeout = 30s;  // nothing here may end by the clock
  return options;
}

// Upper bound on waiting for a close that should come right away.
constexpr auto kPromptly = 5s;

TEST(HttpServer, ANewConnectionOverThePeerCapTakesTheOldestSlowHeadsPlace) {
  auto parking = std::make_shared<ParkingHandler>();
  HttpServer server = startServer(fewConnections(16, 3), [parking](HttpRequest r, Responder p) { (*parking)(std::move(r), std::move(p)); });

  // With a per-peer cap of 3, two connections stop inside their request line and one is parked in
  // the handler, filling this peer's slots.
  RawConnection oldest(server.port());
  oldest.send("GET / HT");
  RawConnection younger(server.port());
  younger.send("GET / HT");
  RawConnection parked(server.port());
  parked.send("GET /garer HTTP/1.1\r\n\r\n");
  parking->waitFor(1);

  // A fourth connection from the same peer is served by closing the oldest connection still in its
  // head; the younger one and the parked one are kept.
  EXPECT_EQ(exchange(server.port(), "GET /normal HTTP/1.1\r\n\r\n").body, "GET /normal ? 0:");
  EXPECT_TRUE(oldest.repliesWithin(kPromptly)) << "the oldest slow head gave its place";
  EXPECT_EQ(oldest.receiveAll(), "");
  EXPECT_FALSE(younger.hasReplied());

  RawConnection third(server.port());
  // "third" again stops inside its head, so the next newcomer displaces "younger", now the oldest
  // slow head.
  third.send("GET /gar");
  EXPECT_EQ(exchange(server.port(), "GET /encore HTTP/1.1\r\n\r\n").body, "GET /encore ? 0:");
  EXPECT_TRUE(younger.repliesWithin(kPromptly));
  EXPECT_FALSE(third.hasReplied());

  // Every slot is now past its head: newcomers from that peer are turned away,
  // another peer still gets in.
  third.send("er HTTP/1.1\r\n\r\n");
  RawConnection parked2(server.port());
  parked2.send("GET /garer HTTP/1.1\r\n\r\n");
  parking->waitFor(3);
  // Status 0 means no answer came back. With parked, third and parked2 all past their heads,
  // nothing can be displaced, yet the total cap of 16 still admits 127.0.0.2.
  EXPECT_EQ(exchange(server.port(), "GET /refus HTTP/1.1\r\n\r\n").status, 0);
  const auto otherPeer = [&] {
    RawConnection connection(server.port(), {.from = "127.0.0.2"});
    connection.send("GET /ailleurs HTTP/1.1\r\n\r\n");
    return lexora::testing::parseReply(connection.receiveAll());
  }();
  EXPECT_EQ(otherPeer.body, "GET /ailleurs ? 0:");

  parking->releaseAll();
  EXPECT_EQ(lexora::testing::parseReply(parked.receiveAll()).status, 204);
}

TEST(HttpServer, TheTotalCapCountsEveryPeer) {
  auto parking = std::make_shared<ParkingHandler>();
  // A total cap of 2 and a per-peer cap of 8: two parked connections from different peers fill the
  // server, so a third connection is refused.
  HttpServer server = startServer(fewConnections(2, 8), [parking](HttpRequest r, Responder p) { (*parking)(std::move(r), std::move(p)); });
  RawConnection first(server.port(), {.from = "127.0.0.2"});
  first.send("GET /garer HTTP/1.1\r\n\r\n");
  RawConnection second(server.port(), {.from = "127.0.0.3"});
  second.send("GET /garer HTTP/1.1\r\n\r\n");
  parking->waitFor(2);

  EXPECT_EQ(exchange(server.port(), "GET / HTTP/1.1\r\n\r\n").status, 0);
  parking->releaseAll();
  first.receiveAll();
  second.receiveAll();
  // Once the parked requests are answered and their connections closed, the slots are free again.
  RawConnection later(server.port());
  later.send("GET /apres HTTP/1.1\r\n\r\n");
  EXPECT_EQ(lexora::testing::parseReply(later.receiveAll()).body, "GET /apres ? 0:");
}

TEST(HttpServer, AHeadTricklingInIsCutAtItsDeadline) {
  HttpServerOptions options;
  options.headTimeout = 300ms;
  options.idleTimeout = 10s;
  HttpServer server = startServer(options);
  RawConnection trickle(server.port());
  // The head time-out is a deadline counted from the start of the head, not from the last byte. A
  // byte every 20 ms over about 224 bytes would take over 4 s, and the 10 s idle time-out never
  // fires, yet the connection closes near 300 ms without an answer.
  const std::string head = "GET / HTTP/1.1\r\nX-Lent: " + std::string(200, 'a');
  bool closed = false;
  for (const char c : head) {
    trickle.send(std::string_view(&c, 1));
    if (trickle.repliesWithin(20ms)) {
      closed = true;
      break;
    }
  }
  EXPECT_TRUE(closed) << "a byte every 20 ms kept the head alive";
  EXPECT_EQ(trickle.receiveAll(), "");
}

TEST(HttpServer, ABodyTricklingInIsCutAtItsDeadline) {
  HttpServerOptions options;
  options.bodyTimeout = 300ms;
  options.idleTimeout = 10s;
  HttpServer server = startServer(options);
  RawConnection trickle(server.port());
  // The body likewise has 300 ms in total, while 400 bytes at 20 ms each would need 8 s.
  trickle.send("POST / HTTP/1.1\r\nContent-Length: 400\r\n\r\n");
  bool closed = false;
  for (int sent = 0; sent < 400 && !closed; ++sent) {
    trickle.send("a");
    closed = trickle.repliesWithin(20ms);
  }
  EXPECT_TRUE(closed) << "a byte every 20 ms kept the body alive";
  EXPECT_EQ(trickle.receiveAll(), "");
}

// Counts the heads the server has read, so that a test knows which
// connections are past theirs.
class HeadCounter {
 public:
  // Counts each completed head, wakes waitFor, and lets bodies of up to 1024 bytes be read.
  HeadDecision operator()(const HttpRequest&) {
    std::lock_guard lock(mutex_);
    ++count_;
    changed_.notify_all();
    return HeadDecision::readBody(1024);
  }

  void waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return count_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t count_ = 0;
};

TEST(HttpServer, SlowBodiesFromSeveralPeersLeaveRoomForAnHonestDevice) {
  // The local-network door's caps; nothing here may end by the clock.
  const HttpServerOptions door = team::teamHttpOptions();
  HttpServerOptions options = fewConnections(door.maxConnections, door.maxConnectionsPerPeer);
  options.bodyTimeout = 30s;
  options.idleTimeout = 30s;
  auto heads = std::make_shared<HeadCounter>();
  HttpServer server = startServer(options, echo, [heads](const HttpRequest& request) { return (*heads)(request); });

  const std::string slowRequest = "POST /lent HTTP/1.1\r\nContent-Length: 100\r\n\r\na";
  std::vector<std::unique_ptr<RawConnection>> slow;
  const std::size_t peers = door.maxConnections / door.maxConnectionsPerPeer;
  for (std::size_t peer = 0; peer < peers; ++peer) {
    for (std::size_t i = 0; i < door.maxConnectionsPerPeer; ++i) {
      slow.push_back(std::make_unique<RawConnection>(
          server.port(), lexora::testing::ConnectOptions{.from = "127.0.0." + std::to_string(2 + peer)}));
      slow.back()->send(slowRequest);
    }
  }
  // Waiting for every head makes sure all these connections are past their heads before newcomers
  // arrive.
  heads->waitFor(slow.size());

  RawConnection overPeerCap(server.port(), {.from = "127.0.0.2"});
  overPeerCap.send(slowRequest);
  // A peer at its cap whose slots hold only slow bodies gets nothing; unlike slow heads, these are
  // not displaced for it.
  EXPECT_EQ(overPeerCap.receiveAll(), "") << "a peer at its cap gets no more";

  RawConnection honest(server.port(), {.from = "127.0.0.9"});
  honest.send("GET /honnete HTTP/1.1\r\n\r\n");
  // A new peer is still served, by closing one slow body from another peer.
  EXPECT_EQ(lexora::testing::parseReply(honest.receiveAll()).body, "GET /honnete ? 0:");

  // It took the place of one slow body, closed without an answer.
  const auto deadline = std::chrono::steady_clock::now() + kPromptly;
  RawConnection* closed = nullptr;
  // Polls every slow connection until one shows it was closed or kPromptly runs out.
  while (closed == nullptr && std::chrono::steady_clock::now() < deadline) {
    for (auto& connection : slow) {
      if (connection->repliesWithin(1ms)) closed = connection.get();
    }
  }
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(closed->receiveAll(), "");
}

TEST(HttpServer, TheHeadHandlerDecidesBeforeAnyBodyIsRead) {
  std::atomic<int> bodiesSeen = 0;
  HttpServer server = startServer(
      {},
      [&bodiesSeen](HttpRequest request, Responder respond) {
        ++bodiesSeen;
        echo(std::move(request), std::move(respond));
      },
      [](const HttpRequest& request) {
        // answerNow sends the 401 without reading the body, so the 256 MiB promised never has to
        // arrive; readBody sets a per-route cap of 4 or 64 bytes.
        if (request.path == "/refus") return HeadDecision::answerNow({.status = 401, .body = "non"});
        return HeadDecision::readBody(request.path == "/petit" ? 4 : 64);
      });
  // Refused on the head: the answer comes though the body never does.
  RawConnection refused(server.port());
  refused.send("POST /refus HTTP/1.1\r\nContent-Length: 268435456\r\n\r\ndebut");
  EXPECT_TRUE(refused.repliesWithin(kPromptly));
  EXPECT_EQ(lexora::testing::parseReply(refused.receiveAll()).body, "non");

  struct Case {
    std::string request;
    int status;
  };
  const Case cases[] = {
      {"POST /petit HTTP/1.1\r\nContent-Length: 4\r\n\r\nabcd", 200},
      {"POST /petit HTTP/1.1\r\nContent-Length: 5\r\n\r\nabcde", 413},
      {"POST /grand HTTP/1.1\r\nContent-Length: 5\r\n\r\nabcde", 200},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(exchange(server.port(), c.request).status, c.status) << c.request;
  }
  // Only the two accepted bodies reach the request handler; the refused head and the 413 never do.
  EXPECT_EQ(bodiesSeen, 2);
}

TEST(HttpServer, ARouteCanTakeItsBodyAsAFile) {
  lexora::testing::TempDir folder;
  std::promise<std::shared_ptr<const BodyFile>> received;
  auto receivedFile = received.get_future();
  // Every head sends its body to a file in the folder, capped at 64 KiB (65536 bytes), and the
  // handler hands the BodyFile out through the promise.
  HttpServer server = startServer(
      smallLimits(BodyRules::Strict),
      [&received](HttpRequest request, Responder respond) {
        respond({.body = std::to_string(request.body.size())});
        received.set_value(request.bodyFile);
      },
      [&folder](const HttpRequest&) { return HeadDecision::bodyToFile(folder.path(), 64 * 1024); });

  const std::string body(40000, 'x');
  const auto reply = exchange(server.port(), "PUT /fichier HTTP/1.1\r\nContent-Length: 40000\r\n\r\n" + body);
  EXPECT_EQ(reply.body, "0") << "nothing of it kept in memory";
  auto file = receivedFile.get();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->size(), body.size());
  EXPECT_EQ(file->path().parent_path(), folder.path());
  // The stored file is readable and writable by its owner only.
  EXPECT_EQ(std::filesystem::status(file->path()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::ifstream stored(file->path(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), body);
  const auto path = file->path();
  // Dropping the last shared_ptr deletes the file.
  file.reset();
  EXPECT_FALSE(std::filesystem::exists(path)) << "removed with its last holder";

  // 65537 is one byte over the 65536 cap, so 413 comes before any file is made and the folder
  // stays empty.
  EXPECT_EQ(exchange(server.port(), "PUT /fichier HTTP/1.1\r\nContent-Length: 65537\r\n\r\n").status, 413);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(HttpServer, ASlowReaderGetsAllOfALongAnswer) {
  const std::string big(4 * 1024 * 1024, 'z');
  HttpServerOptions options;
  options.idleTimeout = 1s;
  HttpServer server = startServer(options, [&big](HttpRequest, Responder respond) { respond({.body = big}); });
  // A 32 KiB receive buffer makes the server wait on its writes; the 1 s idle time-out must not
  // cut an answer that keeps moving.
  RawConnection reader(server.port(), {.receiveBuffer = 32 * 1024});
  reader.send("GET / HTTP/1.1\r\n\r\n");
  // 4 MiB, 32 KiB at most every 10 ms, takes over 1.28 s: past one idle
  // time.
  const auto reply = lexora::testing::parseReply(reader.receiveSlowly(32 * 1024, 10ms));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body.size(), big.size());
}

TEST(HttpServer, AHandlerThatThrowsCostsOnlyItsConnection) {
  HttpServer server = startServer({}, [](HttpRequest request, Responder respond) {
    if (request.path == "/panne") throw std::runtime_error("panne");
    echo(std::move(request), std::move(respond));
  });
  // The throwing handler's connection closes with no answer (status 0); three such failures
  // followed by a served /ok show the server carries on.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(exchange(server.port(), "GET /panne HTTP/1.1\r\n\r\n").status, 0);
  EXPECT_EQ(exchange(server.port(), "GET /ok HTTP/1.1\r\n\r\n").body, "GET /ok ? 0:");
}

}  // namespace
}  // namespace lexora::http
