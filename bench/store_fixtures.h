#pragma once

#include "core/result.h"
#include "core/schema.h"
#include "store/record_store.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace lexora::bench {

using Json = nlohmann::json;

// The module table every benchmark writes to.
const core::ModuleDefinition& benchModule();

// The n-th record as its form sends it: every field of the module filled.
Json moduleFields(std::int64_t n);

// The row a save stores for a new record holding `fields`.
Json newStoredRecord(Json fields, std::string_view stamp);

// A plain SQLite file holding only the benchmark module's table, created by
// the store's own statements, with the store's pragmas: the least that
// storing one row durably can cost.
class BareDatabase {
 public:
  struct Row {
    std::string key;
    std::string text;
  };

  // Adopts an open connection; use open().
  explicit BareDatabase(sqlite3* connection) : connection_(connection) {}

  static Result<std::unique_ptr<BareDatabase>> open(const std::filesystem::path& file);

  // BEGIN IMMEDIATE; one INSERT OR REPLACE per row; COMMIT.
  Status insert(std::span<const Row> rows);
  // Moves the write-ahead log into the file and empties it.
  Status checkpoint();

 private:
  struct Closer {
    void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
  };
  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
  };
  using StatementPtr = std::unique_ptr<sqlite3_stmt, Finalizer>;

  Status execute(const std::string& sql);
  Result<StatementPtr> prepare(std::string_view sql);
  Status runStatement(sqlite3_stmt* statement);
  Status insertRow(const Row& row);
  Error failure() const;

  std::unique_ptr<sqlite3, Closer> connection_;
  StatementPtr begin_;
  StatementPtr insert_;
  StatementPtr commit_;
};

// A store in `dataDir` whose module table holds `records` rows and whose
// tombstone list holds `tombstones` entries, each left by deleting a record.
Result<std::unique_ptr<store::RecordStore>> filledStore(const std::filesystem::path& dataDir,
                                                        std::int64_t records,
                                                        std::int64_t tombstones);

// A bare database in `file` whose table holds `records` rows like those of
// filledStore.
Result<std::unique_ptr<BareDatabase>> filledBareDatabase(const std::filesystem::path& file,
                                                         std::int64_t records);

// A store in `dataDir` whose journal holds a chain of `entries` entries.
Result<std::unique_ptr<store::RecordStore>> journalStore(const std::filesystem::path& dataDir,
                                                         std::int64_t entries);

}  // namespace lexora::bench
