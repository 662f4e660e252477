/*
 * Runs the team HTTP server on top of the route functions and owns the TeamState behind
 * runtime_.mutex. decide sorts each request at its head, then it goes to the worker pool for
 * routes or to a separate pool for computations. serve runs a route under the lock, joins a new
 * snapshot part outside it and answers, while storeChange brackets the principal's write between
 * teamChangeRequest and teamChangeOutcome. The principal's snapshots reach the state through
 * updateSnapshot and applyPrincipal under refresh_. Changed sessions become numbered state texts
 * made under the lock and written on stateWriter_, newest only; stop drains in-flight work, then
 * writes what is pending.
 */
#include "team/team_server.h"

#include "accounts/account.h"
#include "core/bounded_json.h"
#include "core/text.h"
#include "http/gzip_stream.h"
#include "security/random.h"
#include "team/team_interface.h"
#include "team/team_routes.h"
#include "team/team_state_file.h"

#include <asio/post.hpp>

#include <array>
#include <exception>
#include <utility>

namespace lexora::team {

namespace {

// Session tokens are made from this many random bytes, given as hex.
constexpr std::size_t kTokenBytes = 32;
// Names this run of the server, so that a revision of another never passes
// for one of its own.
constexpr std::size_t kInstanceBytes = 8;

using RouteHandler = TeamReply (*)(TeamState&, const http::HttpRequest&, const Json&, const TeamContext&);

// A body that is not a JSON object reads as an empty one.
Json requestObject(const http::HttpRequest& request) {
  // A body that fails to parse, or is not an object, reads as {}, so routes simply find its
  // members missing.
  auto parsed = core::parseBoundedJson(request.body);
  if (!parsed || !parsed->is_object()) return Json::object();
  return std::move(*parsed);
}

// The shared part, when present, goes out after the body through an aliasing shared_ptr that owns
// the snapshot but points at its text, so the snapshot stays alive while the response holds it.
http::HttpResponse jsonResponse(TeamReply reply) {
  http::HttpResponse response{.status = reply.status, .contentType = std::string(http::kJsonType), .body = std::move(reply.body)};
  if (reply.sharedTail) {
    const auto& shared = reply.sharedTail;
    response.sharedTail = std::shared_ptr<const std::string>(shared, &shared->text());
  }
  return response;
}

// A snapshot's whole tables go out deflated once for every device (about a
// tenth of their text): only the device's own head is deflated here.
http::HttpResponse gzipResponse(TeamReply reply) {
  // Needs a shared part: serve only picks gzip when there is one. The head is deflated per
  // request, the part's deflated bytes are reused, and the two sums are combined into the single
  // gzip ending.
  const http::DeflatedPiece head = http::deflatePiece(reply.body);
  const auto& shared = reply.sharedTail;
  http::HttpResponse response{.status = reply.status,
                        .contentType = std::string(http::kJsonType),
                        .body = std::string(http::gzipHead()) + head.bytes,
                        .sharedTail = std::shared_ptr<const std::string>(shared, &shared->deflated().bytes),
                        .ending = http::gzipEnding(http::followedBy(head.sum, shared->deflated().sum))};
  response.extraHeaders.push_back({.name = "Content-Encoding", .value = "gzip"});
  return response;
}

Result<Json> parseSnapshot(std::string_view text) {
  // Nesting depth is checked before parsing, so a too-deep text is refused with its own message;
  // parse errors answer their text instead of throwing.
  if (!core::nestsWithin(text)) return Error{"Snapshot JSON invalide : imbrication trop profonde."};
  try {
    return Json::parse(text);
  } catch (const Json::exception& error) {
    return Error{std::string("Snapshot JSON invalide : ") + error.what()};
  }
}

}  // namespace

struct TeamRoute {
  std::string_view method;
  std::string_view path;
  RouteHandler handle;
};

namespace {

// Built once on first use and scanned in order by findRoute, which needs the exact method and
// path: HEAD on /api/wifi/info finds no route.
const std::array<TeamRoute, 7>& routes() {
  static const std::array<TeamRoute, 7> table{{
      {"GET", "/api/wifi/info",
       [](TeamState& state, const http::HttpRequest&, const Json&, const TeamContext&) { return teamInfo(state); }},
      {"GET", "/api/wifi/salt",
       [](TeamState& state, const http::HttpRequest& request, const Json&, const TeamContext&) {
         return teamSalt(state, request.query);
       }},
      {"POST", "/api/wifi/login",
       [](TeamState& state, const http::HttpRequest&, const Json& body, const TeamContext& context) {
         return teamLogin(state, body, context);
       }},
      {"POST", "/api/wifi/logout",
       [](TeamState& state, const http::HttpRequest&, const Json&, const TeamContext& context) {
         return teamLogout(state, context);
       }},
      {"GET", "/api/wifi/snapshot",
       [](TeamState& state, const http::HttpRequest& request, const Json&, const TeamContext& context) {
         return teamSnapshot(state, context, request.query);
       }},
      // Served by TeamServer::storeChange, around the principal's write.
      {"POST", "/api/wifi/mutate", nullptr},
      {"POST", "/api/wifi/rejoindre",
       [](TeamState& state, const http::HttpRequest&, const Json& body, const TeamContext& context) {
         return teamJoin(state, body, context);
       }},
  }};
  return table;
}

const TeamRoute* findRoute(const http::HttpRequest& request) {
  for (const auto& route : routes()) {
    if (route.method == request.method && route.path == request.path) return &route;
  }
  return nullptr;
}

// Other methods fall through, as for the routes: GET and HEAD to the
// interface files, the rest to 405.
bool isComputation(const http::HttpRequest& request) {
  // Only POST under the prefix is a computation; other methods fall through as the comment above
  // says.
  return request.method == "POST" && request.path.starts_with(kComputationPrefix);
}

// A browser may send no body at all for a computation that takes nothing.
Result<Json> computationBody(std::string_view body) {
  // A blank or whitespace-only body reads as an empty object; anything else must parse as one.
  if (core::trimText(body).empty()) return Json::object();
  return core::parseRequestObject(body);
}

}  // namespace

http::HttpServerOptions teamHttpOptions() {
  http::HttpServerOptions options;
  // Listens on every interface, with five-second limits on the head, the body and idle
  // connections.
  options.address = "0.0.0.0";
  options.maxHeadBytes = 65535;
  options.maxBodyBytes = kMaxTeamBodyBytes;
  options.bodyRules = http::BodyRules::Lenient;
  options.maxConnections = 64;
  options.maxConnectionsPerPeer = 16;
  options.headTimeout = std::chrono::seconds(5);
  options.bodyTimeout = std::chrono::seconds(5);
  options.idleTimeout = std::chrono::seconds(5);
  return options;
}

TeamServer::TeamServer(http::ResourceTable interface, TeamServerOptions options)
    : interface_(interface),
      options_(std::move(options)),
      workers_(static_cast<std::size_t>(std::max(1, options_.workerThreads))),
      computations_(static_cast<std::size_t>(std::max(1, options_.computationThreads))) {
  // Without a token maker given, tokens are fresh random hex of kTokenBytes.
  if (!options_.newToken) options_.newToken = [] { return security::newSaltHex(kTokenBytes); };
  // A new instance for each server, so a revision a device held from another run fails
  // heldRevision's instance check.
  runtime_.state.instance = security::newSaltHex(kInstanceBytes);
}

TeamServer::~TeamServer() {
  // stop waits for in-flight work first; the pools are joined after it, and the state writer last,
  // so a write it queued finishes.
  stop();
  workers_.join();
  computations_.join();
  stateWriter_.join();
}

// The clock's count is used as milliseconds as it stands.
std::int64_t TeamServer::nowMs() const { return options_.clock().time_since_epoch().count(); }

std::optional<TeamServer::StateText> TeamServer::stateText() {
  if (options_.stateFolder.empty()) return std::nullopt;
  // Texts are numbered in the order they are made; callers make them under runtime_.mutex, so a
  // higher number is always a later state. Without a state folder nothing is saved.
  return StateText{.number = ++stateTextsMade_, .text = teamStateText(runtime_.state, nowMs())};
}

void TeamServer::writeState(std::optional<StateText> text) {
  if (!text) return;
  {
    std::lock_guard pending(statePending_);
    // A text older than one already handed is dropped, e.g. 5 after 6, so the file never goes back
    // to an earlier state. Only the newest pending text is kept, and some posted writes may find
    // nothing left.
    if (text->number <= stateTextsHanded_) return;
    stateTextsHanded_ = text->number;
    pendingState_ = std::move(text);
  }
  asio::post(stateWriter_, [this] { writePendingState(); });
}

void TeamServer::writePendingState() {
  // stateFile_ is held across taking the text and writing it, so two writes never overlap and a
  // later one always follows an earlier.
  std::lock_guard file(stateFile_);
  std::optional<StateText> text;
  {
    std::lock_guard pending(statePending_);
    text = std::exchange(pendingState_, std::nullopt);
  }
  // A file that cannot be written costs only the restart's memory of it.
  if (text) (void)writeTeamStateText(options_.stateFolder, text->text);
}

Result<Json> TeamServer::start(std::uint16_t port, std::string_view snapshotJson) {
  std::lock_guard lifecycle(lifecycle_);
  // A snapshot that fails to parse leaves the state as it is, and the server still starts. Locks
  // are taken as refresh_ then runtime_.mutex, the order updateSnapshot uses.
  if (auto snapshot = parseSnapshot(snapshotJson)) {
    std::lock_guard refresh(refresh_);
    principalRows_.forget();
    TableRowTexts rowTexts = principalTextsOf(*snapshot);
    std::lock_guard lock(runtime_.mutex);
    applySnapshot(runtime_.state, std::move(snapshot.value()), std::move(rowTexts));
    // Saved sessions and invitations are loaded over the fresh snapshot.
    if (!options_.stateFolder.empty()) loadTeamState(options_.stateFolder, runtime_.state, nowMs());
  }
  // When already running, the snapshot is applied and no second listener is opened.
  if (runtime_.running) return status();

  auto listening = listen(port);
  if (!listening) return listening.failure();
  const std::string address = discoverLocalAddress(options_.discoveryCandidates);
  {
    std::lock_guard lock(runtime_.mutex);
    runtime_.state.ip = address;
    runtime_.state.port = listening->port();
  }
  http_.emplace(std::move(listening).value());
  runtime_.running = true;
  return status();
}

Result<http::HttpServer> TeamServer::listen(std::uint16_t port) {
  http::HttpServerOptions http = options_.http;
  const auto handler = [this](http::HttpRequest request, http::Responder respond) {
    // Only routed requests get here: the head handler answered the others.
    if (isComputation(request)) {
      // Computations run on their own pool, so a long one never holds route requests back.
      return runCounted(computations_, [this, request = std::move(request), respond = std::move(respond)] {
        respond(compute(request));
      });
    }
    const TeamRoute* route = findRoute(request);
    if (route == nullptr) return respond(http::plainStatus(404));
    runCounted(workers_, [this, route, request = std::move(request), respond = std::move(respond)] {
      serve(*route, request, respond);
    });
  };
  const auto onHead = [this](const http::HttpRequest& request) { return decide(request); };

  std::string lastError;
  // Tries each candidate port in order, then 0 to let the system choose; when all fail, only the
  // last error is reported.
  std::vector<std::uint16_t> ports = candidatePorts(port);
  ports.push_back(0);
  for (const std::uint16_t candidate : ports) {
    http.port = candidate;
    auto started = http::HttpServer::start(http, handler, onHead);
    if (started) return started;
    lastError = started.error();
  }
  return Error{"Impossible d'ouvrir le port Wi-Fi local : " + lastError, ErrorKind::Failure};
}

void TeamServer::runCounted(asio::thread_pool& pool, std::function<void()> work) {
  {
    std::lock_guard lock(inFlightMutex_);
    // Counted before posting, so stop can never see zero while work is still queued.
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
    if (--inFlight_ == 0) inFlightDone_.notify_all();
  });
}

