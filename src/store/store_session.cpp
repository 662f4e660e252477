/*
 * Wraps one database connection whose tables each hold a cle key and donnees JSON text. Reads
 * parse rows into objects, and the tombstone list, kept as a meta row, is cached until the data
 * version moves. apply runs a WriteBatch's steps in order. Replace steps empty a table and drop
 * its indexes under a widened page cache, and the indexes are rebuilt after the last step.
 * Tombstone edits go to a copy that is capped, written once and then made the cache.
 */
#include "store/store_session.h"

#include "core/bounded_json.h"
#include "store/journal.h"

#include <type_traits>
#include <utility>

namespace lexora::store {

namespace {

// SQL cannot bind identifiers, so table names are spliced in between double quotes.
std::string sqlName(std::string_view table) { return "\"" + std::string(table) + "\""; }

// A row as stored: an object within the nesting bound, or nothing.
std::optional<nlohmann::json> parseRow(std::string_view text) {
  // A value that parses but is not an object, such as an array, is treated like unparsable text.
  auto parsed = core::parseBoundedJson(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return parsed;
}

// Table names go into the SQL text: a batch naming any other is a fault of
// its writer, and fails the whole write.
void checkTable(std::string_view table) {
  // The team operations table is not among storeTables, so it is allowed by name.
  if (!isStoreTable(table) && table != kTeamOperationsTable) {
    throw DatabaseError("table inconnue : " + std::string(table));
  }
}

// A whole base written in one transaction goes through SQLite's page cache
// with its indexes: at the default 2 MB the pages are written out and read
// back many times over. The cache is widened for that write only.
class LargeWriteCache {
 public:
  explicit LargeWriteCache(Database& database) : database_(database) {
    auto size = database_.statement("PRAGMA cache_size");
    // SQLite reads a negative cache_size as kibibytes. -2000 is its default of about 2 MB, and
    // -131072 asks for 128 MiB.
    previous_ = size->step() ? size->columnInt(0) : -2000;
    database_.execute("PRAGMA cache_size = -131072");
  }
  // A destructor must not throw, so a failed restore is swallowed.
  ~LargeWriteCache() {
    try {
      database_.execute("PRAGMA cache_size = " + std::to_string(previous_));
    } catch (const DatabaseError&) {
      // The connection keeps the larger cache; nothing is lost.
    }
  }
  // Copies are deleted because each copy would restore the size again on destruction.
  LargeWriteCache(const LargeWriteCache&) = delete;
  LargeWriteCache& operator=(const LargeWriteCache&) = delete;

 private:
  Database& database_;
  std::int64_t previous_ = -2000;
};

struct Index {
  std::string name, sql;
};

// Empties a table and drops its indexes, answering them to be built again.
std::vector<Index> emptyTable(Database& database, std::string_view table) {
  // sql IS NOT NULL leaves out SQLite's automatic indexes, such as a primary key's, which have no
  // text and cannot be dropped. The indexes dropped here are recreated from their own CREATE text.
  database.execute("DELETE FROM " + sqlName(table));
  std::vector<Index> indexes;
  {
    auto listed = database.statement(
        "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL");
    listed->bind(1, table);
    while (listed->step()) indexes.push_back({std::string(listed->columnText(0)), std::string(listed->columnText(1))});
  }
  for (const auto& index : indexes) database.execute("DROP INDEX \"" + index.name + "\"");
  return indexes;
}

}  // namespace

StoreSession::StoreSession(std::unique_ptr<Database> database, core::Clock clock)
    : database_(std::move(database)), clock_(std::move(clock)) {}

std::optional<nlohmann::json> StoreSession::readOne(std::string_view table, std::string_view key) {
  auto query = database_->statement("SELECT donnees FROM " + sqlName(table) + " WHERE cle = ?1");
  query->bind(1, key);
  // A row whose text is not a readable object also gives nothing, and hasRow tells the cases
  // apart.
  if (!query->step()) return std::nullopt;
  return parseRow(query->columnText(0));
}

bool StoreSession::hasRow(std::string_view table, std::string_view key) {
  auto query = database_->statement("SELECT 1 FROM " + sqlName(table) + " WHERE cle = ?1");
  query->bind(1, key);
  return query->step();
}

// Runs the given SQL and reads its first column. Rows that do not parse as objects are skipped.
std::vector<nlohmann::json> StoreSession::selectRows(const std::string& sql) {
  std::vector<nlohmann::json> rows;
  auto query = database_->statement(sql);
  while (query->step()) {
    if (auto row = parseRow(query->columnText(0))) rows.push_back(std::move(*row));
  }
  return rows;
}

std::optional<nlohmann::json> StoreSession::readValue(std::string_view table, std::string_view key) {
  const auto row = readOne(table, key);
  if (!row || !row->contains("valeur")) return std::nullopt;
  return row->at("valeur");
}

const TombstoneList& StoreSession::tombstones() {
  const std::int64_t version = database_->dataVersion();
  if (!tombstoneCache_ || version != cacheDataVersion_) {
    const auto row = readOne("meta", kTombstonesKey);
    // The default iterator is only compared once a row exists. A missing row or a missing valeur
    // reaches fromJson as null.
    const auto valeur = row ? row->find("valeur") : nlohmann::json::const_iterator();
    tombstoneCache_ = TombstoneList::fromJson(row && valeur != row->end() ? *valeur : nlohmann::json());
    cacheDataVersion_ = version;
  }
  return *tombstoneCache_;
}

void StoreSession::putRow(std::string_view table, std::string_view key, std::string_view text) {
  // OR REPLACE swaps the whole row of that cle.
  auto insert = database_->statement("INSERT OR REPLACE INTO " + sqlName(table) + " (cle, donnees) VALUES (?1, ?2)");
  insert->bind(1, key).bind(2, text);
  insert->run();
}

StoreSession::Applied StoreSession::apply(const WriteBatch& batch) {
  // The list is copied from tombstones() at the first tombstone step only, so batches without one
  // never read the meta row.
  std::optional<TombstoneList> list;
  const auto editList = [&]() -> TombstoneList& {
    if (!list) list = tombstones();
    return *list;
  };
  // A set always counts as a change, but a drop counts only when remove reports that it found
  // something. Each real save drops a tombstone, mostly an absent one, and that does not rewrite
  // the meta row.
  bool listChanged = false;
  std::vector<Index> rebuilt;
  std::optional<LargeWriteCache> cache;
  Applied applied;
  for (const auto& operation : batch.operations()) {
    std::visit(
        [&](const auto& step) {
          using Step = std::decay_t<decltype(step)>;
          if constexpr (std::is_same_v<Step, WriteBatch::Put>) {
            checkTable(step.table);
            putRow(step.table, step.key, step.text());
          } else if constexpr (std::is_same_v<Step, WriteBatch::Erase>) {
            checkTable(step.table);
            auto erase = database_->statement("DELETE FROM " + sqlName(step.table) + " WHERE cle = ?1");
            erase->bind(1, step.key);
            erase->run();
            // An absent key adds 0, so erased counts real removals only.
            applied.erased += database_->changes();
          } else if constexpr (std::is_same_v<Step, WriteBatch::Replace>) {
            checkTable(step.table);
            // The widened cache lives until apply returns, after the indexes are rebuilt at its
            // end.
            if (!cache) cache.emplace(*database_);
            auto indexes = emptyTable(*database_, step.table);
            rebuilt.insert(rebuilt.end(), std::make_move_iterator(indexes.begin()),
                           std::make_move_iterator(indexes.end()));
          } else if constexpr (std::is_same_v<Step, WriteBatch::SetTombstone>) {
            editList().set(step.tombstone);
            listChanged = true;
          } else if constexpr (std::is_same_v<Step, WriteBatch::DropTombstone>) {
            listChanged = editList().remove(step.table, step.id) || listChanged;
          } else if constexpr (std::is_same_v<Step, WriteBatch::Note>) {
            // Without its own instant the note is stamped now. Each note replaces noted, which
            // keeps the last.
            applied.noted = appendJournalEntry(*database_, step.at.value_or(now()), step.note.utilisateur, step.note.action,
                               step.note.cible, step.note.details);
          } else {
            putRow(kTeamOperationsTable, step.opUuid,
                   nlohmann::json{{"enregistree_le", core::isoTimestamp(now())}}.dump());
            // Rows are only ever added at the end and let go from the
            // start: the rowids of the rows kept are the last ones.
            const std::string table = sqlName(kTeamOperationsTable);
            // For example, with a highest rowid of 20005 and 20000 kept, rowids up to 5 are
            // deleted.
            auto prune = database_->statement("DELETE FROM " + table + " WHERE rowid <= (SELECT max(rowid) FROM " +
                                              table + ") - ?1");
            prune->bind(1, kTeamOperationsKept);
            prune->run();
          }
        },
        operation);
  }
  // Each dropped index is built once after all rows are in, rather than updated row by row.
  for (const auto& index : rebuilt) database_->execute(index.sql);
  if (listChanged) {
    // list is set here, since listChanged is only raised after editList. The cache takes the
    // written list, which forgetCache drops after a rollback.
    list->cap();
    putRow("meta", kTombstonesKey, nlohmann::json{{"cle", kTombstonesKey}, {"valeur", list->toJson()}}.dump());
    tombstoneCache_ = std::move(list);
  }
  return applied;
}

}  // namespace lexora::store
