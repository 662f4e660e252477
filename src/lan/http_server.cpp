/*
 * Runs a small asio HTTP server that answers one request per connection. An accept loop gives each
 * socket its own strand and a Connection, which reads until the blank line, reads the body up to
 * Content-Length (capped by maxBodyBytes), hands the request to the handler, writes one response
 * and closes. One timer bounds each read and write, and it is cancelled while the handler works.
 * The options and handler are immutable and shared by every connection, and Impl owns the
 * io_context and the threads that run it.
 */
#include "lan/http_server.h"

#include <asio.hpp>

#include <algorithm>
#include <array>
#include <thread>
#include <vector>

namespace lexora::lan {

namespace {

using asio::ip::tcp;

constexpr std::size_t kReadChunk = 4096;
constexpr std::chrono::milliseconds kAcceptRetryDelay{60};

// What the connections of one server share. Held by each connection, so that
// a responder kept by slow work never outlives it.
struct ServerSettings {
  HttpServerOptions options;
  RequestHandler handler;
};

// One accepted connection, on its own strand: head, body, one response, close.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  // Holding the settings keeps the handler alive for as long as any connection or responder is.
  Connection(tcp::socket socket, std::shared_ptr<const ServerSettings> settings)
      : socket_(std::move(socket)),
        deadline_(socket_.get_executor()),
        settings_(std::move(settings)) {}

  void start() {
    std::error_code ignored;
    // If the peer cannot be read, the error is ignored and the connection still goes on.
    request_.peerAddress = socket_.remote_endpoint(ignored).address().to_string();
    readHead();
  }

 private:
  const HttpServerOptions& options() const { return settings_->options; }
  bool strict() const { return options().bodyRules == BodyRules::Strict; }

  // Closes the connection when the next read or write does not end in time.
  void armDeadline() {
    // Each call moves the expiry, so the timeout applies to the single read or write that follows,
    // not to the whole request.
    deadline_.expires_after(options().idleTimeout);
    deadline_.async_wait([self = shared_from_this()](const std::error_code& error) {
      // A wait that a rearm or a cancel has replaced sees operation_aborted and closes nothing.
      if (!error) self->close();
    });
  }

  void readHead() {
    armDeadline();
    socket_.async_read_some(asio::buffer(chunk_),
                            [self = shared_from_this()](const std::error_code& error, std::size_t size) {
                              self->onHeadBytes(error, size);
                            });
  }

  void onHeadBytes(const std::error_code& error, std::size_t size) {
    if (error) return close();
    // The search restarts three bytes back, so a "\r\n\r\n" split across reads is found: an old
    // buffer ending "\r\n\r" plus a new "\n" matches.
    const std::size_t searchFrom = received_.size() >= 3 ? received_.size() - 3 : 0;
    received_.append(chunk_.data(), size);
    const auto end = received_.find("\r\n\r\n", searchFrom);
    if (end == std::string::npos) {
      // An oversized head with no end in sight is closed without an answer.
      if (received_.size() > options().maxHeadBytes) return close();
      return readHead();
    }
    auto head = parseRequestHead(std::string_view(received_).substr(0, end));
    if (!head) return respond(plainStatus(400));
    head->peerAddress = std::move(request_.peerAddress);
    // Bytes already read past the blank line are the start of the body.
    head->body = received_.substr(end + 4);
    request_ = std::move(*head);
    received_ = std::string();

    // Without Content-Length, bodyLength_ stays 0, so any bytes after the head are dropped and the
    // request is dispatched at once.
    if (const std::string* declared = request_.header("content-length")) {
      const auto length = parseContentLength(*declared);
      if (strict() && !length) return respond(plainStatus(400));
      // When lenient, a non-numeric length counts as 0, and one over the cap is cut to it: with a
      // 4 MiB cap, a declared 10 MiB reads 4 MiB.
      if (strict() && *length > options().maxBodyBytes) return respond(plainStatus(413));
      bodyLength_ = static_cast<std::size_t>(std::min<std::uint64_t>(length.value_or(0), options().maxBodyBytes));
    }
    if (request_.body.size() >= bodyLength_) {
      // Trims bytes read beyond the declared length.
      request_.body.resize(bodyLength_);
      return dispatch();
    }
    readBody();
  }

  void readBody() {
    armDeadline();
    socket_.async_read_some(asio::buffer(chunk_),
                            [self = shared_from_this()](const std::error_code& error, std::size_t size) {
                              self->onBodyBytes(error, size);
                            });
  }

