#pragma once

#include "core/result.h"
#include "core/timestamps.h"
#include "http/http_server.h"
#include "http/resource_table.h"
#include "team/local_address.h"
#include "team/principal_rows.h"
#include "team/sign_in_throttle.h"
#include "team/team_change.h"
#include "team/team_state.h"

#include <asio/thread_pool.hpp>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::team {

struct TeamRoute;

// The largest request body read; a longer announced body is read up to it.
inline constexpr std::size_t kMaxTeamBodyBytes = 4 * 1024 * 1024;

// Where collaborators ask the principal for what their browser cannot work
// out itself (documents, PDF, CSV): POST /api/wifi/calcul/<name>.
inline constexpr std::string_view kComputationPrefix = "/api/wifi/calcul/";
// The refusal (404) of a name no computation answers to.
inline constexpr std::string_view kUnknownComputation = "Calcul inconnu.";

// A computation asked by a collaborator whose session was accepted.
struct TeamComputation {
  std::string name;  // what follows kComputationPrefix
  Json body;         // a JSON object ({} for an empty body)
  Json account;      // the session's account in its public form
};

// Answers a computation; runs on the server's computation threads with no
// lock of the server held.
using ComputationHook = std::function<http::HttpResponse(const TeamComputation&)>;

// The limits of the local-network door: every IPv4 interface, heads of at
// most 65 535 bytes, bodies of at most 4 MiB read leniently, each head and
// each body whole within 5 seconds (a long body at 64 KiB/s), 5 seconds of
// silence at most, a few dozen connections of which a few per device.
http::HttpServerOptions teamHttpOptions();

struct TeamServerOptions {
  // Address, limits and time-outs; the port is chosen by start().
  http::HttpServerOptions http = teamHttpOptions();
  // Where wifi_state.json is kept; nothing is kept on disk when empty.
  std::filesystem::path stateFolder;
  std::vector<std::string> discoveryCandidates{kDiscoveryCandidates.begin(), kDiscoveryCandidates.end()};
  core::Clock clock = core::systemNow;
  // Team routes run on these threads, never on the I/O threads.
  int workerThreads = 2;
  // Makes session tokens; 64 hex digits from the secure generator unless a
  // test gives its own.
  std::function<std::string()> newToken;
  // Called after a request left a first access or an invitation use for the
  // principal to pull, once the state lock is released; must not block.
  std::function<void()> onPending;
  // Stores a collaborator's change before it is answered; unset, changes are
  // refused (503): the server never acknowledges what is only in memory.
  ChangeHook storeChange;
  // Collaborators' computations; unset, every name is unknown (404).
  ComputationHook compute;
  // Computations run on threads of their own: a long PDF never holds back
  // the team routes of the other devices.
  int computationThreads = 2;
};

// The server collaborators' browsers reach on the office network: the
// interface, marked as a secondary device's, the team protocol under
// /api/wifi/ and the computations under kComputationPrefix. One request per
// connection; the state lock is held while a reply is built, never while it
// is written nor while a computation runs.
class TeamServer {
 public:
  explicit TeamServer(http::ResourceTable interface, TeamServerOptions options = {});
  ~TeamServer();
  TeamServer(const TeamServer&) = delete;
  TeamServer& operator=(const TeamServer&) = delete;

  // Applies the snapshot when it parses and the saved state, then listens on
  // `port` (47820 when 0) or one of the nine next, else on a port the system
  // chooses; answers the ServerStatus. Already running: the status, nothing
  // else opened.
  Result<Json> start(std::uint16_t port, std::string_view snapshotJson);
  // Stops listening; the state stays for a later start.
  void stop();
  Json status();

  // {ok, revision} after applying the snapshot; its text must parse.
  Result<Json> updateSnapshot(std::string_view snapshotJson);
  // The same from the rows as stored: only the rows whose text changed since
  // the last such snapshot are parsed.
  Result<Json> updateSnapshot(PrincipalSnapshot snapshot);
  // The same from the rows `read` answers, read while no change is being
  // stored: a change stored after the reading began is never hidden by it.
  Result<Json> updateSnapshot(const std::function<Result<PrincipalSnapshot>()>& read);
  // First accesses and invitation uses for the principal to write
  // (pullAccountChanges).
  Json pullAccountChanges();
  // Revokes every session of that token; the first of them as it was, if any.
  std::optional<TeamSession> revokeSession(std::string_view token);

  TeamRuntime& runtime() { return runtime_; }

 private:
  http::HeadDecision decide(const http::HttpRequest& request) const;
  // Runs `work` on `pool`, counted among the requests under way.
  void runCounted(asio::thread_pool& pool, std::function<void()> work);
  void serve(const TeamRoute& route, const http::HttpRequest& request, const http::Responder& respond);
  // POST /api/wifi/mutate: checked under the state lock, stored by the hook
  // without it, then answered and applied under it again.
  http::HttpResponse storeChange(const http::HttpRequest& request);
  // The session is checked under the state lock; the hook runs after it is
  // released.
  http::HttpResponse compute(const http::HttpRequest& request);
  std::int64_t nowMs() const;
  // The texts of the snapshot's tables, kept as the principal's last ones;
  // under refresh_.
  TableRowTexts principalTextsOf(const Json& snapshot);
  // Applies the principal's snapshot, its rows compared with the previous
  // one's texts when there are any; under refresh_.
  Json applyPrincipal(Json&& snapshot, TableRowTexts&& rowTexts, std::optional<TableRowTexts>&& previous);
  // The state file's next text, numbered, made under the state lock; nothing
  // when no file is kept.
  struct StateText {
    std::uint64_t number = 0;
    std::string text;
  };
  std::optional<StateText> stateText();
  // Hands it to the state file's own thread, unless a later text was handed
  // over already: neither the lock nor an answer waits for the disk, and
  // texts handed over meanwhile are written once, the newest.
  void writeState(std::optional<StateText> text);
  // Writes the newest text handed over, if any.
  void writePendingState();
  Result<http::HttpServer> listen(std::uint16_t port);

  http::ResourceTable interface_;
  TeamServerOptions options_;
  TeamRuntime runtime_;
  SignInThrottle throttle_;  // under runtime_.mutex
  // Snapshots from the principal, one at a time, and the texts of the last
  // one's tables, against which the next is compared.
  std::mutex refresh_;
  std::optional<TableRowTexts> principalTexts_;
  PrincipalRows principalRows_;  // under refresh_
  SharedSnapshotMaker snapshots_;
  std::uint64_t stateTextsMade_ = 0;  // under runtime_.mutex
  std::mutex statePending_;
  std::optional<StateText> pendingState_;  // under statePending_
  std::uint64_t stateTextsHanded_ = 0;     // under statePending_
  std::mutex stateFile_;                   // one writer of the file at a time
  // Changes stored one at a time, in the order they reach the server's copy;
  // taken before refresh_ and the state lock, never under them.
  std::mutex changes_;
  std::mutex lifecycle_;     // start and stop, one at a time
  std::optional<http::HttpServer> http_;
  // Routes under way, waited for before a stopped server is let go.
  std::mutex inFlightMutex_;
  std::condition_variable inFlightDone_;
  int inFlight_ = 0;
  // Declared after http_: they end first, while their replies have a server.
  asio::thread_pool workers_;
  asio::thread_pool computations_;
  asio::thread_pool stateWriter_{1};
};

}  // namespace lexora::team
