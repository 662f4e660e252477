#pragma once

#include "core/result.h"
#include "lan/http_request.h"
#include "lan/http_response.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lexora::lan {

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
  std::size_t maxBodyBytes = 4 * 1024 * 1024;
  BodyRules bodyRules = BodyRules::Strict;
  // A connection silent for this long while being read, or stuck this long
  // while being written, is closed without an answer.
  std::chrono::milliseconds idleTimeout{5000};
};

// Hands the response to the connection; may be called from any thread, once.
using Responder = std::function<void(HttpResponse)>;
// Called on an I/O thread for every complete request. It must not block:
// slow work goes elsewhere and answers through the responder when done.
using RequestHandler = std::function<void(HttpRequest, Responder)>;

// A small HTTP/1.1 server: one request per connection, each answered and then
// closed. A malformed head gets 400; a head that never ends, or grows past the
// cap, closes the connection without an answer.
class HttpServer {
 public:
  // Listens on the address and port and starts the I/O threads; the failure
  // carries the system's text.
  static Result<HttpServer> start(const HttpServerOptions& options, RequestHandler handler);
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

}  // namespace lexora::lan
