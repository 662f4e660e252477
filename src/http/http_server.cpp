#include "http/http_server.h"

#include "core/characters.h"
#include "http/body_file.h"

#include <asio.hpp>

#include <algorithm>
#include <array>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace lexora::http {

namespace {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 4096;
constexpr std::size_t kWriteChunk = 64 * 1024;
// A send buffer of this size wakes a waiting write often enough for the idle
// deadline to see a slow reader's progress; the system's own may grow to
// megabytes, which such a reader takes longer than the deadline to free.
constexpr int kSendBuffer = 256 * 1024;
constexpr std::chrono::milliseconds kAcceptRetryDelay{60};

class Connection;

// What a connection is doing, which decides whether a newcomer may take its
// place: one sending its head or already answered costs nothing to drop, one
// sending its body loses only its own request, one handed to the handler or
// writing its answer is never dropped.
enum class Phase { Head, Body, Busy, Answered };

// The open connections, in the order they were accepted, with their count in
// all and per peer address; it decides who may come in.
class ConnectionRegistry {
 public:
  struct Entry {
    std::weak_ptr<Connection> connection;
    std::string peer;
    Phase phase = Phase::Head;
    bool evicted = false;
  };
  using Ticket = std::list<Entry>::iterator;

  explicit ConnectionRegistry(const HttpServerOptions& options)
      : maxTotal_(std::max<std::size_t>(1, options.maxConnections)),
        maxPerPeer_(std::max<std::size_t>(1, options.maxConnectionsPerPeer)) {}

  // Lets a connection in, or nullopt when it must be closed at once; over a
  // cap it takes the place of another (see HttpServerOptions), given in
  // `victim`.
  std::optional<Ticket> admit(const std::shared_ptr<Connection>& connection, const std::string& peer,
                              std::shared_ptr<Connection>& victim) {
    std::lock_guard lock(mutex_);
    const std::size_t held = heldBy(peer);
    if (held >= maxPerPeer_ || total_ >= maxTotal_) {
      const auto place = held >= maxPerPeer_ ? placeOfSamePeer(peer) : placeOfHeavierPeer(held);
      if (place == open_.end()) return std::nullopt;
      place->evicted = true;
      forget(place->peer);
      victim = place->connection.lock();
    }
    ++total_;
    ++perPeer_[peer];
    return open_.insert(open_.end(), Entry{connection, peer});
  }

  void setPhase(Ticket ticket, Phase phase) {
    std::lock_guard lock(mutex_);
    ticket->phase = phase;
  }

  void release(Ticket ticket) {
    std::lock_guard lock(mutex_);
    if (!ticket->evicted) forget(ticket->peer);
    open_.erase(ticket);
  }

 private:
  static bool cheapToDrop(const Entry& entry) {
    return !entry.evicted && (entry.phase == Phase::Head || entry.phase == Phase::Answered);
  }

  std::size_t heldBy(const std::string& peer) const {
    const auto found = perPeer_.find(peer);
    return found == perPeer_.end() ? 0 : found->second;
  }

  Ticket placeOfSamePeer(const std::string& peer) {
    return std::find_if(open_.begin(), open_.end(),
                        [&](const Entry& entry) { return cheapToDrop(entry) && entry.peer == peer; });
  }

  // A newcomer whose peer holds `held` connections.
  Ticket placeOfHeavierPeer(std::size_t held) {
    const auto cheap = std::find_if(open_.begin(), open_.end(), [&](const Entry& entry) {
      return cheapToDrop(entry) && heldBy(entry.peer) > held;
    });
    if (cheap != open_.end()) return cheap;
    // Two more at least, so that two peers never take a body's place in turn.
    Ticket chosen = open_.end();
    std::size_t most = held + 1;
    for (auto entry = open_.begin(); entry != open_.end(); ++entry) {
      if (entry->evicted || entry->phase != Phase::Body) continue;
      if (const std::size_t count = heldBy(entry->peer); count > most) {
        most = count;
        chosen = entry;
      }
    }
    return chosen;
  }

  void forget(const std::string& peer) {
    --total_;
    if (--perPeer_[peer] == 0) perPeer_.erase(peer);
  }