void TeamServer::stop() {
  std::lock_guard lifecycle(lifecycle_);
  // running is cleared first; without a listener there is nothing more to stop or drain.
  runtime_.running = false;
  if (!http_) return;
  // The listener stops, then stop waits until every posted work has ended before freeing the
  // server.
  http_->stop();
  std::unique_lock lock(inFlightMutex_);
  inFlightDone_.wait(lock, [this] { return inFlight_ == 0; });
  lock.unlock();
  http_.reset();
  // What the devices were told is on disk before the door is said closed.
  writePendingState();
}

Json TeamServer::status() {
  std::lock_guard lock(runtime_.mutex);
  return serverStatusJson(runtime_.state, runtime_.running, nowMs());
}

// Keeps the texts as principalTexts_ for the next comparison. A snapshot without a tables object
// gives empty texts and leaves principalTexts_ as it was.
TableRowTexts TeamServer::principalTextsOf(const Json& snapshot) {
  const auto tables = snapshot.find("tables");
  if (tables == snapshot.end() || !tables->is_object()) return {};
  TableRowTexts rowTexts = rowTextsOf(*tables);
  principalTexts_ = rowTexts;
  return rowTexts;
}

Result<Json> TeamServer::updateSnapshot(std::string_view snapshotJson) {
  auto snapshot = parseSnapshot(snapshotJson);
  if (!snapshot) return snapshot.failure();
  // The rows' texts are written, and compared with the principal's previous
  // ones, before the lock, not under it.
  std::lock_guard refresh(refresh_);
  // Rows given in one text are not known by their stored texts.
  principalRows_.forget();
  // Only a snapshot with tables is compared with the previous texts; one without keeps them and is
  // applied with no changed rows.
  const bool hasTables = snapshot->is_object() && snapshot->contains("tables");
  std::optional<TableRowTexts> previous;
  if (hasTables && principalTexts_) previous = std::move(principalTexts_);
  TableRowTexts rowTexts = principalTextsOf(*snapshot);
  return applyPrincipal(std::move(snapshot.value()), std::move(rowTexts), std::move(previous));
}