  void onBodyBytes(const std::error_code& error, std::size_t size) {
    // When lenient, end of stream or any read error dispatches whatever body arrived.
    if (error) {
      if (strict()) return respond(plainStatus(400));
      return dispatch();
    }
    // Here the body is shorter than bodyLength_, so the subtraction cannot wrap, and bytes past
    // the length are not kept.
    request_.body.append(chunk_.data(), std::min(size, bodyLength_ - request_.body.size()));
    if (request_.body.size() < bodyLength_) return readBody();
    dispatch();
  }

  // Hands the request over; the connection waits, without a deadline, for the
  // responder, which comes back to this strand to write.
  void dispatch() {
    // Without this cancel, a slow handler would have its connection closed under it.
    deadline_.cancel();
    auto self = shared_from_this();
    settings_->handler(std::move(request_), [self](HttpResponse response) {
      // Posting to the socket's strand keeps respond serialized with the connection's other
      // handlers, whatever thread the responder is called on.
      asio::post(self->socket_.get_executor(), [self, response = std::move(response)]() mutable {
        self->respond(std::move(response));
      });
    });
  }

  void respond(HttpResponse response) {
    // Only the first answer is written; a later call to the responder does nothing.
    if (answered_) return;
    answered_ = true;
    // output_ is a member so the buffer outlives the asynchronous write.
    output_ = serializeResponse(response);
    armDeadline();
    // The connection closes whether the write succeeds or fails.
    asio::async_write(socket_, asio::buffer(output_),
                      [self = shared_from_this()](const std::error_code&, std::size_t) { self->close(); });
  }

  void close() {
    std::error_code ignored;
    deadline_.cancel();
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

  tcp::socket socket_;
  asio::steady_timer deadline_;
  std::shared_ptr<const ServerSettings> settings_;
  std::array<char, kReadChunk> chunk_{};
  std::string received_;
  HttpRequest request_;
  std::size_t bodyLength_ = 0;
  std::string output_;
  bool answered_ = false;
};

}  // namespace

struct HttpServer::Impl {
  std::shared_ptr<const ServerSettings> settings;
  asio::io_context io;
  tcp::acceptor acceptor{io};
  asio::steady_timer acceptRetry{io};
  std::uint16_t port = 0;
  std::vector<std::thread> threads;
  bool stopped = false;

  ~Impl() { stop(); }

  void stop() {
    if (stopped) return;
    stopped = true;
    // run returns in every thread, and pending handlers are abandoned rather than run.
    io.stop();
    for (auto& thread : threads) thread.join();
    std::error_code ignored;
    acceptor.close(ignored);
  }

  void accept() {
    // One strand per socket: a connection's handlers never overlap, while separate connections use
    // separate threads.
    acceptor.async_accept(asio::make_strand(io), [this](const std::error_code& error, tcp::socket socket) {
      if (error == asio::error::operation_aborted) return;
      if (error) {
        // Out of descriptors, for instance: wait a little rather than spin.
        acceptRetry.expires_after(kAcceptRetryDelay);
        acceptRetry.async_wait([this](const std::error_code& waited) {
          if (!waited) accept();
        });
        return;
      }
      // Only the shared pointers in pending handlers own the connection, and it is destroyed once
      // none remain.
      std::make_shared<Connection>(std::move(socket), settings)->start();
      accept();
    });
  }
};

HttpServer::HttpServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HttpServer::HttpServer(HttpServer&&) noexcept = default;
HttpServer& HttpServer::operator=(HttpServer&&) noexcept = default;
HttpServer::~HttpServer() = default;

Result<HttpServer> HttpServer::start(const HttpServerOptions& options, RequestHandler handler) {
  auto impl = std::make_unique<Impl>();
  impl->settings = std::make_shared<const ServerSettings>(ServerSettings{options, std::move(handler)});

  std::error_code error;
  const auto address = asio::ip::make_address(options.address, error);
  if (error) return Error{error.message(), ErrorKind::Failure};
  const tcp::endpoint endpoint(address, options.port);
  impl->acceptor.open(endpoint.protocol(), error);
  if (!error) impl->acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) impl->acceptor.bind(endpoint, error);
  if (!error) impl->acceptor.listen(asio::socket_base::max_listen_connections, error);
  // Read back so that port 0 reports the port the system chose.
  if (!error) impl->port = impl->acceptor.local_endpoint(error).port();
  if (error) return Error{error.message(), ErrorKind::Failure};

  // Queued before the threads start, so io.run has work and does not return at once.
  impl->accept();
  // At least one thread, even when threads is zero or negative.
  for (int i = 0; i < std::max(1, options.threads); ++i) {
    impl->threads.emplace_back([io = &impl->io] { io->run(); });
  }
  return HttpServer(std::move(impl));
}

std::uint16_t HttpServer::port() const { return impl_->port; }

// A moved-from server holds no Impl, so stop then does nothing.
void HttpServer::stop() {
  if (impl_) impl_->stop();
}

}  // namespace lexora::lan
