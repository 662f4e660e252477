#include "store/database.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace lexora::store {

namespace {

[[noreturn]] void fail(sqlite3* connection) { throw DatabaseError(sqlite3_errmsg(connection)); }

}  // namespace

Statement::Statement(sqlite3* connection, std::string_view sql) : connection_(connection) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v3(connection, sql.data(), static_cast<int>(sql.size()),
                         SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
    fail(connection);
  }
  statement_.reset(raw);
}

Statement& Statement::bind(int index, std::string_view text) {
  if (sqlite3_bind_text(statement_.get(), index, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    fail(connection_);
  }
  return *this;
}

Statement& Statement::bind(int index, std::int64_t number) {
  if (sqlite3_bind_int64(statement_.get(), index, number) != SQLITE_OK) fail(connection_);
  return *this;
}

bool Statement::step() {
  const int code = sqlite3_step(statement_.get());
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  const std::string message = sqlite3_errmsg(connection_);
  sqlite3_reset(statement_.get());
  throw DatabaseError(message);
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  sqlite3_reset(statement_.get());
  sqlite3_clear_bindings(statement_.get());
}

std::string_view Statement::columnText(int index) const {
  // Integers and reals still come back as their text; a blob read skips the
  // copy SQLite makes to add a terminating NUL to text values.
  const int type = sqlite3_column_type(statement_.get(), index);
  if (type == SQLITE_NULL) return {};
  const void* bytes = type == SQLITE_TEXT || type == SQLITE_BLOB
                          ? sqlite3_column_blob(statement_.get(), index)
                          : sqlite3_column_text(statement_.get(), index);
  if (bytes == nullptr) return {};
  return {static_cast<const char*>(bytes),
          static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), index))};
}

std::int64_t Statement::columnInt(int index) const {
  return sqlite3_column_int64(statement_.get(), index);
}

bool Statement::columnIsNull(int index) const {
  return sqlite3_column_type(statement_.get(), index) == SQLITE_NULL;
}

namespace {

Error openFailure(const std::filesystem::path& file, std::string_view reason) {
  return Error{"Impossible d'ouvrir la base locale " + file.string() + " : " + std::string(reason)};
}

// Opens `name` (the file's path, or its URI when `flags` say so) and runs the
// set-up statements; every failure names the file.
Result<std::unique_ptr<Database>> connect(const std::filesystem::path& file, const std::string& name,
                                          int flags, std::initializer_list<std::string_view> setUp) {
  sqlite3* raw = nullptr;
  const int code = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
  auto database = std::make_unique<Database>(raw);
  if (code != SQLITE_OK) return openFailure(file, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code));
  try {
    database->execute("PRAGMA busy_timeout = 5000");
    for (const auto statement : setUp) database->execute(statement);
  } catch (const DatabaseError& error) {
    return openFailure(file, error.what());
  }
  return database;
}

// `file` as an SQLite URI with the given query: the characters that would
// end or escape the path are written as %XX.
std::string fileUri(const std::filesystem::path& file, std::string_view query) {
  std::string uri = "file:";
  for (const char c : std::filesystem::absolute(file).string()) {
    if (c == '?' || c == '#' || c == '%') {
      constexpr char kHex[] = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      uri += {'%', kHex[byte >> 4], kHex[byte & 0xF]};
    } else {
      uri += c;
    }
  }
  return uri + "?" + std::string(query);
}

Result<std::unique_ptr<Database>> openUri(const std::filesystem::path& file, std::string_view query) {
  // The first read opens the WAL index, and fails here when it cannot.
  return connect(file, fileUri(file, query), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                 {"SELECT count(*) FROM sqlite_schema"});
}

}  // namespace

Result<std::unique_ptr<Database>> Database::open(const std::filesystem::path& file) {
  // Create the file ourselves so that it, and the WAL files SQLite derives
  // from its mode, are readable by the owner only.
  const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) return openFailure(file, std::strerror(errno));
  ::close(descriptor);
  // A committed save must survive a power cut.
  return connect(file, file.string(), SQLITE_OPEN_READWRITE,
                 {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL"});
}

Result<std::unique_ptr<Database>> Database::openReadOnly(const std::filesystem::path& file) {
  auto database = openUri(file, "mode=ro");
  if (database) return database;
  // Nothing can write a file that sits on a read-only disk, so reading it
  // without the WAL index loses nothing.
  if (::access(file.c_str(), R_OK) == 0 && ::access(file.parent_path().c_str(), W_OK) != 0) {
    return openUri(file, "immutable=1");
  }
  return database;
}

StatementLease Database::statement(const std::string& sql) {
  auto found = statements_.find(sql);
  if (found == statements_.end()) {
    found = statements_.emplace(sql, Statement(connection_.get(), sql)).first;
  }
  return StatementLease(found->second);
}

void Database::execute(std::string_view sql) {
  const std::string text(sql);
  char* message = nullptr;
  if (sqlite3_exec(connection_.get(), text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string reason = message ? message : sqlite3_errmsg(connection_.get());
    sqlite3_free(message);
    throw DatabaseError(reason);
  }
}

std::int64_t Database::changes() const { return sqlite3_changes64(connection_.get()); }

std::int64_t Database::dataVersion() {
  auto query = statement("PRAGMA data_version");
  query->step();
  return query->columnInt(0);
}

std::int64_t Database::totalChanges() const { return sqlite3_total_changes64(connection_.get()); }

bool Database::inTransaction() const { return sqlite3_get_autocommit(connection_.get()) == 0; }

Transaction::Transaction(Database& database) : database_(database), nested_(database.inTransaction()) {
  database_.execute(nested_ ? "SAVEPOINT nested" : "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (!open_) return;
  try {
    database_.execute(nested_ ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK");
  } catch (const DatabaseError&) {
    // SQLite may already have rolled back on its own after an I/O error.
  }
}

void Transaction::commit() {
  database_.execute(nested_ ? "RELEASE nested" : "COMMIT");
  open_ = false;
}

}  // namespace lexora::store
