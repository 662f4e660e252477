#include "host/wifi_sharing.h"

#include "core/json_members.h"
#include "host/team_snapshot.h"

#include <string>
#include <utility>
#include <vector>

namespace lexora::host {

using Json = nlohmann::json;

namespace {

// Whoever the server names for a change, or the account of changes that came
// without one.
std::string changeAuthor(const Json& mutation) {
  std::string user = core::textMember(mutation, "utilisateur");
  return user.empty() ? "collab_wifi" : user;
}

bool holdsSomething(const Json& pulled) {
  const auto mutations = pulled.find("mutations");
  const bool changes = mutations != pulled.end() && mutations->is_array() && !mutations->empty();
  const auto accounts = pulled.find("comptes_maj");
  const auto invitations = pulled.find("invitations_maj");
  return changes || (accounts != pulled.end() && accounts->is_array()) ||
         (invitations != pulled.end() && invitations->is_array());
}

// A change the store refuses for what it is (unknown table, malformed
// record) would be refused at every try: it is left out. A failure of the
// store itself undoes the whole pull, which is tried again.
Status keepGoingUnlessFailed(const Error& error) {
  if (error.kind == ErrorKind::Failure) return error;
  return Done{};
}

Status writeChange(store::RecordStore& store, const Json& mutation) {
  if (!mutation.is_object()) return Done{};
  const std::string type = core::textMember(mutation, "type");
  const std::string table = core::textMember(mutation, "table");
  if (table.empty()) return Done{};
  if (type == "upsert") {
    const auto record = mutation.find("record");
    if (record == mutation.end() || !record->is_object()) return Done{};
    if (auto saved = store.save(table, *record, changeAuthor(mutation), false); !saved) {
      return keepGoingUnlessFailed(saved.failure());
    }
  } else if (type == "delete") {
    const std::string id = core::textMember(mutation, "id");
    if (id.empty()) return Done{};
    if (auto removed = store.remove(table, {id}, changeAuthor(mutation)); !removed) {
      return keepGoingUnlessFailed(removed.failure());
    }
  }
  return Done{};
}

}  // namespace

WifiSharing::WifiSharing(store::RecordStore& store, WifiSharingOptions options)
    : store_(store), options_(std::move(options)) {
  options_.server.onPending = [this] { wake(); };
}

WifiSharing::~WifiSharing() { stop(); }

Result<Json> WifiSharing::start() {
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

void WifiSharing::stop() {
  std::lock_guard control(control_);
  {
    std::lock_guard lock(wakeMutex_);
    stopping_ = true;
  }
  woken_.notify_all();
  if (loop_.joinable()) loop_.join();
  std::lock_guard lifecycle(lifecycle_);
  if (!server_) return;
  // Changes accepted up to now reach the store before the door closes; what
  // cannot be written waits for the next start.
  server_->stop();
  pull();
  (void)writeWaitingPulls();
}

Json WifiSharing::status() {
  std::lock_guard lifecycle(lifecycle_);
  if (!server_) return lan::serverStatusJson(lan::WifiState{}, false, 0);
  return server_->status();
}

std::optional<lan::TeamSession> WifiSharing::revokeSession(std::string_view token) {
  std::lock_guard lifecycle(lifecycle_);
  if (!server_) return std::nullopt;
  return server_->revokeSession(token);
}

void WifiSharing::storeChanged() {
  {
    std::lock_guard lock(wakeMutex_);
    principalWrote_ = true;
  }
  wake();
}

void WifiSharing::setComputations(lan::ComputationHook compute) { options_.server.compute = std::move(compute); }

std::size_t WifiSharing::waitingPulls() {
  std::lock_guard lock(wakeMutex_);
  return waitingCount_;
}

void WifiSharing::wake() {
  {
    std::lock_guard lock(wakeMutex_);
    due_ = true;
  }
  woken_.notify_all();
}

void WifiSharing::runLoop() {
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

void WifiSharing::exchange(bool principalWrote) {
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

void WifiSharing::pull() {
  Json pulled = server_->pullMutations();
  if (!holdsSomething(pulled)) return;
  waiting_.push_back(std::move(pulled));
  std::lock_guard lock(wakeMutex_);
  waitingCount_ = waiting_.size();
}

Status WifiSharing::writeWaitingPulls() {
  while (!waiting_.empty()) {
    if (auto written = writePull(waiting_.front()); !written) return written;
    waiting_.pop_front();
    std::lock_guard lock(wakeMutex_);
    waitingCount_ = waiting_.size();
  }
  return Done{};
}

Status WifiSharing::writePull(const Json& pulled) {
  return store_.writeTogether([&]() -> Status {
    if (const auto mutations = pulled.find("mutations"); mutations != pulled.end() && mutations->is_array()) {
      for (const auto& mutation : *mutations) {
        if (auto written = writeChange(store_, mutation); !written) return written;
      }
    }
    if (const auto accounts = pulled.find("comptes_maj"); accounts != pulled.end() && accounts->is_array()) {
      std::vector<store::RecordStore::SystemRow> rows;
      for (const auto& account : *accounts) {
        const std::string id = account.is_object() ? core::textMember(account, "id") : std::string();
        if (!id.empty()) rows.push_back({"comptes", id, account});
      }
      if (!rows.empty()) {
        if (auto written = store_.writeSystemRows(rows); !written) return written;
      }
    }
    if (const auto invitations = pulled.find("invitations_maj");
        invitations != pulled.end() && invitations->is_array()) {
      if (auto written = store_.writeValue("meta", kInvitationsKey, *invitations); !written) return written;
    }
    return Done{};
  });
}

Status WifiSharing::refreshSnapshot() {
  auto mark = store_.changeMark();
  if (!mark) return mark.failure();
  if (snapshotMark_ == *mark) {
    refreshAtOnce_ = false;
    return Done{};
  }
  // Pulls alone wait for the interval: under a stream of changes the store is
  // read and the server's copy replaced once per interval, not once per
  // change. A clock set back makes the refresh due.
  const core::TimePoint now = options_.server.clock();
  const auto elapsed = now - snapshotTime_;
  if (!refreshAtOnce_ && elapsed >= decltype(elapsed)::zero() && elapsed < options_.pullInterval) return Done{};
  auto snapshot = readTeamSnapshot(store_);
  if (!snapshot) return snapshot.failure();
  if (auto updated = server_->updateSnapshot(std::move(snapshot).value()); !updated) return updated.failure();
  snapshotMark_ = *mark;
  snapshotTime_ = now;
  refreshAtOnce_ = false;
  return Done{};
}

}  // namespace lexora::host
