#pragma once

#include "team/team_change.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace lexora::testing {

using team::ChangeHook;
using team::StoredChange;
using team::TeamChange;

// Stands for the principal's store behind the team server: rows by table and
// id, versions counted from the stored row, each op_uuid kept with its
// change, a conflict when the base version is behind, and a refusal (as the
// store's) for a change it is told to refuse.
class MemoryPrincipal {
 public:
  Result<StoredChange> store(const TeamChange& change) {
    std::lock_guard lock(mutex_);
    if (refuseNext_) {
      refuseNext_ = false;
      return Error{"Erreur de la base locale : disque plein.", ErrorKind::Failure};
    }
    if (users_.contains(change.opUuid)) return StoredChange{.outcome = StoredChange::Outcome::AlreadyStored};
    const auto key = std::make_pair(change.table, change.id);
    const auto found = rows_.find(key);
    if (change.type == "delete") {
      if (found != rows_.end()) rows_.erase(found);
      users_[change.opUuid] = change.user;
      return StoredChange{};
    }
    std::int64_t current = 0;
    if (found != rows_.end()) current = std::max<std::int64_t>(1, found->second.value("version_enregistrement", 1));
    if (found != rows_.end() && change.baseVersion && !change.force &&
        static_cast<std::int64_t>(*change.baseVersion) < current) {
      return StoredChange{.outcome = StoredChange::Outcome::Conflict, .record = found->second};
    }
    nlohmann::json record = change.record;
    record["version_enregistrement"] = current + 1;
    record["op_uuid"] = change.opUuid;
    record["cree_le"] = found != rows_.end() ? found->second.value("cree_le", "2026-01-01T00:00:00.000Z")
                                             : "2026-06-01T00:00:00.000Z";
    record["modifie_le"] = "2026-06-01T00:00:00.000Z";
    record["est_formation"] = false;
    rows_[key] = record;
    users_[change.opUuid] = change.user;
    return StoredChange{.record = record};
  }

  ChangeHook hook() {
    return [this](const TeamChange& change) { return store(change); };
  }

  void seed(const std::string& table, const nlohmann::json& rows) {
    std::lock_guard lock(mutex_);
    for (const auto& row : rows) rows_[{table, row.at("id").get<std::string>()}] = row;
  }
  void refuseNext() {
    std::lock_guard lock(mutex_);
    refuseNext_ = true;
  }
  // Who stored the change of that op_uuid; empty when none was stored.
  std::string userOf(const std::string& opUuid) {
    std::lock_guard lock(mutex_);
    const auto found = users_.find(opUuid);
    return found == users_.end() ? std::string() : found->second;
  }
  std::size_t rowCount() {
    std::lock_guard lock(mutex_);
    return rows_.size();
  }

 private:
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, nlohmann::json> rows_;
  std::map<std::string, std::string> users_;  // by op_uuid
  bool refuseNext_ = false;
};

}  // namespace lexora::testing
