#pragma once

#include "core/result.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lexora::store {

// A failure reported by SQLite while a statement ran (disk full, file locked,
// corrupted file...). Thrown inside the store and turned into a French message
// at the edge of each store operation.
class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Statement {
 public:
  Statement(sqlite3* connection, std::string_view sql);

  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, std::int64_t number);
  // Advances to the next row; false once the statement is done.
  bool step();
  // Runs a statement that returns no row.
  void run();
  void reset();

  std::string_view columnText(int index) const;
  std::int64_t columnInt(int index) const;
  bool columnIsNull(int index) const;

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
  };
  sqlite3* connection_;
  std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
};

// A prepared statement lent for one use: reset when the lease ends, so no
// statement keeps a read snapshot open between uses.
class StatementLease {
 public:
  explicit StatementLease(Statement& statement) : statement_(statement) {}
  ~StatementLease() { statement_.reset(); }
  StatementLease(const StatementLease&) = delete;
  StatementLease& operator=(const StatementLease&) = delete;

  Statement* operator->() { return &statement_; }
  Statement& operator*() { return statement_; }

 private:
  Statement& statement_;
};

// One SQLite connection with its prepared statements kept for reuse.
class Database {
 public:
  // Adopts an open connection; use open().
  explicit Database(sqlite3* connection) : connection_(connection) {}

  // Opens (creating when needed, readable by the owner only) the database file.
  static Result<std::unique_ptr<Database>> open(const std::filesystem::path& file);
  // Opens an existing database file for reading only: it is never created,
  // written or checkpointed. A copy on a read-only disk, beside which SQLite
  // cannot keep its WAL index, is read as it stands (immutable).
  static Result<std::unique_ptr<Database>> openReadOnly(const std::filesystem::path& file);

  // The statement for `sql`, prepared once and kept for the next uses.
  StatementLease statement(const std::string& sql);
  void execute(std::string_view sql);
  std::int64_t changes() const;
  // Changes when another connection commits to the same file.
  std::int64_t dataVersion();
  // Rows this connection changed since it opened.
  std::int64_t totalChanges() const;
  bool inTransaction() const;

 private:
  struct Closer {
    void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
  };
  std::unique_ptr<sqlite3, Closer> connection_;
  std::map<std::string, Statement, std::less<>> statements_;
};

// BEGIN IMMEDIATE ... COMMIT; rolls back when left without commit. Inside
// another transaction it is a savepoint of it, undone alone on failure.
class Transaction {
 public:
  explicit Transaction(Database& database);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit();

 private:
  Database& database_;
  bool nested_;
  bool open_ = true;
};

}  // namespace lexora::store