  const std::size_t maxTotal_;
  const std::size_t maxPerPeer_;
  std::mutex mutex_;
  std::list<Entry> open_;
  std::map<std::string, std::size_t> perPeer_;
  std::size_t total_ = 0;
};

// What the connections of one server share. Held by each connection, so that
// a responder kept by slow work never outlives it.
struct ServerSettings {
  ServerSettings(HttpServerOptions serverOptions, RequestHandler requestHandler, HeadHandler headHandler)
      : options(std::move(serverOptions)),
        handler(std::move(requestHandler)),
        onHead(std::move(headHandler)),
        registry(options) {}

  HttpServerOptions options;
  RequestHandler handler;
  HeadHandler onHead;
  ConnectionRegistry registry;
};

// The time a body of that length may take from the end of its head.
std::chrono::milliseconds bodyAllowance(const HttpServerOptions& options, std::uint64_t length) {
  const std::uint64_t rate = std::max<std::uint64_t>(1, options.minBodyBytesPerSecond);
  const std::chrono::milliseconds byRate(length / rate * 1000 + length % rate * 1000 / rate);
  return std::max(options.bodyTimeout, byRate);
}

// The status for a head the server cannot take whatever the route: a body
// in a transfer coding (none is read here), or ambiguous framing or host.
std::optional<int> framingRefusal(const HttpRequest& request) {
  if (const std::string* coding = request.header("transfer-encoding")) {
    std::string last = core::lowerAscii(*coding);
    last.erase(0, last.rfind(',') == std::string::npos ? 0 : last.rfind(',') + 1);
    last.erase(0, std::min(last.size(), last.find_first_not_of(" \t")));
    return last == "chunked" ? 411 : 501;
  }
  // Identical repeats are refused as well: no client sends them.
  if (request.headerCount("content-length") > 1 || request.headerCount("host") > 1) return 400;
  return std::nullopt;
}

// One accepted connection, on its own strand: head, body, one response, close.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, std::shared_ptr<ServerSettings> settings, std::string peer)
      : socket_(std::move(socket)), deadline_(socket_.get_executor()), settings_(std::move(settings)) {
    request_.peerAddress = std::move(peer);
  }

  ~Connection() { leaveRegistry(); }

  void admitted(ConnectionRegistry::Ticket ticket) { ticket_ = ticket; }

  void start() {
    armDeadline(options().headTimeout);
    readHead();
  }

