#pragma once

#include "core/result.h"
#include "http/http_request.h"
#include "http/http_response.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lexora::http {

// How a request body is read.
enum class BodyRules {
  // A Content-Length that is not a number is a bad request (400), one above
  // the cap is refused (413), a body cut short by the peer is a bad request.
  Strict,
  // A Content-Length that is not a number counts as 0, one above the cap
  // reads the cap, and a body cut short is handled with the bytes received.
  Lenient,
};

struct HttpServerOptions {
  std::string address = "127.0.0.1";
  std::uint16_t port = 0;  // 0: a port chosen by the system
  int threads = 2;
  std::size_t maxHeadBytes = 65535;
  // The body cap of every request when no head handler decides otherwise.
  std::size_t maxBodyBytes = 4 * 1024 * 1024;
  BodyRules bodyRules = BodyRules::Strict;
  // Open connections, in all and from one peer address. A new connection
  // over the peer cap takes the place of that peer's oldest one still sending
  // its head, else it is closed at once. One over the total cap takes the
  // place of a connection of a peer that holds more than its own: the oldest
  // one still sending its head or already answered, else, from a peer holding
  // at least two more, that peer's oldest one still sending its body; else it
  // is closed at once. So peers that fill every slot with slow requests leave
  // room for a device that has few.
  std::size_t maxConnections = 256;
  std::size_t maxConnectionsPerPeer = 64;
  // The whole head must arrive within this time, however it trickles in.
  std::chrono::milliseconds headTimeout{10000};
  // The whole body must arrive, from the end of the head, within this time,
  // or within the time its length takes at `minBodyBytesPerSecond` when that
  // is longer, however it trickles in.
  std::chrono::milliseconds bodyTimeout{10000};
  std::uint64_t minBodyBytesPerSecond = 64 * 1024;
  // A body read or an answer written that makes no progress for this long
  // closes the connection; each chunk that moves sets the time again.
  std::chrono::milliseconds idleTimeout{5000};
};

// What to do with a request whose head is read, decided before any body.
struct HeadDecision {
  // Set: sent at once; the body, if any, is never kept.
  std::optional<HttpResponse> answer;
  // The largest body accepted (see BodyRules for one announced above it).
  std::uint64_t maxBodyBytes = 0;
  // Set: the body goes to a BodyFile in this folder, not into memory.
  std::optional<std::filesystem::path> bodyFolder;

  static HeadDecision answerNow(HttpResponse response) { return {.answer = std::move(response)}; }
  static HeadDecision readBody(std::uint64_t maxBytes) { return {.maxBodyBytes = maxBytes}; }
  static HeadDecision bodyToFile(std::filesystem::path folder, std::uint64_t maxBytes) {
    return {.maxBodyBytes = maxBytes, .bodyFolder = std::move(folder)};
  }
};

// Hands the response to the connection; may be called from any thread, once.
using Responder = std::function<void(HttpResponse)>;
// Called on an I/O thread for every head that passed the server's own
// checks; `contentLength` is set, the body not yet read. It must be quick.
using HeadHandler = std::function<HeadDecision(const HttpRequest&)>;
// Called on an I/O thread for every complete request. It must not block:
// slow work goes elsewhere and answers through the responder when done.
using RequestHandler = std::function<void(HttpRequest, Responder)>;

// A small HTTP/1.1 server: one request per connection, each answered and then
// closed. The head is checked before any body is read: a malformed head, two
// Host headers or two Content-Length headers get 400, a head over the cap
// 431, a chunked body 411 and any other transfer coding 501; a head that does
// not arrive in time closes the connection without an answer.
class HttpServer {
 public:
  // Listens on the address and port and starts the I/O threads; the failure
  // carries the system's text. Without a head handler, every request has its
  // body read into memory up to `maxBodyBytes`.
  static Result<HttpServer> start(const HttpServerOptions& options, RequestHandler handler,
                                  HeadHandler onHead = {});
  HttpServer(HttpServer&&) noexcept;
  HttpServer& operator=(HttpServer&&) noexcept;
  ~HttpServer();

  std::uint16_t port() const;

  // Stops listening and ends the I/O threads; requests in flight are dropped.
  // Responders called afterwards do nothing, as long as this object lives.
  // Not to be called from a request handler.
  void stop();

 private:
  struct Impl;
  explicit HttpServer(std::unique_ptr<Impl> impl);

  std::unique_ptr<Impl> impl_;
};

}  // namespace lexora::http
