/*
 * Runs the local Wi-Fi side of the app. An HTTP server's head callback (decide) answers preflight
 * requests, interface files and 405s at once. Its request handler sends computation posts to one
 * thread pool and the routed team requests to another. Team requests read and change the shared
 * WifiState under runtime_.mutex. State texts a route asks to save are numbered and handed to a
 * single writer, so only the newest reaches disk. The principal pushes snapshots in through
 * updateSnapshot, which compares row texts with the previous ones before applying them. stop waits
 * for every counted task before the HTTP server is freed.
 */
#include "lan/lan_server.h"

#include "core/bounded_json.h"
#include "core/text.h"
#include "lan/gzip_stream.h"
#include "lan/secondary_interface.h"
#include "lan/team_routes.h"
#include "lan/wifi_state_file.h"
#include "security/random.h"

#include <asio/post.hpp>

#include <array>
#include <exception>
#include <utility>

namespace lexora::lan {

namespace {

// Passed to security::newSaltHex for every session token when the options bring no generator of
// their own.
constexpr std::size_t kTokenBytes = 32;
// Names this run of the server, so that a revision of another never passes
// for one of its own.
constexpr std::size_t kInstanceBytes = 8;

using RouteHandler = TeamReply (*)(WifiState&, const HttpRequest&, const Json&, const TeamContext&);

// A body that is not a JSON object reads as an empty one.
Json requestObject(const HttpRequest& request) {
  // A failed parse and a parse giving a non-object both fall back, so a body of [1,2] or plain
  // text reaches the route handlers as {}.
  auto parsed = core::parseBoundedJson(request.body);
  if (!parsed || !parsed->is_object()) return Json::object();
  return std::move(*parsed);
}

// When the reply carries a shared tail, the response keeps an aliasing pointer to its text: it
// points at the text but keeps the whole SharedSnapshot alive, so every device's answer uses one
// copy.
HttpResponse jsonResponse(TeamReply reply) {
  HttpResponse response{.status = reply.status, .contentType = std::string(kJsonType), .body = std::move(reply.body)};
  if (reply.sharedTail) {
    const auto& shared = reply.sharedTail;
    response.sharedTail = std::shared_ptr<const std::string>(shared, &shared->text());
  }
  return response;
}

// A snapshot's whole tables go out deflated once for every device (about a
// tenth of their text): only the device's own head is deflated here.
HttpResponse gzipResponse(TeamReply reply) {
  // The gzip stream is assembled from three parts: the gzip header plus this head, the tail's
  // deflated bytes, and an ending whose checksum combines the head's sum followed by the tail's.
  // Expects reply.sharedTail to be set; serve only calls this when it is.
  const DeflatedPiece head = deflatePiece(reply.body);
  const auto& shared = reply.sharedTail;
  HttpResponse response{.status = reply.status,
                        .contentType = std::string(kJsonType),
                        .body = std::string(gzipHead()) + head.bytes,
                        .sharedTail = std::shared_ptr<const std::string>(shared, &shared->deflated().bytes),
                        .ending = gzipEnding(followedBy(head.sum, shared->deflated().sum))};
  // Tells the browser to inflate the body before reading the JSON.
  response.extraHeaders.push_back({.name = "Content-Encoding", .value = "gzip"});
  return response;
}

// Depth is checked before Json::parse runs, so overly nested text is refused without being parsed;
// a parser exception becomes an Error carrying its message.
Result<Json> parseSnapshot(std::string_view text) {
  if (!core::nestsWithin(text)) return Error{"Snapshot JSON invalide : imbrication trop profonde."};
  try {
    return Json::parse(text);
  } catch (const Json::exception& error) {
    return Error{std::string("Snapshot JSON invalide : ") + error.what()};
  }
}

}  // namespace

// One row of the route table; a null handle marks a route that serve hands to storeChange.
struct TeamRoute {
  std::string_view method;
  std::string_view path;
  RouteHandler handle;
};

namespace {

const std::array<TeamRoute, 7>& routes() {
  // A function-local static, built once on first use; findRoute returns pointers into it that stay
  // valid for the whole run.
  static const std::array<TeamRoute, 7> table{{
      {"GET", "/api/wifi/info",
       [](WifiState& state, const HttpRequest&, const Json&, const TeamContext&) { return teamInfo(state); }},
      {"GET", "/api/wifi/salt",
       [](WifiState& state, const HttpRequest& request, const Json&, const TeamContext&) {
         return teamSalt(state, request.query);
       }},
      {"POST", "/api/wifi/login",
       [](WifiState& state, const HttpRequest&, const Json& body, const TeamContext& context) {
         return teamLogin(state, body, context);
       }},
      {"POST", "/api/wifi/logout",
       [](WifiState& state, const HttpRequest&, const Json&, const TeamContext& context) {
         return teamLogout(state, context);
       }},
      {"GET", "/api/wifi/snapshot",
       [](WifiState& state, const HttpRequest& request, const Json&, const TeamContext& context) {
         return teamSnapshot(state, context, request.query);
       }},
      // Served by LanServer::storeChange, around the principal's write.
      {"POST", "/api/wifi/mutate", nullptr},
      {"POST", "/api/wifi/rejoindre",
       [](WifiState& state, const HttpRequest&, const Json& body, const TeamContext& context) {
         return teamJoin(state, body, context);
       }},
  }};
  return table;
}

const TeamRoute* findRoute(const HttpRequest& request) {
  // Linear scan with exact matches on both method and path, so a GET on a POST-only path finds
  // nothing here.
  for (const auto& route : routes()) {
    if (route.method == request.method && route.path == request.path) return &route;
  }
  return nullptr;
}

// Other methods fall through, as for the routes: GET and HEAD to the
// interface files, the rest to 405.
bool isComputation(const HttpRequest& request) {
  return request.method == "POST" && request.path.starts_with(kComputationPrefix);
}

// A browser may send no body at all for a computation that takes nothing.
Result<Json> computationBody(std::string_view body) {
  // A body of only whitespace counts as {}; anything else must parse as an object, or compute
  // answers 400.
  if (core::trimText(body).empty()) return Json::object();
  return core::parseRequestObject(body);
}

}  // namespace

// Binds every interface so other devices on the network can reach the server. Lenient rules mean a
// non-numeric Content-Length counts as 0 and one above kMaxTeamBodyBytes reads only up to the cap.
HttpServerOptions lanHttpOptions() {
  HttpServerOptions options;
  options.address = "0.0.0.0";
  options.maxHeadBytes = 65535;
  options.maxBodyBytes = kMaxTeamBodyBytes;
  options.bodyRules = BodyRules::Lenient;
  options.maxConnections = 64;
  options.maxConnectionsPerPeer = 16;
  options.headTimeout = std::chrono::seconds(5);
  options.bodyTimeout = std::chrono::seconds(5);
  options.idleTimeout = std::chrono::seconds(5);
  return options;
}

// Each pool gets at least one thread: a workerThreads of 0 or -3 still gives 1.
LanServer::LanServer(ResourceTable interface, LanServerOptions options)
    : interface_(interface),
      options_(std::move(options)),
      workers_(static_cast<std::size_t>(std::max(1, options_.workerThreads))),
      computations_(static_cast<std::size_t>(std::max(1, options_.computationThreads))) {
  if (!options_.newToken) options_.newToken = [] { return security::newSaltHex(kTokenBytes); };
  // Random for each run, so revisions from an earlier run of the server are never taken for this
  // one's.
  runtime_.state.instance = security::newSaltHex(kInstanceBytes);
}

LanServer::~LanServer() {
  // Stops first so no new work is posted. The pools are joined before stateWriter_, so state texts
  // that finishing tasks post are still written.
  stop();
  workers_.join();
  computations_.join();
  stateWriter_.join();
}

std::int64_t LanServer::nowMs() const { return options_.clock().time_since_epoch().count(); }

std::optional<LanServer::StateText> LanServer::stateText() {
  // Without a state folder nothing is saved. The caller holds runtime_.mutex, so the numbers
  // follow the order in which the state changed.
  if (options_.stateFolder.empty()) return std::nullopt;
  return StateText{.number = ++stateTextsMade_, .text = wifiStateText(runtime_.state, nowMs())};
}

void LanServer::writeState(std::optional<StateText> text) {
  if (!text) return;
  {
    std::lock_guard pending(statePending_);
    // A text older than one already handed over is dropped. Texts 3 and 4 may both be posted
    // before the writer runs: the first task writes 4 and the second finds nothing.
    if (text->number <= stateTextsHanded_) return;
    stateTextsHanded_ = text->number;
    pendingState_ = std::move(text);
  }
  asio::post(stateWriter_, [this] { writePendingState(); });
}

void LanServer::writePendingState() {
  // Held around both taking and writing, so the writer thread and the direct calls from stop and
  // revokeSession write one at a time, and a later text is never overwritten by an earlier one.
  std::lock_guard file(stateFile_);
  std::optional<StateText> text;
  {
    std::lock_guard pending(statePending_);
    text = std::exchange(pendingState_, std::nullopt);
  }
  // A file that cannot be written costs only the restart's memory of it.
  if (text) (void)writeWifiStateText(options_.stateFolder, text->text);
}

Result<Json> LanServer::start(std::uint16_t port, std::string_view snapshotJson) {
  std::lock_guard lifecycle(lifecycle_);
  // A snapshot is applied even when the server is already running. Text that fails to parse is
  // skipped and start goes on. The lock order is lifecycle_, then refresh_, then runtime_.mutex.
  if (auto snapshot = parseSnapshot(snapshotJson)) {
    std::lock_guard refresh(refresh_);
    principalRows_.forget();
    TableRowTexts rowTexts = principalTextsOf(*snapshot);
    std::lock_guard lock(runtime_.mutex);
    applySnapshot(runtime_.state, std::move(snapshot.value()), std::move(rowTexts));
    // Loaded after the snapshot, so the saved state is laid over the fresh data.
    if (!options_.stateFolder.empty()) loadWifiState(options_.stateFolder, runtime_.state, nowMs());
  }
  // A second start only refreshes the snapshot and reports status; it does not reopen the port.
  if (runtime_.running) return status();

  auto listening = listen(port);
  if (!listening) return listening.failure();
  const std::string address = discoverLocalAddress(options_.discoveryCandidates);
  {
    std::lock_guard lock(runtime_.mutex);
    runtime_.state.ip = address;
    runtime_.state.port = listening->port();
  }
  // Kept so stop can end it; running is set only once listening succeeded.
  http_.emplace(std::move(listening).value());
  runtime_.running = true;
  return status();
}

Result<HttpServer> LanServer::listen(std::uint16_t port) {
  HttpServerOptions http = options_.http;
  const auto handler = [this](HttpRequest request, Responder respond) {
    // Only routed requests get here: the head handler answered the others.
    if (isComputation(request)) {
      // Computations go to their own pool, so slow ones do not hold up sign-ins and snapshots on
      // workers_.
      return runCounted(computations_, [this, request = std::move(request), respond = std::move(respond)] {
        respond(compute(request));
      });
    }
    const TeamRoute* route = findRoute(request);
    // Only reachable when decide let a request through without a matching route, which it does for
    // computations alone.
    if (route == nullptr) return respond(plainStatus(404));
    runCounted(workers_, [this, route, request = std::move(request), respond = std::move(respond)] {
      serve(*route, request, respond);
    });
  };
  const auto onHead = [this](const HttpRequest& request) { return decide(request); };

  std::string lastError;
  std::vector<std::uint16_t> ports = candidatePorts(port);
  // The system's choice is tried last, so the server still opens when every preferred port is
  // taken; the error keeps only the last failure's text.
  ports.push_back(0);
  for (const std::uint16_t candidate : ports) {
    http.port = candidate;
    auto started = HttpServer::start(http, handler, onHead);
    if (started) return started;
    lastError = started.error();
  }
  return Error{"Impossible d'ouvrir le port Wi-Fi local : " + lastError, ErrorKind::Failure};
}

void LanServer::runCounted(asio::thread_pool& pool, std::function<void()> work) {
  {
    std::lock_guard lock(inFlightMutex_);
    // Counted before posting, so stop's wait sees the task even if it has not started yet.
    ++inFlight_;
  }
  asio::post(pool, [this, work = std::move(work)]() mutable {
    {
      // The work holds the connection's responder: it must be let go before
      // a stopping server may free what the connection belongs to.
      const std::function<void()> running = std::move(work);
      running();
    }
    std::lock_guard lock(inFlightMutex_);
    // The last task to finish wakes stop.
    if (--inFlight_ == 0) inFlightDone_.notify_all();
  });
}

void LanServer::stop() {
  std::lock_guard lifecycle(lifecycle_);
  // Cleared first so status reports the server down while it closes.
  runtime_.running = false;
  if (!http_) return;
  // The HTTP server is stopped before the wait, so no new task can be counted while stop waits for
  // the count to reach zero.
  http_->stop();
  std::unique_lock lock(inFlightMutex_);
  inFlightDone_.wait(lock, [this] { return inFlight_ == 0; });
  lock.unlock();
  http_.reset();
  // What the devices were told is on disk before the door is said closed.
  writePendingState();
}

Json LanServer::status() {
  std::lock_guard lock(runtime_.mutex);
  return serverStatusJson(runtime_.state, runtime_.running, nowMs());
}

TableRowTexts LanServer::principalTextsOf(const Json& snapshot) {
  // A snapshot without a "tables" object yields no texts and leaves principalTexts_ as it was;
  // otherwise its texts become the base for the next comparison.
  const auto tables = snapshot.find("tables");
  if (tables == snapshot.end() || !tables->is_object()) return {};
  TableRowTexts rowTexts = rowTextsOf(*tables);
  principalTexts_ = rowTexts;
  return rowTexts;
}

Result<Json> LanServer::updateSnapshot(std::string_view snapshotJson) {
  auto snapshot = parseSnapshot(snapshotJson);
  if (!snapshot) return snapshot.failure();
  // The rows' texts are written, and compared with the principal's previous
  // ones, before the lock, not under it.
  std::lock_guard refresh(refresh_);
  // Rows given in one text are not known by their stored texts.
  principalRows_.forget();
  // The previous texts are used only when the new snapshot has tables; a snapshot without them
  // goes on to applyPrincipal with no previous texts.
  const bool hasTables = snapshot->is_object() && snapshot->contains("tables");
  std::optional<TableRowTexts> previous;
  if (hasTables && principalTexts_) previous = std::move(principalTexts_);
  TableRowTexts rowTexts = principalTextsOf(*snapshot);
  return applyPrincipal(std::move(snapshot.value()), std::move(rowTexts), std::move(previous));
}

Result<Json> LanServer::updateSnapshot(PrincipalSnapshot snapshot) {
  if (!snapshot.head.is_object()) return Error{"Snapshot invalide : objet attendu."};
  std::lock_guard refresh(refresh_);
  // Taken out, so with no earlier snapshot this is the first and its texts are recorded just
  // below.
  std::optional<TableRowTexts> previous = std::exchange(principalTexts_, std::nullopt);
  auto [tables, rowTexts] = principalRows_.read(std::move(snapshot.tables));
  // With a previous snapshot, applyPrincipal keeps the texts once compared.
  if (!previous) principalTexts_ = rowTexts;
  Json principal = std::move(snapshot.head);
  principal["tables"] = std::move(tables);
  return applyPrincipal(std::move(principal), std::move(rowTexts), std::move(previous));
}

Json LanServer::applyPrincipal(Json&& snapshot, TableRowTexts&& rowTexts, std::optional<TableRowTexts>&& previous) {
  const bool hasTables = snapshot.is_object() && snapshot.contains("tables");
  std::vector<std::pair<std::string, std::string>> changed;
  if (previous) {
    // Lists the rows whose texts differ from the previous snapshot's.
    changed = changedRowsBetween(*previous, rowTexts);
    // A row a device changed reads, once the principal wrote it, as the
    // device sent it: the text the devices were given stands.
    {
      std::lock_guard lock(runtime_.mutex);
      shareEqualTexts(runtime_.state.tableRowTexts, rowTexts, changed);
    }
    principalTexts_ = rowTexts;
  }
  std::lock_guard lock(runtime_.mutex);
  // With tables and nothing to compare against, the whole snapshot is applied. Otherwise only the
  // changed rows are passed, an empty list when there was nothing to compare.
  if (hasTables && !previous) {
    applySnapshot(runtime_.state, std::move(snapshot), std::move(rowTexts));
  } else {
    applySnapshot(runtime_.state, std::move(snapshot), std::move(rowTexts), changed);
  }
  return Json{{"ok", true}, {"revision", runtime_.state.revision}};
}

Result<Json> LanServer::updateSnapshot(const std::function<Result<PrincipalSnapshot>()>& read) {
  // Held across the read and the apply. storeChange holds the same lock while the store is
  // written, so a read never overlaps a device's write.
  std::lock_guard changes(changes_);
  auto snapshot = read();
  if (!snapshot) return snapshot.failure();
  return updateSnapshot(std::move(snapshot).value());
}

Json LanServer::pullAccountChanges() {
  std::lock_guard lock(runtime_.mutex);
  return lan::pullAccountChanges(runtime_.state, nowMs());
}

std::optional<TeamSession> LanServer::revokeSession(std::string_view token) {
  // An empty token matches no session, so nothing is returned for it.
  std::optional<TeamSession> first;
  std::optional<StateText> toSave;
  {
    std::lock_guard lock(runtime_.mutex);
    for (const auto& session : runtime_.state.sessions) {
      if (!token.empty() && session.token == token) {
        first = session;
        break;
      }
    }
    revokeSessions(runtime_.state, token);
    toSave = stateText();
  }
  // The principal's own action: on disk before it is told done.
  writeState(std::move(toSave));
  // Written here, on the caller's thread; the task writeState posted then finds nothing pending.
  writePendingState();
  return first;
}

HeadDecision LanServer::decide(const HttpRequest& request) const {
  // Preflight requests get an empty 204 before any route is looked up.
  if (request.method == "OPTIONS") return HeadDecision::answerNow({.status = 204});
  if (findRoute(request) != nullptr || isComputation(request)) {
    // Only routed requests and computations have their bodies read, up to the configured cap.
    return HeadDecision::readBody(options_.http.maxBodyBytes);
  }
  if (request.method != "GET" && request.method != "HEAD") {
    return HeadDecision::answerNow({.status = 405, .body = "Method Not Allowed"});
  }
  // GET and HEAD on any other path, including a GET on a POST-only route, are served from the
  // interface files.
  HttpResponse file = secondaryInterfaceFile(interface_, request.path);
  file.omitBody = request.method == "HEAD";
  return HeadDecision::answerNow(std::move(file));
}

void LanServer::serve(const TeamRoute& route, const HttpRequest& request, const Responder& respond) {
  HttpResponse response;
  bool pending = false;
  std::optional<StateText> toSave;
  try {
    // The mutate route is answered by storeChange, which keeps the state lock only around its
    // checks.
    if (route.handle == nullptr) {
      respond(storeChange(request));
      return;
    }
    const Json body = requestObject(request);
    const std::string* authorization = request.header("authorization");
    TeamContext context{.peerAddress = request.peerAddress,
                        .bearerToken = authorization == nullptr ? std::string() : bearerToken(*authorization),
                        .newToken = options_.newToken,
                        .throttle = &throttle_};
    std::unique_lock lock(runtime_.mutex);
    context.nowMs = nowMs();
    TeamReply reply = route.handle(runtime_.state, request, body, context);
    // Taken under the lock, so its number follows the order of the changes.
    if (reply.saveState) toSave = stateText();
    const WifiState& state = runtime_.state;
    // Read under the lock; the callback runs only after the answer is sent.
    pending = state.accountsChanged || state.invitationsChanged;
    // Holds the shared part this revision replaced. It is destroyed at the end of the try block,
    // after the lock is released, so it is freed outside the lock.
    std::shared_ptr<const SharedSnapshot> replaced;
    if (reply.tailSource) {
      // A snapshot at a new revision: joined without the lock, then kept for
      // the next devices.
      lock.unlock();
      joinSharedTail(reply, snapshots_);
      lock.lock();
      replaced = keepSharedTail(runtime_.state, reply);
    }
    lock.unlock();
    const std::string* accepted = request.header("accept-encoding");
    // Gzip only when there is a shared tail to reuse and the client said it accepts it; other
    // answers go out as plain JSON.
    const bool gzip = reply.sharedTail && accepted != nullptr && acceptsGzip(*accepted);
    response = gzip ? gzipResponse(std::move(reply)) : jsonResponse(std::move(reply));
  } catch (const std::exception& error) {
    // Any exception, including one from storeChange, becomes a JSON 500 carrying its message.
    response = jsonResponse(teamRefusal(500, std::string("Erreur interne : ") + error.what()));
  }
  // Written after the lock is released: a slow device holds nobody back.
  respond(std::move(response));
  writeState(std::move(toSave));
  if (pending && options_.onPending) options_.onPending();
}

HttpResponse LanServer::storeChange(const HttpRequest& request) {
  // The body and token are read before the lock is taken.
  const Json body = requestObject(request);
  const std::string* authorization = request.header("authorization");
  TeamContext context{.peerAddress = request.peerAddress,
                      .bearerToken = authorization == nullptr ? std::string() : bearerToken(*authorization)};
  ChangeRequest checked;
  {
    std::lock_guard lock(runtime_.mutex);
    context.nowMs = nowMs();
    checked = teamChangeRequest(runtime_.state, body, context);
  }
  // A refused change is answered as the check returned it; the store is never touched.
  if (auto* refusal = std::get_if<TeamReply>(&checked)) return jsonResponse(std::move(*refusal));
  const TeamChange& change = std::get<TeamChange>(checked);
  if (!options_.storeChange) {
    return jsonResponse(teamRefusal(503, "L'appareil maître n'enregistre pas les modifications pour le moment."));
  }
  // The store is written without the state lock: the other devices' reads
  // and sign-ins go on while the disk confirms the write.
  std::lock_guard changes(changes_);
  const Result<StoredChange> outcome = options_.storeChange(change);
  std::lock_guard lock(runtime_.mutex);
  // The outcome is applied with a fresh time, under the lock again.
  return jsonResponse(teamChangeOutcome(runtime_.state, change, outcome, nowMs()));
}

HttpResponse LanServer::compute(const HttpRequest& request) {
  try {
    // Read before the lock: a large body must not hold the other devices back.
    auto body = computationBody(request.body);
    const std::string* authorization = request.header("authorization");
    const std::string token = authorization == nullptr ? std::string() : bearerToken(*authorization);
    Json account;
    {
      // The same session rules as the snapshot's, activity counted.
      std::lock_guard lock(runtime_.mutex);
      // The session is checked before the body, so a caller without a valid session gets 401 even
      // when its body is malformed.
      auto grant = validateSession(runtime_.state, token, nowMs());
      if (!grant) return jsonResponse(teamRefusal(401, grant.error()));
      account = accountPublicForm(grant->account);
    }
    if (!body) return jsonResponse(teamRefusal(400, body.error()));
    if (!options_.compute) return jsonResponse(teamRefusal(404, kUnknownComputation));
    // The name is what follows kComputationPrefix in the path: the prefix followed by "x" gives
    // "x".
    return options_.compute({.name = request.path.substr(kComputationPrefix.size()),
                             .body = std::move(body).value(),
                             .account = std::move(account)});
  } catch (const std::exception& error) {
    return jsonResponse(teamRefusal(500, std::string("Erreur interne : ") + error.what()));
  }
}


}  // namespace lexora::lan