  // Ends the connection from another strand.
  void closeSoon() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->close(); });
  }

 private:
  const HttpServerOptions& options() const { return settings_->options; }
  bool strict() const { return options().bodyRules == BodyRules::Strict; }

  void armDeadline(std::chrono::milliseconds delay) { armDeadlineAt(Clock::now() + delay); }

  // Closes the connection when the deadline passes first.
  void armDeadlineAt(Clock::time_point when) {
    deadline_.expires_at(when);
    deadline_.async_wait([self = shared_from_this()](const std::error_code& error) {
      if (!error) self->close();
    });
  }

  template <class Then>
  void readSome(Then then) {
    socket_.async_read_some(asio::buffer(chunk_), [self = shared_from_this(), then](const std::error_code& error,
                                                                                   std::size_t size) {
      (self.get()->*then)(error, size);
    });
  }

  void readHead() { readSome(&Connection::onHeadBytes); }

  void onHeadBytes(const std::error_code& error, std::size_t size) {
    if (error) return close();
    const std::size_t searchFrom = received_.size();
    received_.append(chunk_.data(), size);
    const auto end = findHeadEnd(received_, searchFrom);
    if (!end) {
      if (received_.size() > options().maxHeadBytes) return respond(plainStatus(431));
      return readHead();
    }
    if (end->headLength > options().maxHeadBytes) return respond(plainStatus(431));
    setPhase(Phase::Body);
    auto head = parseRequestHead(std::string_view(received_).substr(0, end->headLength));
    if (!head) return respond(plainStatus(400));
    head->peerAddress = std::move(request_.peerAddress);
    request_ = std::move(*head);
    const std::string rest = received_.substr(end->bodyStart);
    received_ = std::string();
    onHead(rest);
  }

  void onHead(std::string_view firstBodyBytes) {
    if (const auto refused = framingRefusal(request_)) return respond(plainStatus(*refused));
    std::optional<std::uint64_t> length = 0;
    if (const std::string* declared = request_.header("content-length")) length = parseContentLength(*declared);
    if (!length && strict()) return respond(plainStatus(400));
    request_.contentLength = length.value_or(0);
    // Nothing more is to come from a peer that announced no body.
    requestRead_ = request_.contentLength == 0;

    HeadDecision decision = settings_->onHead ? settings_->onHead(request_)
                                              : HeadDecision::readBody(options().maxBodyBytes);
    if (decision.answer) return respond(std::move(*decision.answer));
    if (request_.contentLength > decision.maxBodyBytes) {
      if (strict()) return respond(plainStatus(413));
      request_.contentLength = decision.maxBodyBytes;
    }
    bodyLeft_ = request_.contentLength;
    bodyEnd_ = Clock::now() + bodyAllowance(options(), bodyLeft_);
    if (decision.bodyFolder) {
      auto file = BodyFile::create(*decision.bodyFolder);
      if (!file) return respond(plainStatus(500));
      bodyFile_ = std::make_unique<BodyFile>(std::move(file).value());
    } else {
      request_.body.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(bodyLeft_, kWriteChunk)));
    }
    takeBody(firstBodyBytes);
  }

  void takeBody(std::string_view bytes) {
    bytes = bytes.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), bodyLeft_)));
    if (bodyFile_) {
      if (!bodyFile_->append(bytes)) return respond(plainStatus(500));
    } else {
      request_.body.append(bytes);
    }
    bodyLeft_ -= bytes.size();
    if (bodyLeft_ == 0) return dispatch();
    armDeadlineAt(std::min(Clock::now() + options().idleTimeout, bodyEnd_));
    readSome(&Connection::onBodyBytes);
  }

  void onBodyBytes(const std::error_code& error, std::size_t size) {
    if (!error) return takeBody(std::string_view(chunk_.data(), size));
    if (strict()) return respond(plainStatus(400));
    dispatch();
  }

  // Hands the request over; the connection waits, without a deadline, for the
  // responder, which comes back to this strand to write.
  void dispatch() {
    deadline_.cancel();
    setPhase(Phase::Busy);
    requestRead_ = true;
    if (bodyFile_) {
      bodyFile_->finish();
      request_.bodyFile = std::move(bodyFile_);
    }
    auto self = shared_from_this();
    settings_->handler(std::move(request_), [self](HttpResponse response) {
      asio::post(self->socket_.get_executor(), [self, response = std::move(response)]() mutable {
        self->respond(std::move(response));
      });
    });
  }

  void respond(HttpResponse response) {
    if (answered_) return;
    answered_ = true;
    setPhase(Phase::Busy);
    bodyFile_.reset();
    response_ = std::move(response);
    head_ = serializeHead(response_);
    writeNext();
  }

  // The answer goes out in chunks, each given the idle time to leave, so a
  // slow reader that keeps reading gets all of it.
  void writeNext() {
    const bool body = !response_.omitBody;
    const std::string_view parts[] = {head_, body ? response_.body : std::string_view(),
                                      body && response_.sharedTail ? *response_.sharedTail : std::string_view(),
                                      body ? response_.ending : std::string_view()};
    std::size_t offset = written_;
    std::string_view part;
    for (const std::string_view candidate : parts) {
      if (offset < candidate.size()) {
        part = candidate.substr(offset, kWriteChunk);
        break;
      }
      offset -= candidate.size();
    }
    if (part.empty()) return afterAnswer();
    armDeadline(options().idleTimeout);
    socket_.async_write_some(asio::buffer(part.data(), part.size()),
                             [self = shared_from_this()](const std::error_code& error, std::size_t size) {
                               if (error) return self->close();
                               self->written_ += size;
                               self->writeNext();
                             });
  }

  // A peer answered before it finished sending would lose the answer to a
  // reset if the connection closed on its unread bytes: say we are done,
  // then drop what it still sends, for a bounded time.
  void afterAnswer() {
    if (requestRead_) return close();
    std::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    setPhase(Phase::Answered);
    lingerEnd_ = Clock::now() + options().headTimeout;
    drain();
  }

  void drain() {
    if (Clock::now() >= lingerEnd_) return close();
    armDeadline(options().idleTimeout);
    readSome(&Connection::onDrained);
  }

  void onDrained(const std::error_code& error, std::size_t) {
    if (error) return close();
    drain();
  }

  void setPhase(Phase phase) {
    if (ticket_) settings_->registry.setPhase(*ticket_, phase);
  }

  // Frees the slot before the peer can see the close, so that a peer that
  // opens its next connection on seeing it finds the slot free.
  void leaveRegistry() {
    if (ticket_) settings_->registry.release(*ticket_);
    ticket_.reset();
  }

  void close() {
    leaveRegistry();
    std::error_code ignored;
    deadline_.cancel();
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

  tcp::socket socket_;
  asio::steady_timer deadline_;
  std::shared_ptr<ServerSettings> settings_;
  std::optional<ConnectionRegistry::Ticket> ticket_;
  std::array<char, kReadChunk> chunk_{};
  std::string received_;
  HttpRequest request_;
  std::uint64_t bodyLeft_ = 0;
  Clock::time_point bodyEnd_;
  std::unique_ptr<BodyFile> bodyFile_;
  bool requestRead_ = false;
  bool answered_ = false;
  HttpResponse response_;
  std::string head_;
  std::size_t written_ = 0;
  Clock::time_point lingerEnd_;
};

}  // namespace

