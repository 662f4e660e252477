#pragma once

#include "core/timestamps.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/tables.h"
#include "store/tombstones.h"
#include "store/write_batch.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::store {

// The store's connection and what it caches, reached only under the store's
// lock (RecordStore hands it to the work it runs there): reads, and the one
// way of writing, apply.
class StoreSession {
 public:
  StoreSession(std::unique_ptr<Database> database, core::Clock clock);

  core::TimePoint now() const { return clock_(); }
  Database& database() { return *database_; }

  // The row of that key when it reads as a JSON object.
  std::optional<nlohmann::json> readOne(std::string_view table, std::string_view key);
  // Whether a row of that key exists, readable or not.
  bool hasRow(std::string_view table, std::string_view key);
  // The rows of a query that read as JSON objects.
  std::vector<nlohmann::json> selectRows(const std::string& sql);
  // The `valeur` of a parametres or meta row.
  std::optional<nlohmann::json> readValue(std::string_view table, std::string_view key);
  // The tombstone list, read again only when another connection wrote.
  const TombstoneList& tombstones();
  bool knowsTeamOperation(std::string_view opUuid) { return hasRow(kTeamOperationsTable, opUuid); }

  struct Applied {
    // Rows the batch's erasures removed.
    std::int64_t erased = 0;
    // The last journal entry the batch appended.
    std::optional<JournalEntry> noted;
  };
  // Stores the batch inside the open transaction, in its order; the
  // tombstone list is written once, capped, when the batch changes it.
  Applied apply(const WriteBatch& batch);
  // After a rollback: the cached list may hold the undone changes.
  void forgetCache() { tombstoneCache_.reset(); }

  static constexpr std::string_view kTombstonesKey = "tombstones_sync";
  // Past this many, the oldest team operation identifiers are let go.
  static constexpr std::int64_t kTeamOperationsKept = 20000;

 private:
  void putRow(std::string_view table, std::string_view key, std::string_view text);

  std::unique_ptr<Database> database_;
  core::Clock clock_;
  std::optional<TombstoneList> tombstoneCache_;
  std::int64_t cacheDataVersion_ = 0;
};

}  // namespace lexora::store
