#include "team/team_sharing.h"

#include "core/json_members.h"
#include "team/team_changes.h"
#include "team/team_snapshot.h"

#include <string>
#include <utility>
#include <vector>

namespace lexora::team {

using Json = nlohmann::json;

namespace {

bool holdsSomething(const Json& pulled) {
  for (const char* key : {"premiers_acces", "invitations"}) {
    const auto found = pulled.find(key);
    if (found != pulled.end() && found->is_array() && !found->empty()) return true;
  }
  return false;
}

}  // namespace

TeamSharing::TeamSharing(store::RecordStore& store, TeamSharingOptions options)
    : store_(store), options_(std::move(options)) {
  options_.server.onPending = [this] { wake(); };
  options_.server.storeChange = [this](const team::TeamChange& change) { return storeTeamChange(store_, change); };
}

TeamSharing::~TeamSharing() { stop(); }

Result<Json> TeamSharing::start() {
  std::lock_guard control(control_);
  std::lock_guard lifecycle(lifecycle_);
  auto mark = store_.changeMark();
  if (!mark) return mark.failure();
  auto snapshot = buildTeamSnapshot(store_);
  if (!snapshot) return snapshot.failure();
  if (!server_) server_.emplace(options_.interface, options_.server);
  auto status = server_->start(options_.port, *snapshot);
  if (!status) return status.failure();
  snapshotMark_ = *mark;
  snapshotTime_ = options_.server.clock();
  if (!loop_.joinable()) {
    {
      std::lock_guard lock(wakeMutex_);
      stopping_ = false;
      due_ = false;
      principalWrote_ = false;
    }
    loop_ = std::thread([this] { runLoop(); });
  }
  return status;
}

void TeamSharing::stop() {
  std::lock_guard control(control_);
  {
    std::lock_guard lock(wakeMutex_);
    stopping_ = true;
  }
  woken_.notify_all();
  if (loop_.joinable()) loop_.join();
  std::lock_guard lifecycle(lifecycle_);
  if (!server_) return;
  // First accesses and invitation uses made up to now reach the store before
  // the door closes; what cannot be written waits for the next start.
  server_->stop();
  pull();
  (void)writeWaitingPulls();
}

Json TeamSharing::status() {
  std::lock_guard lifecycle(lifecycle_);
  if (!server_) return team::serverStatusJson(team::TeamState{}, false, 0);
  return server_->status();
}

std::optional<team::TeamSession> TeamSharing::revokeSession(std::string_view token) {
  std::lock_guard lifecycle(lifecycle_);
  if (!server_) return std::nullopt;
  return server_->revokeSession(token);
}

void TeamSharing::storeChanged() {
  {
    std::lock_guard lock(wakeMutex_);
    principalWrote_ = true;
  }
  wake();
}

void TeamSharing::setComputations(team::ComputationHook compute) { options_.server.compute = std::move(compute); }

std::size_t TeamSharing::waitingPulls() {
  std::lock_guard lock(wakeMutex_);
  return waitingCount_;
}

void TeamSharing::wake() {
  {
    std::lock_guard lock(wakeMutex_);
    due_ = true;
  }
  woken_.notify_all();
}

void TeamSharing::runLoop() {
  std::unique_lock lock(wakeMutex_);
  while (!stopping_) {
    woken_.wait_for(lock, options_.pullInterval, [this] { return stopping_ || due_; });
    if (stopping_) break;
    due_ = false;
    const bool principalWrote = std::exchange(principalWrote_, false);
    lock.unlock();
    exchange(principalWrote);
    lock.lock();
  }
}

void TeamSharing::exchange(bool principalWrote) {
  std::lock_guard lifecycle(lifecycle_);
  if (!server_) return;
  refreshAtOnce_ = refreshAtOnce_ || principalWrote;
  pull();
  // A pull left waiting keeps its place: nothing later is written before it,
  // and the snapshot waits for it too, so that devices never lose a change
  // they already see.
  if (!writeWaitingPulls()) return;
  (void)refreshSnapshot();
}

void TeamSharing::pull() {
  Json pulled = server_->pullAccountChanges();
  if (!holdsSomething(pulled)) return;
  waiting_.push_back(std::move(pulled));
  std::lock_guard lock(wakeMutex_);
  waitingCount_ = waiting_.size();
}

Status TeamSharing::writeWaitingPulls() {
  while (!waiting_.empty()) {
    if (auto written = writePull(waiting_.front()); !written) return written;
    waiting_.pop_front();
    std::lock_guard lock(wakeMutex_);
    waitingCount_ = waiting_.size();
  }
  return Done{};
}

Status TeamSharing::writePull(const Json& pulled) { return storeAccountChanges(store_, pulled); }

Status TeamSharing::refreshSnapshot() {
  auto mark = store_.changeMark();
  if (!mark) return mark.failure();
  if (snapshotMark_ == *mark) {
    refreshAtOnce_ = false;
    return Done{};
  }
  // Collaborators' changes alone wait for the interval: the server's copy
  // already holds each one it stored, and under a stream of them the store is
  // read and the copy replaced once per interval, not once per change. A
  // clock set back makes the refresh due.
  const core::TimePoint now = options_.server.clock();
  const auto elapsed = now - snapshotTime_;
  if (!refreshAtOnce_ && elapsed >= decltype(elapsed)::zero() && elapsed < options_.pullInterval) return Done{};
  if (auto updated = server_->updateSnapshot([this] { return readTeamSnapshot(store_); }); !updated) {
    return updated.failure();
  }
  snapshotMark_ = *mark;
  snapshotTime_ = now;
  refreshAtOnce_ = false;
  return Done{};
}

}  // namespace lexora::team