struct HttpServer::Impl {
  std::shared_ptr<ServerSettings> settings;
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
    io.stop();
    for (auto& thread : threads) thread.join();
    std::error_code ignored;
    acceptor.close(ignored);
  }

  // An exception out of a handler ends only the connection it served.
  void run() {
    while (true) {
      try {
        io.run();
        return;
      } catch (...) {
      }
    }
  }

  void accept() {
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
      admit(std::move(socket));
      accept();
    });
  }

  void admit(tcp::socket socket) {
    std::error_code unknown;
    std::string peer = socket.remote_endpoint(unknown).address().to_string();
    if (unknown) return;
    socket.set_option(asio::socket_base::send_buffer_size(kSendBuffer), unknown);
    auto connection = std::make_shared<Connection>(std::move(socket), settings, peer);
    std::shared_ptr<Connection> victim;
    const auto ticket = settings->registry.admit(connection, peer, victim);
    if (!ticket) return;
    connection->admitted(*ticket);
    if (victim) victim->closeSoon();
    connection->start();
  }
};

HttpServer::HttpServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HttpServer::HttpServer(HttpServer&&) noexcept = default;
HttpServer& HttpServer::operator=(HttpServer&&) noexcept = default;
HttpServer::~HttpServer() = default;

Result<HttpServer> HttpServer::start(const HttpServerOptions& options, RequestHandler handler, HeadHandler onHead) {
  auto impl = std::make_unique<Impl>();
  impl->settings = std::make_shared<ServerSettings>(options, std::move(handler), std::move(onHead));

  std::error_code error;
  const auto address = asio::ip::make_address(options.address, error);
  if (error) return Error{error.message(), ErrorKind::Failure};
  const tcp::endpoint endpoint(address, options.port);
  impl->acceptor.open(endpoint.protocol(), error);
  if (!error) impl->acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) impl->acceptor.bind(endpoint, error);
  if (!error) impl->acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (!error) impl->port = impl->acceptor.local_endpoint(error).port();
  if (error) return Error{error.message(), ErrorKind::Failure};

  impl->accept();
  for (int i = 0; i < std::max(1, options.threads); ++i) {
    impl->threads.emplace_back([impl = impl.get()] { impl->run(); });
  }
  return HttpServer(std::move(impl));
}

std::uint16_t HttpServer::port() const { return impl_->port; }

void HttpServer::stop() {
  if (impl_) impl_->stop();
}

}  // namespace lexora::http
