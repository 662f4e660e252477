/*
 * Builds the filled databases the benchmarks measure. moduleFields derives a full record of the
 * first module from an index, and newStoredRecord adds fresh random ids and bookkeeping fields.
 * filledStore loads a RecordStore through one restore, deletes some rows to leave tombstones,
 * checkpoints the WAL and makes one warm save. filledBareDatabase does the same for a plain SQLite
 * file holding only the module's table. journalStore appends journal entries in one transaction.
 * BareDatabase owns a connection and three persistent statements prepared at open, and its insert
 * runs them as begin, one insert per row, then commit.
 */
#include "store_fixtures.h"

#include "core/record_rules.h"
#include "core/timestamps.h"
#include "security/random.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/tables.h"

namespace lexora::bench {

namespace {

constexpr std::string_view kUser = "bench";
// A truncating checkpoint copies the WAL into the database and empties the WAL file, so the
// commits that follow start from an empty WAL.
constexpr std::string_view kTruncatingCheckpoint = "PRAGMA wal_checkpoint(TRUNCATE)";

// Numbers wider than width are kept whole. For example, padded(7, 6) gives "000007".
std::string padded(std::int64_t number, std::size_t width) {
  std::string digits = std::to_string(number);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

// For example, code("DOS", 42) gives "DOS-2026-000042".
std::string code(std::string_view prefix, std::int64_t n) {
  return std::string(prefix) + "-2026-" + padded(n, 6);
}

// Spread over ten years so that the date indexes see many distinct values.
std::string date(std::int64_t n) {
  // Days stop at 28, so every date exists. For example, n = 0 gives 01/01/2020, n = 28 gives
  // 01/02/2020 and n = 336 gives 01/01/2021. The pattern repeats every 3360 indexes.
  return padded(1 + n % 28, 2) + "/" + padded(1 + n / 28 % 12, 2) + "/" +
         std::to_string(2020 + n / 336 % 10);
}

// Shaped like a record id, so hashed texts keep their real length, but in
// order: the fill then appends to the cible index instead of searching it.
std::string sequentialUuid(std::int64_t n) { return "00000000-0000-4000-8000-" + padded(n, 12); }

// Computed fields yield null, and moduleFields never asks for them. A select field with no options
// gives an empty string.
Json fieldValue(const core::FieldDefinition& field, std::int64_t n) {
  using core::FieldType;
  switch (field.type) {
    case FieldType::Texte:
      // Fields with the Code rule get a prefixed code; other texts get their label and the index.
      if (field.autoRule == core::AutoRule::Code) return code(field.codePrefix, n);
      return std::string(field.libelle) + " " + std::to_string(n);
    case FieldType::Date:
      return date(n);
    case FieldType::Select:
    case FieldType::Statut:
      if (field.options.empty()) return "";
      return std::string(field.options[static_cast<std::size_t>(n) % field.options.size()]);
    case FieldType::Montant:
      // Amounts run from 25 000 to 10 000 000 in steps of 25 000, repeating every 400 records.
      return core::numberJson(static_cast<double>(25'000 * (1 + n % 400)));
    case FieldType::Entier:
      return n % 100;
    case FieldType::Textarea:
      return "Exposé des faits, pièces communiquées et prétentions des parties, fiche n° " +
             std::to_string(n) + ".";
    case FieldType::Calcule:
      break;
  }
  return nullptr;
}

// Opens a second connection to the store's file just for the checkpoint, and turns a thrown
// DatabaseError into an Error.
Status checkpointStore(const std::filesystem::path& dataDir) {
  auto database = store::Database::open(dataDir / store::RecordStore::fileName());
  if (!database) return Error{database.error()};
  try {
    database.value()->execute(kTruncatingCheckpoint);
  } catch (const store::DatabaseError& error) {
    return Error{error.what()};
  }
  return Done{};
}

}  // namespace

const core::ModuleDefinition& benchModule() { return core::modules().front(); }

// Computed fields are skipped while filling, then applyComputedFields derives them from the fields
// already set.
Json moduleFields(std::int64_t n) {
  const auto& module = benchModule();
  Json record = Json::object();
  for (const auto& field : module.champs) {
    if (field.type != core::FieldType::Calcule) record[field.cle] = fieldValue(field, n);
  }
  core::applyComputedFields(module, record);
  return record;
}

// The ids are random on every call, so the same fields passed twice make two distinct records.
Json newStoredRecord(Json fields, std::string_view stamp) {
  fields["id"] = security::randomUuid();
  fields["op_uuid"] = security::randomUuid();
  fields["version_enregistrement"] = 1;
  fields["cree_le"] = stamp;
  fields["modifie_le"] = stamp;
  fields["est_formation"] = false;
  fields["est_exemple"] = false;
  return fields;
}

// Writes records + tombstones rows, then deletes the first `tombstones` of them. For example,
// records = 3 and tombstones = 2 writes five rows, removes rows 0 and 1, and leaves three.
Result<std::unique_ptr<store::RecordStore>> filledStore(const std::filesystem::path& dataDir,
                                                        std::int64_t records,
                                                        std::int64_t tombstones) {
  auto opened = store::RecordStore::open(dataDir);
  if (!opened) return Error{opened.error()};
  store::RecordStore& recordStore = *opened.value();
  const std::string table(benchModule().table);
  const std::string stamp = core::isoTimestamp(core::systemNow());

  // A restore writes every row in one transaction: the quickest fill the
  // store offers. The records to delete come on top, so `records` remain.
  Json rows = Json::array();
  std::vector<std::string> deleted;
  for (std::int64_t n = 0; n < records + tombstones; ++n) {
    rows.push_back(newStoredRecord(moduleFields(n), stamp));
    if (n < tombstones) deleted.push_back(rows.back()["id"].get<std::string>());
  }
  Json payload = Json::object();
  payload[table] = std::move(rows);
  const auto restored = recordStore.replaceModuleTables(payload, kUser);
  if (!restored) return Error{restored.error()};
  if (!deleted.empty()) {
    const auto removed = recordStore.remove(table, deleted, kUser);
    if (!removed) return Error{removed.error()};
  }
  // Checkpointing after the deletions leaves none of the fill's writes in the WAL for the timed
  // saves to meet.
  if (const auto done = checkpointStore(dataDir); !done) return Error{done.error()};
  // Prepares the save's statements and caches the tombstone list again after
  // the checkpoint's connection.
  const auto warm = recordStore.save(table, moduleFields(records + tombstones), kUser);
  // The index records + tombstones was never used by the fill, so this save adds one new record
  // with its own codes.
  if (!warm) return Error{warm.error()};
  return std::move(opened).value();
}

// Makes records + 1 rows. The last one is held back and committed alone after the checkpoint.
Result<std::unique_ptr<BareDatabase>> filledBareDatabase(const std::filesystem::path& file,
                                                         std::int64_t records) {
  auto opened = BareDatabase::open(file);
  if (!opened) return Error{opened.error()};
  BareDatabase& database = *opened.value();
  const std::string stamp = core::isoTimestamp(core::systemNow());
  std::vector<BareDatabase::Row> rows;
  rows.reserve(static_cast<std::size_t>(records) + 1);
  for (std::int64_t n = 0; n <= records; ++n) {
    const Json record = newStoredRecord(moduleFields(n), stamp);
    rows.push_back({record["id"].get<std::string>(), record.dump()});
  }
  const BareDatabase::Row warm = std::move(rows.back());
  // The last element was moved out above, so it is dropped before the bulk insert.
  rows.pop_back();
  if (auto done = database.insert(rows); !done) return Error{done.error()};
  if (auto done = database.checkpoint(); !done) return Error{done.error()};
  // The first commit after the checkpoint, as for filledStore.
  if (auto done = database.insert({&warm, 1}); !done) return Error{done.error()};
  return std::move(opened).value();
}

// The RecordStore is opened first, and a second connection to the same file appends the entries
// directly.
Result<std::unique_ptr<store::RecordStore>> journalStore(const std::filesystem::path& dataDir,
                                                         std::int64_t entries) {
  auto opened = store::RecordStore::open(dataDir);
  if (!opened) return Error{opened.error()};
  auto connection = store::Database::open(dataDir / store::RecordStore::fileName());
  if (!connection) return Error{connection.error()};
  store::Database& database = *connection.value();
  const std::string target = std::string(benchModule().table) + ":";
  try {
    // Keeps the growing journal in memory until the commit: through the
    // default 2 MB cache, appends keep re-reading the index pages they spilled.
    database.execute("PRAGMA cache_size = -1048576");
    // Every entry goes into this one transaction, committed once. Every fourth entry is a CREATION
    // and the rest are MODIFICATION, and the version cycles 1 to 4. For example, n = 5 gives
    // MODIFICATION with version=2.
    store::Transaction transaction(database);
    // Entries made faster than the clock ticks are spaced one millisecond
    // apart by the journal itself.
    const core::TimePoint start = core::systemNow();
    for (std::int64_t n = 0; n < entries; ++n) {
      store::appendJournalEntry(database, start, kUser, n % 4 == 0 ? "CREATION" : "MODIFICATION",
                                target + sequentialUuid(n), "version=" + std::to_string(1 + n % 4));
    }
    transaction.commit();
    // Runs after the commit, so the million entries sit in the database file and the WAL is empty.
    database.execute(kTruncatingCheckpoint);
  } catch (const store::DatabaseError& error) {
    return Error{error.what()};
  }
  return std::move(opened).value();
}

Result<std::unique_ptr<BareDatabase>> BareDatabase::open(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  const int code =
      sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // The handle is wrapped before the code is checked because SQLite can return a handle even when
  // open fails. The error then comes from that handle, or from the code when there is none.
  auto database = std::make_unique<BareDatabase>(raw);
  if (code != SQLITE_OK) return Error{raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code)};

  // The statements that name the table create it and its indexes.
  std::string quotedTable(1, '"');
  // The quoted name picks out, among all schema statements, those that create this table and its
  // indexes.
  quotedTable.append(benchModule().table).push_back('"');
  // In WAL mode, synchronous FULL syncs the WAL on every commit, so each insert call is a durable
  // commit.
  std::vector<std::string> statements = {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL"};
  for (const auto& statement : store::schemaStatements()) {
    if (statement.find(quotedTable) != std::string::npos) statements.push_back(statement);
  }
  for (const auto& statement : statements) {
    if (auto done = database->execute(statement); !done) return Error{done.error()};
  }

  // BEGIN IMMEDIATE takes the write lock at the start. INSERT OR REPLACE overwrites a row whose
  // key already exists instead of failing.
  auto begin = database->prepare("BEGIN IMMEDIATE");
  auto insert = database->prepare("INSERT OR REPLACE INTO " + quotedTable +
                                  " (cle, donnees) VALUES (?1, ?2)");
  auto commit = database->prepare("COMMIT");
  // The first statement that failed to prepare ends the open with its error.
  for (const auto* prepared : {&begin, &insert, &commit}) {
    if (!*prepared) return Error{prepared->error()};
  }
  database->begin_ = std::move(begin).value();
  database->insert_ = std::move(insert).value();
  database->commit_ = std::move(commit).value();
  return database;
}

// Any row that fails rolls the transaction back, ignoring the rollback's own result, and its error
// is returned. An empty span still commits an empty transaction.
Status BareDatabase::insert(std::span<const Row> rows) {
  if (auto done = runStatement(begin_.get()); !done) return done;
  for (const auto& row : rows) {
    if (auto done = insertRow(row); !done) {
      execute("ROLLBACK");
      return done;
    }
  }
  return runStatement(commit_.get());
}

Status BareDatabase::checkpoint() { return execute(std::string(kTruncatingCheckpoint)); }

// A message from sqlite3_exec is freed once it is copied. When sqlite3_exec gives none, the
// connection's latest message is used instead.
Status BareDatabase::execute(const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(connection_.get(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    Error error{message ? message : sqlite3_errmsg(connection_.get())};
    sqlite3_free(message);
    return error;
  }
  return Done{};
}

Result<BareDatabase::StatementPtr> BareDatabase::prepare(std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  // The explicit length means sql needs no terminating null. PERSISTENT tells SQLite the statement
  // will be reused for a long time.
  if (sqlite3_prepare_v3(connection_.get(), sql.data(), static_cast<int>(sql.size()),
                         SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
    return failure();
  }
  return StatementPtr(raw);
}

// Only SQLITE_DONE counts as success, so a statement that yields a row is reported as a failure.
// The reset lets the same statement run again.
Status BareDatabase::runStatement(sqlite3_stmt* statement) {
  const int code = sqlite3_step(statement);
  // Read the message before reset, which may replace it.
  const Status outcome = code == SQLITE_DONE ? Status(Done{}) : Status(failure());
  sqlite3_reset(statement);
  return outcome;
}

Status BareDatabase::insertRow(const Row& row) {
  // The row outlives the statement's use: SQLite may read it in place.
  sqlite3_bind_text(insert_.get(), 1, row.key.data(), static_cast<int>(row.key.size()),
                    SQLITE_STATIC);
  sqlite3_bind_text(insert_.get(), 2, row.text.data(), static_cast<int>(row.text.size()),
                    SQLITE_STATIC);
  const Status outcome = runStatement(insert_.get());
  // Clearing the bindings leaves the statement with no pointer into the row after this call
  // returns.
  sqlite3_clear_bindings(insert_.get());
  return outcome;
}

// Reads the connection's most recent error message.
Error BareDatabase::failure() const { return Error{sqlite3_errmsg(connection_.get())}; }

}  // namespace lexora::bench