Result<Json> TeamServer::updateSnapshot(PrincipalSnapshot snapshot) {
  if (!snapshot.head.is_object()) return Error{"Snapshot invalide : objet attendu."};
  std::lock_guard refresh(refresh_);
  // The previous texts are taken out, so a failure further on leaves none to compare with.
  std::optional<TableRowTexts> previous = std::exchange(principalTexts_, std::nullopt);
  auto [tables, rowTexts] = principalRows_.read(std::move(snapshot.tables));
  // With a previous snapshot, applyPrincipal keeps the texts once compared.
  if (!previous) principalTexts_ = rowTexts;
  Json principal = std::move(snapshot.head);
  principal["tables"] = std::move(tables);
  return applyPrincipal(std::move(principal), std::move(rowTexts), std::move(previous));
}

// With previous texts, the changed rows are found, equal texts shared with the state under the
// lock, and the new texts kept; the state then takes only those changes. With tables but no
// previous texts, the whole tables are replaced.
Json TeamServer::applyPrincipal(Json&& snapshot, TableRowTexts&& rowTexts, std::optional<TableRowTexts>&& previous) {
  const bool hasTables = snapshot.is_object() && snapshot.contains("tables");
  std::vector<std::pair<std::string, std::string>> changed;
  if (previous) {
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
  if (hasTables && !previous) {
    applySnapshot(runtime_.state, std::move(snapshot), std::move(rowTexts));
  } else {
    applySnapshot(runtime_.state, std::move(snapshot), std::move(rowTexts), changed);
  }
  return Json{{"ok", true}, {"revision", runtime_.state.revision}};
}

Result<Json> TeamServer::updateSnapshot(const std::function<Result<PrincipalSnapshot>()>& read) {
  // changes_ is held across the read and the update, so a principal read never interleaves with a
  // device's stored change, which holds it too.
  std::lock_guard changes(changes_);
  auto snapshot = read();
  if (!snapshot) return snapshot.failure();
  return updateSnapshot(std::move(snapshot).value());
}

Json TeamServer::pullAccountChanges() {
  std::lock_guard lock(runtime_.mutex);
  return team::pullAccountChanges(runtime_.state, nowMs());
}

std::optional<TeamSession> TeamServer::revokeSession(std::string_view token) {
  // A copy of the first session with this token is kept before revoking; an empty token matches
  // none here.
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
  // Written on this thread, waiting on stateFile_, so the method returns only after the write.
  writePendingState();
  return first;
}

http::HeadDecision TeamServer::decide(const http::HttpRequest& request) const {
  // OPTIONS answers 204 on any path without reading a body.
  if (request.method == "OPTIONS") return http::HeadDecision::answerNow({.status = 204});
  if (findRoute(request) != nullptr || isComputation(request)) {
    // Only routes and computations have their bodies read, up to maxBodyBytes.
    return http::HeadDecision::readBody(options_.http.maxBodyBytes);
  }
  if (request.method != "GET" && request.method != "HEAD") {
    return http::HeadDecision::answerNow({.status = 405, .body = "Method Not Allowed"});
  }
  // Any other GET or HEAD is an interface file, HEAD without its body.
  http::HttpResponse file = secondaryInterfaceFile(interface_, request.path);
  file.omitBody = request.method == "HEAD";
  return http::HeadDecision::answerNow(std::move(file));
}

void TeamServer::serve(const TeamRoute& route, const http::HttpRequest& request, const http::Responder& respond) {
  http::HttpResponse response;
  bool pending = false;
  std::optional<StateText> toSave;
  try {
    // The mutate route takes its own locks in storeChange.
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
    // The time is read under the lock, so it is no earlier than that of any request served before.
    context.nowMs = nowMs();
    TeamReply reply = route.handle(runtime_.state, request, body, context);
    // The state text is made under the same lock as the change, so its number matches the state it
    // captured.
    if (reply.saveState) toSave = stateText();
    const TeamState& state = runtime_.state;
    // The flags are only read here; onPending is called once the reply has gone.
    pending = state.accountsChanged || state.invitationsChanged;
    std::shared_ptr<const SharedSnapshot> replaced;
    if (reply.tailSource) {
      // A snapshot at a new revision: joined without the lock, then kept for
      // the next devices.
      lock.unlock();
      joinSharedTail(reply, snapshots_);
      lock.lock();
      // The state may have moved on meanwhile; keepSharedTail keeps the part only when no later
      // one is kept. A replaced part is freed when the try block ends, after the lock is let go.
      replaced = keepSharedTail(runtime_.state, reply);
    }
    lock.unlock();
    const std::string* accepted = request.header("accept-encoding");
    // Gzip only for a reply with a shared part and a device that accepts it.
    const bool gzip = reply.sharedTail && accepted != nullptr && http::acceptsGzip(*accepted);
    response = gzip ? gzipResponse(std::move(reply)) : jsonResponse(std::move(reply));
  } catch (const std::exception& error) {
    // A thrown error answers 500 with its message; a state text made before the throw is still
    // written.
    response = jsonResponse(teamRefusal(500, std::string("Erreur interne : ") + error.what()));
  }
  // Written after the lock is released: a slow device holds nobody back.
  respond(std::move(response));
  // Saving and onPending run after the device has its answer.
  writeState(std::move(toSave));
  if (pending && options_.onPending) options_.onPending();
}

http::HttpResponse TeamServer::storeChange(const http::HttpRequest& request) {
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
  // A refusal is answered at once, with no store touched.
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
  return jsonResponse(teamChangeOutcome(runtime_.state, change, outcome, nowMs()));
}

http::HttpResponse TeamServer::compute(const http::HttpRequest& request) {
  try {
    // Read before the lock: a large body must not hold the other devices back.
    auto body = computationBody(request.body);
    const std::string* authorization = request.header("authorization");
    const std::string token = authorization == nullptr ? std::string() : bearerToken(*authorization);
    Json account;
    {
      // The same session rules as the snapshot's, activity counted.
      std::lock_guard lock(runtime_.mutex);
      auto grant = validateSession(runtime_.state, token, nowMs());
      // The session is refused before any body error, so without a session nothing is said of the
      // body.
      if (!grant) return jsonResponse(teamRefusal(401, grant.error()));
      account = accounts::teamAccountJson(grant->account);
    }
    if (!body) return jsonResponse(teamRefusal(400, body.error()));
    if (!options_.compute) return jsonResponse(teamRefusal(404, kUnknownComputation));
    // The computation's name is the path after the prefix.
    return options_.compute({.name = request.path.substr(kComputationPrefix.size()),
                             .body = std::move(body).value(),
                             .account = std::move(account)});
  } catch (const std::exception& error) {
    return jsonResponse(teamRefusal(500, std::string("Erreur interne : ") + error.what()));
  }
}


}  // namespace lexora::team
