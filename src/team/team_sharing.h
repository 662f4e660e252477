#pragma once

#include "core/result.h"
#include "http/resource_table.h"
#include "store/record_store.h"
#include "team/team_server.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace lexora::team {

struct TeamSharingOptions {
  // The interface files collaborators' browsers load.
  http::ResourceTable interface;
  // Every IPv4 interface, limits, state folder; tests bind 127.0.0.1.
  team::TeamServerOptions server;
  // 0: 47820, then the nine next, then a port the system chooses.
  std::uint16_t port = 0;
  // How often first accesses and invitation uses are taken into the store,
  // and the longest a collaborator's change waits to be read back into the
  // server's copy with the principal's rows.
  std::chrono::milliseconds pullInterval = std::chrono::seconds(2);
};

// Local-network sharing on the principal: the TeamServer, the snapshot of the
// store it serves, and the loop that keeps them in step. A collaborator's
// change is written into the store by the server's own threads before it is
// answered (storeTeamChange). The loop runs on its own thread while sharing
// is on: every interval, at once when a first access or an invitation use
// waits, and when the store was written here. Each pull is written in one
// store transaction; one that fails is kept and tried again, in order,
// before any later one. The snapshot is built only when the store moved
// since the last one: at once after a write made here, at most once per
// interval (by the server's clock) when only collaborators moved it, since
// the server's copy already holds what it stored.
class TeamSharing {
 public:
  TeamSharing(store::RecordStore& store, TeamSharingOptions options);
  ~TeamSharing();
  TeamSharing(const TeamSharing&) = delete;
  TeamSharing& operator=(const TeamSharing&) = delete;

  // Builds the snapshot from the store, starts the server (already running:
  // its status, nothing else opened) and the loop; the ServerStatus.
  Result<nlohmann::json> start();
  // Stops the loop, takes in what the server still holds, stops the server.
  void stop();
  // The ServerStatus, inactive before any start.
  nlohmann::json status();
  // Revokes the device session of that token; the session as it was, if any.
  std::optional<team::TeamSession> revokeSession(std::string_view token);
  // The store was written on the principal: the snapshot is due.
  void storeChanged();
  // What answers collaborators' computations; set before the first start.
  void setComputations(team::ComputationHook compute);
  // Pulls taken from the server whose writing failed, waiting for a retry.
  std::size_t waitingPulls();

 private:
  void runLoop();
  void wake();
  // One turn: pull, write what waits, refresh the snapshot when due.
  void exchange(bool principalWrote);
  void pull();
  Status writeWaitingPulls();
  Status writePull(const nlohmann::json& pulled);
  Status refreshSnapshot();

  store::RecordStore& store_;
  TeamSharingOptions options_;
  // Start and stop, one at a time; they own the loop's thread.
  std::mutex control_;
  // The server and the waiting pulls: start, stop, each turn of the loop.
  std::mutex lifecycle_;
  std::optional<store::RecordStore::ChangeMark> snapshotMark_;
  core::TimePoint snapshotTime_{};  // under lifecycle_
  bool refreshAtOnce_ = false;       // under lifecycle_
  std::deque<nlohmann::json> waiting_;  // under lifecycle_
  std::size_t waitingCount_ = 0;        // under wakeMutex_, read by waitingPulls
  // The loop's wake-ups.
  std::mutex wakeMutex_;
  std::condition_variable woken_;
  bool due_ = false;
  bool principalWrote_ = false;
  bool stopping_ = false;
  std::thread loop_;
  // Last: ends first, while what its callback wakes is still there.
  std::optional<team::TeamServer> server_;
};

}  // namespace lexora::team
