/*
 * Implements RecordStore on one StoreSession. Every public operation runs under the mutex through
 * guarded, which turns a DatabaseError or a JSON exception into a French Error and drops the
 * session's cache. Writes go through write, which opens a Transaction and commits only when the
 * build callback succeeds; the callbacks collect WriteBatches and apply them through the session
 * together with their journal notes. Reads check the table name first. The raw readers then join
 * the stored JSON texts without parsing them. A restore checks every row before opening any
 * transaction, then applies one batch through restore. open creates the directory and applies the
 * schema in one transaction.
 */
#include "store/record_store.h"

#include "core/bounded_json.h"
#include "core/json_members.h"
#include "core/organisation_settings.h"
#include "core/profile.h"
#include "core/record_checks.h"
#include "core/record_rules.h"
#include "core/record_text_check.h"
#include "core/schema.h"
#include "store/tables.h"

#include <system_error>
#include <unordered_set>

namespace lexora::store {

namespace {

// Only ever given names already checked against the known tables or taken from the module list.
std::string quoted(std::string_view table) { return "\"" + std::string(table) + "\""; }

// The key-value tables, whose rows have the shape {cle, valeur}.
bool isKeyValueTable(std::string_view table) { return table == "parametres" || table == "meta"; }

// Tables written whole rows at a time by their own subsystems.
bool isSystemTable(std::string_view table) {
  return table == "comptes" || table == "formation" || isKeyValueTable(table);
}

// A restore writes each row under its id: a second row with an id already
// met would take the first one's place while both were counted.
Error repeatedBackupId(std::string_view table, std::string_view id) {
  return Error{"Sauvegarde invalide : une fiche de « " + std::string(table) + " » reprend l'identifiant « " +
               std::string(id) + " » d'une fiche précédente."};
}

// For example, nbDetails(3) gives "nb=3".
std::string nbDetails(std::int64_t count) { return "nb=" + std::to_string(count); }

// Each row's text that readRawRows answers, in its order.
void visitRawRows(Database& database, std::string_view table, bool training,
                  const std::function<void(std::string_view)>& visit) {
  // IS rather than =: a row without the flag reads as not training, not
  // NULL. CASE, for its order: SQLite's JSON functions fail on a row that is
  // not JSON, which is left out like one that is not an object.
  auto query = database.statement("SELECT donnees FROM " + quoted(table) +
                                   " WHERE CASE WHEN json_valid(donnees) THEN"
                                   " json_type(donnees) = 'object' AND"
                                   " (json_type(donnees, '$.est_formation') IS 'true') = ?1"
                                   " ELSE 0 END ORDER BY cle");
  // Bound as 1 or 0 and compared with the IS test, which itself yields 1 or 0.
  query->bind(1, std::int64_t{training ? 1 : 0});
  while (query->step()) {
    // Nested too deep for the other readers: left out here as well.
    const std::string_view row = query->columnText(0);
    if (core::nestsWithin(row)) visit(row);
  }
}

}  // namespace

std::string RecordStore::fileName() { return core::storeName() + ".sqlite3"; }

Result<std::unique_ptr<RecordStore>> RecordStore::open(const std::filesystem::path& dataDir,
                                                       core::Clock clock) {
  // The error_code overloads report failures here instead of throwing. A directory that already
  // exists keeps its permissions.
  std::error_code failure;
  if (!std::filesystem::exists(dataDir, failure)) {
    std::filesystem::create_directories(dataDir, failure);
    if (!failure) {
      // replace: read, write and search for the owner and nothing for anyone else, set only on a
      // directory created here.
      std::filesystem::permissions(dataDir, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, failure);
    }
    if (failure) {
      return Error{"Impossible de créer le dossier de données " + dataDir.string() + " : " +
                   failure.message()};
    }
  }
  auto database = Database::open(dataDir / fileName());
  if (!database) return database.failure();
  // Built before the schema runs so that the schema work goes through the store's own mutex and
  // session.
  auto store = std::make_unique<RecordStore>(std::move(database).value(), std::move(clock));
  try {
    // session_ is GUARDED_BY(mutex_), so touching it takes the lock even before the store is
    // shared.
    const core::MutexLock lock(store->mutex_);
    Database& opened = store->session_.database();
    Transaction transaction(opened);
    // The schema statements and user_version are committed together. On a DatabaseError the
    // Transaction destructor rolls both back, and the store is not returned.
    for (const auto& statement : schemaStatements()) opened.execute(statement);
    opened.execute("PRAGMA user_version = 1");
    transaction.commit();
  } catch (const DatabaseError& error) {
    return Error{"Impossible de préparer la base locale : " + std::string(error.what()),
                 ErrorKind::Failure};
  }
  return store;
}

RecordStore::RecordStore(std::unique_ptr<Database> database, core::Clock clock)
    : session_(std::move(database), std::move(clock)) {}

// Returns whatever `work` returns; the Error built in each handler converts to that Result or
// Status type.
template <class Work>
auto RecordStore::guarded(Work&& work) -> decltype(work(std::declval<StoreSession&>())) {
  const core::MutexLock lock(mutex_);
  try {
    return work(session_);
  } catch (const DatabaseError& error) {
    // The transaction was rolled back: the cached list may hold its changes.
    session_.forgetCache();
    return Error{"Erreur de la base locale : " + std::string(error.what()), ErrorKind::Failure};
  } catch (const nlohmann::json::exception& error) {
    session_.forgetCache();
    return Error{"Donnée illisible dans la base locale : " + std::string(error.what()),
                 ErrorKind::Failure};
  }
}

Status RecordStore::apply(const WriteBatch& batch) {
  // A failing apply throws DatabaseError: the transaction rolls back during unwinding, then
  // guarded reports the failure.
  return write([&](StoreSession& session) -> Status {
    session.apply(batch);
    return Done{};
  });
}

Status RecordStore::write(const std::function<Status(StoreSession&)>& build) {
  return guarded([&](StoreSession& session) -> Status {
    // When `build` throws, this Transaction is destroyed, and so rolled back, before guarded's
    // handler drops the cache.
    Transaction transaction(session.database());
    if (auto done = build(session); !done) {
      // Rolled back below: the cached list may hold the undone changes.
      session.forgetCache();
      return done;
    }
    transaction.commit();
    return Done{};
  });
}

Result<Json> RecordStore::save(std::string_view table, const Json& partial, std::string_view user,
                               bool training, const SaveChecks& checks) {
  // A placeholder only. When write fails before the lambda runs, `written` carries that failure
  // and this value is never returned.
  Result<Json> saved = Error{""};
  const Status written = write([&](StoreSession& session) -> Status {
    saved = saveRecord(session, table, partial, user, training, checks);
    return saved ? Status(Done{}) : Status(saved.failure());
  });
  // A refusal from saveRecord reaches here too, through the Status the lambda built from it.
  if (!written) return written.failure();
  return saved;
}

Result<int> RecordStore::remove(std::string_view table, const std::vector<std::string>& ids,
                                std::string_view user) {
  // The same pattern as save: the count is returned only when the transaction committed.
  Result<int> removed = 0;
  const Status written = write([&](StoreSession& session) -> Status {
    removed = removeRecords(session, table, ids, user);
    return removed ? Status(Done{}) : Status(removed.failure());
  });
  if (!written) return written.failure();
  return removed;
}

Result<std::vector<Tombstone>> RecordStore::readTombstones() {
  return guarded([&](StoreSession& session) -> Result<std::vector<Tombstone>> { return session.tombstones().entries(); });
}

Result<std::vector<Tombstone>> RecordStore::mergeTombstones(const std::vector<Tombstone>& incoming) {
  std::vector<Tombstone> merged;
  // Read after apply inside the same transaction, so the list already holds the incoming markers.
  // It is returned only if the commit succeeds.
  const Status written = write([&](StoreSession& session) -> Status {
    WriteBatch batch;
    for (const auto& tombstone : incoming) batch.setTombstone(tombstone);
    session.apply(batch);
    merged = session.tombstones().entries();
    return Done{};
  });
  if (!written) return written.failure();
  return merged;
}

Result<int> RecordStore::applyRemoteTombstones(const std::vector<Tombstone>& incoming,
                                               std::string_view user) {
  // Nothing to write: no transaction is opened.
  if (incoming.empty()) return 0;
  std::int64_t deleted = 0;
  const Status written = write([&](StoreSession& session) -> Status {
    WriteBatch erasures;
    for (const auto& tombstone : incoming) {
      // Only the five module tables take deletions from elsewhere.
      if (core::isModuleTable(tombstone.table) && !tombstone.id.empty()) erasures.erase(tombstone.table, tombstone.id);
    }
    // Counted as erased: an id given twice, or already gone, counts once or not at all.
    deleted = session.apply(erasures).erased;
    // The markers go in a second batch in the same transaction, so they land after the erasures
    // and with them.
    WriteBatch markers;
    for (const auto& tombstone : incoming) markers.setTombstone(tombstone);
    // The journal entry is written only when something was actually erased, e.g. details "nb=2".
    if (deleted > 0) markers.note({std::string(user), "SYNC_TOMBSTONES", "sync_locale", nbDetails(deleted)});
    session.apply(markers);
    return Done{};
  });
  if (!written) return written.failure();
  return static_cast<int>(deleted);
}

Result<int> RecordStore::loadExamples(std::string_view user) {
  int created = 0;
  const Status written = write([&](StoreSession& session) -> Status {
    // One instant for every example and for the journal note, so they all share the same
    // timestamp.
    const core::TimePoint instant = session.now();
    const std::string stamp = core::isoTimestamp(instant);
    WriteBatch batch;
    for (const auto& module : core::modules()) {
      for (std::size_t n = 0; n < module.exemples.size(); ++n) {
        // Example: for a module whose id is m, the second example gets the id ex-m-2 and the
        // op_uuid op-ex-m-2. Fixed ids let a second load find the first load's rows.
        const std::string id = "ex-" + std::string(module.id) + "-" + std::to_string(n + 1);
        // An example already stored, even if edited, is left alone, and `created` counts only the
        // new ones.
        if (session.hasRow(module.table, id)) continue;
        Json record = module.exemples[n];
        // Computed fields first, so the identity and metadata set next override anything the
        // example or the computation put there.
        core::applyComputedFields(module, record);
        record["id"] = id;
        record["op_uuid"] = "op-" + id;
        record["version_enregistrement"] = 1;
        record["cree_le"] = stamp;
        record["modifie_le"] = stamp;
        record["est_exemple"] = true;
        record["est_formation"] = false;
        batch.put(module.table, id, record);
        ++created;
      }
    }
    // Journaled even when `created` is 0.
    batch.note({std::string(user), "GENERATION_EXEMPLES", "tous_modules", nbDetails(created)}, instant);
    session.apply(batch);
    return Done{};
  });
  if (!written) return written.failure();
  return created;
}

Result<int> RecordStore::clearExamples(std::string_view user) {
  std::int64_t deleted = 0;
  const Status written = write([&](StoreSession& session) -> Status {
    WriteBatch erasures;
    for (const auto& module : core::modules()) {
      // Exactly true: an edited example stored false is a real record now.
      auto examples = session.database().statement("SELECT cle FROM " + quoted(module.table) +
                                                   " WHERE json_type(donnees, '$.est_exemple') = 'true'");
      while (examples->step()) erasures.erase(module.table, examples->columnText(0));
    }
    // Erasures are collected over every module and applied once, after each SELECT lease has been
    // reset.
    deleted = session.apply(erasures).erased;
    WriteBatch note;
    // Journaled even when nothing was deleted, unlike applyRemoteTombstones.
    note.note({std::string(user), "EFFACEMENT_EXEMPLES", "tous_modules", nbDetails(deleted)});
    session.apply(note);
    return Done{};
  });
  if (!written) return written.failure();
  return static_cast<int>(deleted);
}

Result<RestoreSummary> RecordStore::replaceModuleTables(const Json& payload, std::string_view user) {
  // Every check below happens before any transaction. The first fault returns with nothing
  // written.
  if (!payload.is_object()) return Error{"Sauvegarde invalide : contenu inattendu."};
  RestoreSummary summary;
  WriteBatch batch;
  for (const auto& module : core::modules()) {
    const auto rows = payload.find(module.table);
    // A table absent from the payload, or not an array, is left untouched. An empty array still
    // replaces its table, leaving it with no rows, and counts in `tables`.
    if (rows == payload.end() || !rows->is_array()) continue;
    const std::string where = "Sauvegarde invalide : une fiche de « " + std::string(module.table) + " » ";
    std::unordered_set<std::string> ids;
    batch.replace(module.table);
    for (const auto& row : *rows) {
      std::string id = core::textMember(row, "id");
      if (id.empty()) return Error{where + "n'a pas d'identifiant."};
      if (auto checked = core::checkRecordId(id); !checked) return Error{where + "a un " + checked.error()};
      if (auto checked = core::checkRecordShape(module, row); !checked) return Error{where + "est refusée : " + checked.error()};
      if (!core::storedRecordVersion(row)) return Error{where + "porte une version d'enregistrement hors limites."};
      // Checked after the row's own checks, so a row that is both malformed and repeated reports
      // the malformation.
      if (ids.contains(id)) return repeatedBackupId(module.table, id);
      batch.put(module.table, id, row);
      ++summary.rows;
      ids.insert(std::move(id));
    }
    ++summary.tables;
  }
  const auto structure = payload.find("structure");
  const bool hasStructure = structure != payload.end() && structure->is_object();
  if (hasStructure) {
    // A `structure` that is present but not an object is ignored rather than refused.
    if (auto checked = core::checkStructure(*structure); !checked) return checked.failure();
  }
  return restore(batch, std::move(summary), hasStructure ? &*structure : nullptr, user);
}

Result<RestoreSummary> RecordStore::restore(WriteBatch& batch, RestoreSummary summary, const Json* structure,
                                            std::string_view user) {
  if (structure != nullptr) {
    // Stored under the key "structure" in the same {cle, valeur} shape writeValue uses.
    batch.put("parametres", "structure", {{"cle", "structure"}, {"valeur", *structure}});
    summary.structure = *structure;
  }
  batch.note({std::string(user), "RESTAURATION_SAUVEGARDE", "base_locale",
              "tables=" + std::to_string(summary.tables) + ";lignes=" + std::to_string(summary.rows)});
  // apply goes through write, so the tables, the structure and the journal entry commit together.
  if (auto applied = apply(batch); !applied) return applied.failure();
  return summary;
}

Result<std::optional<RestoreSummary>> RecordStore::replaceModuleRowTexts(const std::vector<ModuleRowTexts>& tables,
                                                                         const std::optional<Json>& structure,
                                                                         std::string_view user) {
  RestoreSummary summary;
  WriteBatch batch;
  // Said once every row is known to be in this form: a row further on in
  // any other form leaves the payload to the parsed reading, which finds the
  // first fault in row order.
  std::optional<Error> repeated;
  for (const auto& table : tables) {
    const core::ModuleDefinition* module = core::moduleByTable(table.table);
    // An unknown table is refused outright. Unlike a row in another form, it does not fall back to
    // the parsed reading.
    if (module == nullptr) return unknownTable(table.table);
    std::unordered_set<std::string_view> seen;
    seen.reserve(table.rows.size());
    batch.replace(table.table);
    for (const std::string_view row : table.rows) {
      const auto id = core::plainRecordId(*module, row);
      // Nothing has been written yet. The caller falls back to replaceModuleTables on the parsed
      // payload.
      if (!id) return std::optional<RestoreSummary>();
      // Only the first repeat is kept. The loop goes on so that a later row in another form still
      // answers nullopt. Example: ids a, a, then an unplain row gives nullopt, not the repeat
      // error.
      if (!seen.insert(*id).second && !repeated) repeated = repeatedBackupId(module->table, *id);
      batch.putBorrowed(table.table, *id, row);
      ++summary.rows;
    }
    ++summary.tables;
  }
  if (repeated) return *repeated;
  const bool hasStructure = structure && structure->is_object();
  if (hasStructure) {
    if (auto checked = core::checkStructure(*structure); !checked) return checked.failure();
  }
  auto restored = restore(batch, std::move(summary), hasStructure ? &*structure : nullptr, user);
  if (!restored) return restored.failure();
  return std::optional<RestoreSummary>(std::move(restored).value());
}

Result<std::vector<Json>> RecordStore::readAll(std::string_view table) {
  // Checked before taking the lock, since the name goes into the query.
  if (!isStoreTable(table)) return unknownTable(table);
  return guarded([&](StoreSession& session) -> Result<std::vector<Json>> {
    return session.selectRows("SELECT donnees FROM " + quoted(table) + " ORDER BY cle");
  });
}

Result<std::string> RecordStore::readRawRows(std::string_view table, bool training) {
  if (!isStoreTable(table)) return unknownTable(table);
  return guarded([&](StoreSession& session) -> Result<std::string> {
    // Example: stored rows {"a":1} and {"b":2} give [{"a":1},{"b":2}]. No rows give [].
    std::string rows = "[";
    visitRawRows(session.database(), table, training, [&rows](std::string_view row) {
      // A size above 1 means something already follows the '['.
      if (rows.size() > 1) rows += ',';
      rows += row;
    });
    rows += ']';
    return rows;
  });
}

Result<std::vector<std::string>> RecordStore::readRowTexts(std::string_view table, bool training) {
  if (!isStoreTable(table)) return unknownTable(table);
  return guarded([&](StoreSession& session) -> Result<std::vector<std::string>> {
    std::vector<std::string> rows;
    visitRawRows(session.database(), table, training, [&rows](std::string_view row) { rows.emplace_back(row); });
    return rows;
  });
}

Status RecordStore::appendModuleRows(std::string_view table, std::string& out) {
  if (!isStoreTable(table)) return unknownTable(table);
  return guarded([&](StoreSession& session) -> Status {
    // The same rows as readRawRows, with the flag read in the same pass.
    auto query = session.database().statement("SELECT donnees, json_type(donnees, '$.est_formation') IS 'true' FROM " +
                                      quoted(table) +
                                      " WHERE CASE WHEN json_valid(donnees) THEN json_type(donnees) = 'object'"
                                      " ELSE 0 END ORDER BY cle");
    // Training rows are held apart so `out` gets every row that is not training first. Example:
    // with `out` "[" and rows r1 (real), r2 (training), r3 (real), `out` becomes "[r1,r3" and then
    // "[r1,r3,r2".
    std::string training;
    const auto append = [](std::string& text, std::string_view row) {
      // A comma unless the text is empty or ends with '[', so the first item of a fresh array gets
      // none.
      if (!text.empty() && text.back() != '[') text += ',';
      text += row;
    };
    while (query->step()) {
      const std::string_view row = query->columnText(0);
      if (!core::nestsWithin(row)) continue;
      // Column 1 is the IS test, 1 for an exact true and 0 otherwise.
      append(query->columnInt(1) != 0 ? training : out, row);
    }
    if (!training.empty()) append(out, training);
    return Done{};
  });
}

Result<std::optional<Json>> RecordStore::readOne(std::string_view table, std::string_view key) {
  if (!isStoreTable(table)) return unknownTable(table);
  return guarded([&](StoreSession& session) -> Result<std::optional<Json>> { return session.readOne(table, key); });
}

Result<std::optional<Json>> RecordStore::readValue(std::string_view table, std::string_view key) {
  if (!isKeyValueTable(table)) return unknownTable(table);
  return guarded([&](StoreSession& session) -> Result<std::optional<Json>> { return session.readValue(table, key); });
}

Status RecordStore::writeValue(std::string_view table, std::string_view key, const Json& valeur,
                               const std::optional<JournalNote>& entry) {
  if (!isKeyValueTable(table)) return unknownTable(table);
  // The key is both the row's key and its `cle` member.
  return writeSystemRows({{std::string(table), std::string(key), {{"cle", key}, {"valeur", valeur}}}},
                         entry);
}

Status RecordStore::writeSystemRows(const std::vector<SystemRow>& rows,
                                    const std::optional<JournalNote>& entry,
                                    std::string_view onlyIfEmpty) {
  // Every row is checked before anything is written: one bad table refuses the whole call.
  for (const auto& row : rows) {
    if (!isSystemTable(row.table)) return unknownTable(row.table);
    // The tombstone list has its own operations, which keep its cache right.
    if (row.table == "meta" && row.key == StoreSession::kTombstonesKey) {
      return Error{"Clé réservée : " + row.key + "."};
    }
  }
  // Checked like the rows, since its name also goes into a query.
  if (!onlyIfEmpty.empty() && !isSystemTable(onlyIfEmpty)) return unknownTable(onlyIfEmpty);
  return write([&](StoreSession& session) -> Status {
    if (!onlyIfEmpty.empty()) {
      // Checked inside the transaction, so no other write can fill the table between the check and
      // this write.
      auto any = session.database().statement("SELECT 1 FROM " + quoted(onlyIfEmpty) + " LIMIT 1");
      if (any->step()) {
        return Error{"La table « " + std::string(onlyIfEmpty) + " » n'est pas vide.",
                     ErrorKind::Conflict};
      }
    }
    WriteBatch batch;
    for (const auto& row : rows) batch.put(row.table, row.key, row.donnees);
    if (entry) batch.note(*entry);
    session.apply(batch);
    return Done{};
  });
}

Status RecordStore::putModuleRows(std::string_view table, const std::vector<Json>& rows,
                                  const std::optional<JournalNote>& entry) {
  const core::ModuleDefinition* module = core::moduleByTable(table);
  if (module == nullptr) return unknownTable(table);
  // The rows are validated before locking. A single invalid row refuses the whole call.
  for (const auto& row : rows) {
    const std::string id = core::textMember(row, "id");
    if (id.empty()) return Error{"Enregistrement invalide : la fiche n'a pas d'identifiant."};
    if (auto checked = core::checkRecordId(id); !checked) return invalidRecord(checked.failure());
    if (auto checked = core::checkRecordShape(*module, row); !checked) return invalidRecord(checked.failure());
    if (!core::storedRecordVersion(row)) return invalidRecord(Error{"version d'enregistrement hors limites."});
  }
  // No rows and no note: no transaction is opened.
  if (rows.empty() && !entry) return Done{};
  return write([&](StoreSession& session) -> Status {
    WriteBatch batch;
    for (const auto& row : rows) {
      const std::string id = core::textMember(row, "id");
      const bool training = core::flagMember(row, "est_formation");
      const std::optional<Json> stored = session.readOne(table, id);
      // A row with no stored record may take either flag. One mismatch abandons the batch before
      // it is applied.
      if (stored && core::flagMember(*stored, "est_formation") != training) return otherModeRecord(training);
      batch.put(table, id, row);
    }
    if (entry) batch.note(*entry);
    session.apply(batch);
    return Done{};
  });
}

Result<std::vector<Json>> RecordStore::readJournal() {
  return guarded([&](StoreSession& session) -> Result<std::vector<Json>> {
    // The same order as the chain check in journal.cpp, so entries come back in chain order.
    return session.selectRows("SELECT donnees FROM journal ORDER BY json_extract(donnees, '$.horodatage'), cle");
  });
}

Result<std::vector<Json>> RecordStore::readLatestJournal(std::size_t limit) {
  return guarded([&](StoreSession& session) -> Result<std::vector<Json>> {
    // A limit of 0 gives no rows.
    return session.selectRows(
        "SELECT donnees FROM journal ORDER BY json_extract(donnees, '$.horodatage') DESC, cle DESC LIMIT " +
        std::to_string(limit));
  });
}

Result<JournalEntry> RecordStore::appendJournal(std::string_view utilisateur,
                                                std::string_view action, std::string_view cible,
                                                std::string_view details) {
  WriteBatch batch;
  // Built before taking the lock; apply's result hands back the entry it journaled.
  batch.note({std::string(utilisateur), std::string(action), std::string(cible), std::string(details)});
  std::optional<JournalEntry> noted;
  const Status written = write([&](StoreSession& session) -> Status {
    noted = session.apply(batch).noted;
    return Done{};
  });
  if (!written) return written.failure();
  return std::move(*noted);
}

Result<JournalVerification> RecordStore::verifyJournal() {
  return guarded([&](StoreSession& session) -> Result<JournalVerification> {
    return verifyJournalChain(session.database());
  });
}

Result<bool> RecordStore::knowsTeamOperation(std::string_view opUuid) {
  return guarded([&](StoreSession& session) -> Result<bool> { return session.knowsTeamOperation(opUuid); });
}

Result<RecordStore::ChangeMark> RecordStore::changeMark() {
  return guarded([&](StoreSession& session) -> Result<ChangeMark> {
    // `own` counts this connection's changed rows; `others` is SQLite's data version, which moves
    // when another connection commits.
    return ChangeMark{session.database().totalChanges(), session.database().dataVersion()};
  });
}

Status RecordStore::readWith(const std::function<void(Database&)>& work) {
  return guarded([&](StoreSession& session) -> Status {
    // No transaction is opened here, and any DatabaseError or JSON exception `work` throws is
    // caught by guarded.
    work(session.database());
    return Done{};
  });
}

}  // namespace lexora::store
