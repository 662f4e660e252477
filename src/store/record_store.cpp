#include "store/record_store.h"

#include "core/bounded_json.h"
#include "core/dates.h"
#include "core/json_members.h"
#include "core/organisation_settings.h"
#include "core/profile.h"
#include "core/record_checks.h"
#include "core/record_rules.h"
#include "core/record_text_check.h"
#include "core/schema.h"
#include "security/random.h"
#include "store/tables.h"

#include <system_error>
#include <unordered_set>

namespace lexora::store {

namespace {

constexpr std::string_view kTombstonesKey = "tombstones_sync";

std::string quoted(std::string_view table) { return "\"" + std::string(table) + "\""; }

std::string selectRowSql(std::string_view table) {
  return "SELECT donnees FROM " + quoted(table) + " WHERE cle = ?1";
}

std::string deleteRowSql(std::string_view table) {
  return "DELETE FROM " + quoted(table) + " WHERE cle = ?1";
}

Error unknownTable(std::string_view table) {
  return Error{"Table inconnue : " + std::string(table) + "."};
}

bool isKeyValueTable(std::string_view table) { return table == "parametres" || table == "meta"; }

// Tables written whole rows at a time by their own subsystems.
bool isSystemTable(std::string_view table) {
  return table == "comptes" || table == "formation" || isKeyValueTable(table);
}

Error invalidRecord(const Error& reason) { return Error{"Enregistrement invalide : " + reason.message}; }

// An `id` or `op_uuid` given with a record: a bounded text when present,
// empty when absent.
Result<std::string> optionalId(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::string();
  if (!found->is_string()) {
    return Error{std::string("Enregistrement invalide : « ") + key + " » doit être un texte."};
  }
  const std::string& text = found->get_ref<const std::string&>();
  if (auto checked = core::checkRecordId(text); !checked) return invalidRecord(checked.failure());
  return text;
}

Error damagedRecord(std::string_view table, std::string_view id, std::string_view what) {
  return Error{"Donnée illisible dans la base locale : la fiche « " + std::string(id) + " » de « " +
                   std::string(table) + " » " + std::string(what),
               ErrorKind::Failure};
}

// A training save never takes over a real record, nor the reverse: the real
// record would leave the lists, and its change the journal.
Error otherModeRecord(bool training) {
  return Error{training ? "Enregistrement refusé : cette fiche appartient à vos données réelles, elle ne "
                          "peut pas être modifiée en mode entraînement."
                        : "Enregistrement refusé : cette fiche a été créée en mode entraînement, elle ne "
                          "peut être modifiée qu'en mode entraînement.",
               ErrorKind::Conflict};
}

// A restore writes each row under its id: a second row with an id already
// met would take the first one's place while both were counted.
Error repeatedBackupId(std::string_view table, std::string_view id) {
  return Error{"Sauvegarde invalide : une fiche de « " + std::string(table) + " » reprend l'identifiant « " +
               std::string(id) + " » d'une fiche précédente."};
}

// Who deleted the record and on which local day, as the user reads it.
Error deletedRecord(const Tombstone& tombstone) {
  const auto instant = core::parseIsoTimestamp(tombstone.deleted_at);
  const std::string day = instant ? core::businessDate(*instant) : tombstone.deleted_at;
  const std::string who = tombstone.deleted_by.empty() ? std::string("un autre appareil") : tombstone.deleted_by;
  return Error{"Cette fiche a été supprimée par " + who + " le " + day + ".", ErrorKind::Gone};
}

// A row as stored: an object within the nesting bound, or nothing.
std::optional<Json> parseRow(std::string_view text) {
  auto parsed = core::parseBoundedJson(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return parsed;
}

std::string nbDetails(std::int64_t count) { return "nb=" + std::to_string(count); }

// A whole base written in one transaction goes through SQLite's page cache
// with its indexes: at the default 2 MB the pages are written out and read
// back many times over. The cache is widened for that write only.
class LargeWriteCache {
 public:
  explicit LargeWriteCache(Database& database) : database_(database) {
    auto size = database_.statement("PRAGMA cache_size");
    previous_ = size->step() ? size->columnInt(0) : -2000;
    database_.execute("PRAGMA cache_size = -131072");
  }
  ~LargeWriteCache() {
    try {
      database_.execute("PRAGMA cache_size = " + std::to_string(previous_));
    } catch (const DatabaseError&) {
      // The connection keeps the larger cache; nothing is lost.
    }
  }
  LargeWriteCache(const LargeWriteCache&) = delete;
  LargeWriteCache& operator=(const LargeWriteCache&) = delete;

 private:
  Database& database_;
  std::int64_t previous_ = -2000;
};

}  // namespace

std::string RecordStore::fileName() { return core::storeName() + ".sqlite3"; }

Result<std::unique_ptr<RecordStore>> RecordStore::open(const std::filesystem::path& dataDir,
                                                       core::Clock clock) {
  std::error_code failure;
  if (!std::filesystem::exists(dataDir, failure)) {
    std::filesystem::create_directories(dataDir, failure);
    if (!failure) {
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
  auto store = std::make_unique<RecordStore>(std::move(database).value(), std::move(clock));
  try {
    store->createSchema();
  } catch (const DatabaseError& error) {
    return Error{"Impossible de préparer la base locale : " + std::string(error.what()),
                 ErrorKind::Failure};
  }
  return store;
}

RecordStore::RecordStore(std::unique_ptr<Database> database, core::Clock clock)
    : database_(std::move(database)), clock_(std::move(clock)) {}

template <class Work>
auto RecordStore::guarded(Work&& work) -> decltype(work()) {
  std::lock_guard lock(mutex_);
  try {
    return work();
  } catch (const DatabaseError& error) {
    // The transaction was rolled back: the cached list may hold its changes.
    tombstoneCache_.reset();
    return Error{"Erreur de la base locale : " + std::string(error.what()), ErrorKind::Failure};
  } catch (const nlohmann::json::exception& error) {
    tombstoneCache_.reset();
    return Error{"Donnée illisible dans la base locale : " + std::string(error.what()),
                 ErrorKind::Failure};
  }
}

void RecordStore::createSchema() {
  Transaction transaction(*database_);
  for (const auto& statement : schemaStatements()) database_->execute(statement);
  database_->execute("PRAGMA user_version = 1");
  transaction.commit();
}

const TombstoneList& RecordStore::tombstones() {
  const std::int64_t version = database_->dataVersion();
  if (!tombstoneCache_ || version != cacheDataVersion_) {
    const auto row = selectRow("meta", kTombstonesKey);
    const auto valeur = row ? row->find("valeur") : Json::const_iterator();
    tombstoneCache_ = TombstoneList::fromJson(row && valeur != row->end() ? *valeur : Json());
    cacheDataVersion_ = version;
  }
  return *tombstoneCache_;
}

void RecordStore::storeTombstones(const TombstoneList& list) {
  putRow("meta", kTombstonesKey, {{"cle", kTombstonesKey}, {"valeur", list.toJson()}});
  tombstoneCache_ = list;
}

std::optional<Json> RecordStore::selectRow(std::string_view table, std::string_view key) {
  auto query = database_->statement(selectRowSql(table));
  query->bind(1, key);
  if (!query->step()) return std::nullopt;
  return parseRow(query->columnText(0));
}

bool RecordStore::hasRow(std::string_view table, std::string_view key) {
  auto query = database_->statement("SELECT 1 FROM " + quoted(table) + " WHERE cle = ?1");
  query->bind(1, key);
  return query->step();
}

std::vector<Json> RecordStore::selectRows(const std::string& sql) {
  std::vector<Json> rows;
  auto query = database_->statement(sql);
  while (query->step()) {
    if (auto row = parseRow(query->columnText(0))) rows.push_back(std::move(*row));
  }
  return rows;
}

void RecordStore::putRow(std::string_view table, std::string_view key, const Json& row) {
  auto insert = database_->statement("INSERT OR REPLACE INTO " + quoted(table) +
                                     " (cle, donnees) VALUES (?1, ?2)");
  insert->bind(1, key).bind(2, row.dump());
  insert->run();
}

Result<Json> RecordStore::save(std::string_view table, const Json& partial, std::string_view user,
                               bool training, const SaveChecks& checks) {
  const core::ModuleDefinition* module = core::moduleByTable(table);
  if (module == nullptr) return unknownTable(table);
  if (!partial.is_object()) return Error{"Enregistrement invalide : un objet est attendu."};
  auto givenId = optionalId(partial, "id");
  if (!givenId) return givenId.failure();
  auto givenOp = optionalId(partial, "op_uuid");
  if (!givenOp) return givenOp.failure();
  const std::string id = givenId->empty() ? security::randomUuid() : *givenId;
  const std::string opUuid = givenOp->empty() ? security::randomUuid() : *givenOp;

  return guarded([&]() -> Result<Json> {
    const core::TimePoint instant = now();
    const std::string stamp = core::isoTimestamp(instant);
    Transaction transaction(*database_);
    const std::optional<Json> stored = selectRow(table, id);
    if (!stored && hasRow(table, id)) return damagedRecord(table, id, "n'est pas un objet JSON lisible.");
    if (stored && core::textMember(*stored, "op_uuid") == opUuid) return *stored;
    if (stored && core::flagMember(*stored, "est_formation") != training) return otherModeRecord(training);
    if (!stored && !training && checks.askBeforeRestoring && !givenId->empty()) {
      if (const Tombstone* deleted = tombstones().find(table, id)) return deletedRecord(*deleted);
    }
    const auto storedVersion = stored ? core::storedRecordVersion(*stored) : std::optional<std::int64_t>(0);
    if (!storedVersion) return damagedRecord(table, id, "porte une version d'enregistrement hors limites.");
    if (stored && checks.versionRead && *checks.versionRead != *storedVersion) {
      return Error{"Conflit de version : cette fiche a été modifiée ailleurs.", ErrorKind::Conflict};
    }

    // Merged, computed and written under one transaction: a computed field
    // always follows the operands stored with it, whatever saves interleave.
    Json record = stored.value_or(Json::object());
    for (const auto& [key, value] : partial.items()) record[key] = value;
    core::applyComputedFields(*module, record);
    const std::int64_t version = *storedVersion + 1;
    const std::string storedCreation = stored ? core::textMember(*stored, "cree_le") : std::string();
    record["id"] = id;
    record["op_uuid"] = opUuid;
    record["version_enregistrement"] = version;
    record["cree_le"] = storedCreation.empty() ? stamp : storedCreation;
    record["modifie_le"] = stamp;
    record["est_formation"] = training;
    if (!record.contains("est_exemple")) record["est_exemple"] = false;
    if (auto checked = core::checkRecordShape(*module, record); !checked) return invalidRecord(checked.failure());
    putRow(table, id, record);

    if (!training) {
      if (tombstones().contains(table, id)) {
        TombstoneList list = tombstones();
        list.remove(table, id);
        storeTombstones(list);
      }
      appendJournalEntry(*database_, instant, user, stored ? "MODIFICATION" : "CREATION",
                         std::string(table) + ":" + id, "version=" + std::to_string(version));
    }
    transaction.commit();
    return record;
  });
}

Result<int> RecordStore::remove(std::string_view table, const std::vector<std::string>& ids,
                                std::string_view user) {
  if (!core::isModuleTable(table)) return unknownTable(table);
  if (ids.empty()) return 0;
  for (const auto& id : ids) {
    if (auto checked = core::checkRecordId(id); !checked) return Error{"Suppression refusée : " + checked.error()};
  }
  return guarded([&]() -> Result<int> {
    const core::TimePoint instant = now();
    const std::string stamp = core::isoTimestamp(instant);
    Transaction transaction(*database_);
    TombstoneList list = tombstones();
    for (const auto& id : ids) {
      auto erase = database_->statement(deleteRowSql(table));
      erase->bind(1, id);
      erase->run();
      list.set({std::string(table), id, stamp, std::string(user)});
    }
    list.cap();
    storeTombstones(list);
    appendJournalEntry(*database_, instant, user, "SUPPRESSION_GROUPEE", table,
                       nbDetails(static_cast<std::int64_t>(ids.size())));
    transaction.commit();
    return static_cast<int>(ids.size());
  });
}

Result<std::vector<Tombstone>> RecordStore::readTombstones() {
  return guarded([&]() -> Result<std::vector<Tombstone>> { return tombstones().entries(); });
}

Result<std::vector<Tombstone>> RecordStore::mergeTombstones(const std::vector<Tombstone>& incoming) {
  return guarded([&]() -> Result<std::vector<Tombstone>> {
    Transaction transaction(*database_);
    TombstoneList list = tombstones();
    for (const auto& tombstone : incoming) list.set(tombstone);
    list.cap();
    storeTombstones(list);
    transaction.commit();
    return list.entries();
  });
}

Result<int> RecordStore::applyRemoteTombstones(const std::vector<Tombstone>& incoming,
                                               std::string_view user) {
  if (incoming.empty()) return 0;
  return guarded([&]() -> Result<int> {
    Transaction transaction(*database_);
    int deleted = 0;
    for (const auto& tombstone : incoming) {
      // Only the five module tables take deletions from elsewhere.
      if (!core::isModuleTable(tombstone.table) || tombstone.id.empty()) continue;
      auto erase = database_->statement(deleteRowSql(tombstone.table));
      erase->bind(1, tombstone.id);
      erase->run();
      deleted += static_cast<int>(database_->changes());
    }
    TombstoneList list = tombstones();
    for (const auto& tombstone : incoming) list.set(tombstone);
    list.cap();
    storeTombstones(list);
    if (deleted > 0) {
      appendJournalEntry(*database_, now(), user, "SYNC_TOMBSTONES", "sync_locale",
                         nbDetails(deleted));
    }
    transaction.commit();
    return deleted;
  });
}

Result<int> RecordStore::loadExamples(std::string_view user) {
  return guarded([&]() -> Result<int> {
    const core::TimePoint instant = now();
    const std::string stamp = core::isoTimestamp(instant);
    Transaction transaction(*database_);
    int created = 0;
    for (const auto& module : core::modules()) {
      for (std::size_t n = 0; n < module.exemples.size(); ++n) {
        const std::string id = "ex-" + std::string(module.id) + "-" + std::to_string(n + 1);
        if (hasRow(module.table, id)) continue;
        Json record = module.exemples[n];
        core::applyComputedFields(module, record);
        record["id"] = id;
        record["op_uuid"] = "op-" + id;
        record["version_enregistrement"] = 1;
        record["cree_le"] = stamp;
        record["modifie_le"] = stamp;
        record["est_exemple"] = true;
        record["est_formation"] = false;
        putRow(module.table, id, record);
        ++created;
      }
    }
    appendJournalEntry(*database_, instant, user, "GENERATION_EXEMPLES", "tous_modules",
                       nbDetails(created));
    transaction.commit();
    return created;
  });
}

Result<int> RecordStore::clearExamples(std::string_view user) {
  return guarded([&]() -> Result<int> {
    Transaction transaction(*database_);
    std::int64_t deleted = 0;
    for (const auto& module : core::modules()) {
      // Exactly true: an edited example stored false is a real record now.
      auto erase = database_->statement("DELETE FROM " + quoted(module.table) +
                                        " WHERE json_type(donnees, '$.est_exemple') = 'true'");
      erase->run();
      deleted += database_->changes();
    }
    appendJournalEntry(*database_, now(), user, "EFFACEMENT_EXEMPLES", "tous_modules",
                       nbDetails(deleted));
    transaction.commit();
    return static_cast<int>(deleted);
  });
}

Result<RestoreSummary> RecordStore::replaceModuleTables(const Json& payload, std::string_view user) {
  if (!payload.is_object()) return Error{"Sauvegarde invalide : contenu inattendu."};
  for (const auto& module : core::modules()) {
    const auto rows = payload.find(module.table);
    if (rows == payload.end() || !rows->is_array()) continue;
    const std::string where = "Sauvegarde invalide : une fiche de « " + std::string(module.table) + " » ";
    std::unordered_set<std::string> ids;
    for (const auto& row : *rows) {
      std::string id = core::textMember(row, "id");
      if (id.empty()) return Error{where + "n'a pas d'identifiant."};
      if (auto checked = core::checkRecordId(id); !checked) return Error{where + "a un " + checked.error()};
      if (auto checked = core::checkRecordShape(module, row); !checked) return Error{where + "est refusée : " + checked.error()};
      if (!core::storedRecordVersion(row)) return Error{where + "porte une version d'enregistrement hors limites."};
      if (ids.contains(id)) return repeatedBackupId(module.table, id);
      ids.insert(std::move(id));
    }
  }
  const auto structure = payload.find("structure");
  if (structure != payload.end() && structure->is_object()) {
    if (auto checked = core::checkStructure(*structure); !checked) return checked.failure();
  }
  return guarded([&]() -> Result<RestoreSummary> {
    RestoreSummary summary;
    Transaction transaction(*database_);
    for (const auto& module : core::modules()) {
      const auto rows = payload.find(module.table);
      if (rows == payload.end() || !rows->is_array()) continue;
      database_->execute("DELETE FROM " + quoted(module.table));
      for (const auto& row : *rows) {
        putRow(module.table, core::textMember(row, "id"), row);
        ++summary.rows;
      }
      ++summary.tables;
    }
    finishRestore(summary, structure != payload.end() && structure->is_object() ? &*structure : nullptr, user);
    transaction.commit();
    return summary;
  });
}

void RecordStore::finishRestore(RestoreSummary& summary, const Json* structure, std::string_view user) {
  if (structure != nullptr) {
    putRow("parametres", "structure", {{"cle", "structure"}, {"valeur", *structure}});
    summary.structure = *structure;
  }
  appendJournalEntry(*database_, now(), user, "RESTAURATION_SAUVEGARDE", "base_locale",
                     "tables=" + std::to_string(summary.tables) + ";lignes=" + std::to_string(summary.rows));
}

Result<std::optional<RestoreSummary>> RecordStore::replaceModuleRowTexts(const std::vector<ModuleRowTexts>& tables,
                                                                         const std::optional<Json>& structure,
                                                                         std::string_view user) {
  std::vector<std::vector<std::string_view>> ids;
  ids.reserve(tables.size());
  // Said once every row is known to be in this form: a row further on in
  // any other form leaves the payload to the parsed reading, which finds the
  // first fault in row order.
  std::optional<Error> repeated;
  for (const auto& table : tables) {
    const core::ModuleDefinition* module = core::moduleByTable(table.table);
    if (module == nullptr) return unknownTable(table.table);
    auto& tableIds = ids.emplace_back();
    tableIds.reserve(table.rows.size());
    std::unordered_set<std::string_view> seen;
    seen.reserve(table.rows.size());
    for (const std::string_view row : table.rows) {
      const auto id = core::plainRecordId(*module, row);
      if (!id) return std::optional<RestoreSummary>();
      if (!seen.insert(*id).second && !repeated) repeated = repeatedBackupId(module->table, *id);
      tableIds.push_back(*id);
    }
  }
  if (repeated) return *repeated;
  if (structure && structure->is_object()) {
    if (auto checked = core::checkStructure(*structure); !checked) return checked.failure();
  }
  return guarded([&]() -> Result<std::optional<RestoreSummary>> {
    RestoreSummary summary;
    const LargeWriteCache cache(*database_);
    Transaction transaction(*database_);
    for (std::size_t t = 0; t < tables.size(); ++t) {
      database_->execute("DELETE FROM " + quoted(tables[t].table));
      // The table's indexes are built again once it is filled: one sort per
      // index rather than a search per row and per index. In the same
      // transaction, so a failure gives them back as they were.
      std::vector<std::pair<std::string, std::string>> indexes;
      {
        auto listed = database_->statement(
            "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL");
        listed->bind(1, tables[t].table);
        while (listed->step()) indexes.emplace_back(listed->columnText(0), listed->columnText(1));
      }
      for (const auto& index : indexes) database_->execute("DROP INDEX \"" + index.first + "\"");
      {
        auto insert = database_->statement("INSERT OR REPLACE INTO " + quoted(tables[t].table) +
                                           " (cle, donnees) VALUES (?1, ?2)");
        for (std::size_t r = 0; r < tables[t].rows.size(); ++r) {
          insert->bind(1, ids[t][r]).bind(2, tables[t].rows[r]);
          insert->run();
          insert->reset();
          ++summary.rows;
        }
      }
      for (const auto& index : indexes) database_->execute(index.second);
      ++summary.tables;
    }
    finishRestore(summary, structure && structure->is_object() ? &*structure : nullptr, user);
    transaction.commit();
    return std::optional<RestoreSummary>(std::move(summary));
  });
}

Result<std::vector<Json>> RecordStore::readAll(std::string_view table) {
  if (!isStoreTable(table)) return unknownTable(table);
  return guarded([&]() -> Result<std::vector<Json>> {
    return selectRows("SELECT donnees FROM " + quoted(table) + " ORDER BY cle");
  });
}

void RecordStore::visitRawRows(std::string_view table, bool training,
                               const std::function<void(std::string_view)>& visit) {
  // IS rather than =: a row without the flag reads as not training, not
  // NULL. CASE, for its order: SQLite's JSON functions fail on a row that is
  // not JSON, which is left out like one that is not an object.
  auto query = database_->statement("SELECT donnees FROM " + quoted(table) +
                                    " WHERE CASE WHEN json_valid(donnees) THEN"
                                    " json_type(donnees) = 'object' AND"
                                    " (json_type(donnees, '$.est_formation') IS 'true') = ?1"
                                    " ELSE 0 END ORDER BY cle");
  query->bind(1, std::int64_t{training ? 1 : 0});
  while (query->step()) {
    // Nested too deep for the other readers: left out here as well.
    const std::string_view row = query->columnText(0);
    if (core::nestsWithin(row)) visit(row);
  }
}

Result<std::string> RecordStore::readRawRows(std::string_view table, bool training) {
  if (!isStoreTable(table)) return unknownTable(table);
  return guarded([&]() -> Result<std::string> {
    std::string rows = "[";
    visitRawRows(table, training, [&rows](std::string_view row) {
      if (rows.size() > 1) rows += ',';
      rows += row;
    });
    rows += ']';
    return rows;
  });
}

Result<std::vector<std::string>> RecordStore::readRowTexts(std::string_view table, bool training) {
  if (!isStoreTable(table)) return unknownTable(table);
  return guarded([&]() -> Result<std::vector<std::string>> {
    std::vector<std::string> rows;
    visitRawRows(table, training, [&rows](std::string_view row) { rows.emplace_back(row); });
    return rows;
  });
}

Status RecordStore::appendModuleRows(std::string_view table, std::string& out) {
  if (!isStoreTable(table)) return unknownTable(table);
  return guarded([&]() -> Status {
    // The same rows as readRawRows, with the flag read in the same pass.
    auto query = database_->statement("SELECT donnees, json_type(donnees, '$.est_formation') IS 'true' FROM " +
                                      quoted(table) +
                                      " WHERE CASE WHEN json_valid(donnees) THEN json_type(donnees) = 'object'"
                                      " ELSE 0 END ORDER BY cle");
    std::string training;
    const auto append = [](std::string& text, std::string_view row) {
      if (!text.empty() && text.back() != '[') text += ',';
      text += row;
    };
    while (query->step()) {
      const std::string_view row = query->columnText(0);
      if (!core::nestsWithin(row)) continue;
      append(query->columnInt(1) != 0 ? training : out, row);
    }
    if (!training.empty()) append(out, training);
    return Done{};
  });
}

Result<std::optional<Json>> RecordStore::readOne(std::string_view table, std::string_view key) {
  if (!isStoreTable(table)) return unknownTable(table);
  return guarded([&]() -> Result<std::optional<Json>> { return selectRow(table, key); });
}

Result<std::optional<Json>> RecordStore::readValue(std::string_view table, std::string_view key) {
  if (!isKeyValueTable(table)) return unknownTable(table);
  return guarded([&]() -> Result<std::optional<Json>> {
    const auto row = selectRow(table, key);
    if (!row || !row->contains("valeur")) return std::optional<Json>();
    return std::optional<Json>(row->at("valeur"));
  });
}

Status RecordStore::writeValue(std::string_view table, std::string_view key, const Json& valeur,
                               const std::optional<JournalNote>& entry) {
  if (!isKeyValueTable(table)) return unknownTable(table);
  return writeSystemRows({{std::string(table), std::string(key), {{"cle", key}, {"valeur", valeur}}}},
                         entry);
}

Status RecordStore::writeSystemRows(const std::vector<SystemRow>& rows,
                                    const std::optional<JournalNote>& entry,
                                    std::string_view onlyIfEmpty) {
  for (const auto& row : rows) {
    if (!isSystemTable(row.table)) return unknownTable(row.table);
    // The tombstone list has its own operations, which keep its cache right.
    if (row.table == "meta" && row.key == kTombstonesKey) {
      return Error{"Clé réservée : " + row.key + "."};
    }
  }
  if (!onlyIfEmpty.empty() && !isSystemTable(onlyIfEmpty)) return unknownTable(onlyIfEmpty);
  return guarded([&]() -> Status {
    Transaction transaction(*database_);
    if (!onlyIfEmpty.empty()) {
      auto any = database_->statement("SELECT 1 FROM " + quoted(onlyIfEmpty) + " LIMIT 1");
      if (any->step()) {
        return Error{"La table « " + std::string(onlyIfEmpty) + " » n'est pas vide.",
                     ErrorKind::Conflict};
      }
    }
    for (const auto& row : rows) putRow(row.table, row.key, row.donnees);
    if (entry) {
      appendJournalEntry(*database_, now(), entry->utilisateur, entry->action, entry->cible,
                         entry->details);
    }
    transaction.commit();
    return Done{};
  });
}

Status RecordStore::putModuleRows(std::string_view table, const std::vector<Json>& rows,
                                  const std::optional<JournalNote>& entry) {
  const core::ModuleDefinition* module = core::moduleByTable(table);
  if (module == nullptr) return unknownTable(table);
  for (const auto& row : rows) {
    const std::string id = core::textMember(row, "id");
    if (id.empty()) return Error{"Enregistrement invalide : la fiche n'a pas d'identifiant."};
    if (auto checked = core::checkRecordId(id); !checked) return invalidRecord(checked.failure());
    if (auto checked = core::checkRecordShape(*module, row); !checked) return invalidRecord(checked.failure());
    if (!core::storedRecordVersion(row)) return invalidRecord(Error{"version d'enregistrement hors limites."});
  }
  if (rows.empty() && !entry) return Done{};
  return guarded([&]() -> Status {
    Transaction transaction(*database_);
    for (const auto& row : rows) {
      const std::string id = core::textMember(row, "id");
      const bool training = core::flagMember(row, "est_formation");
      const std::optional<Json> stored = selectRow(table, id);
      if (stored && core::flagMember(*stored, "est_formation") != training) return otherModeRecord(training);
      putRow(table, id, row);
    }
    if (entry) {
      appendJournalEntry(*database_, now(), entry->utilisateur, entry->action, entry->cible,
                         entry->details);
    }
    transaction.commit();
    return Done{};
  });
}

Result<std::vector<Json>> RecordStore::readJournal() {
  return guarded([&]() -> Result<std::vector<Json>> {
    return selectRows("SELECT donnees FROM journal ORDER BY json_extract(donnees, '$.horodatage'), cle");
  });
}

Result<std::vector<Json>> RecordStore::readLatestJournal(std::size_t limit) {
  return guarded([&]() -> Result<std::vector<Json>> {
    return selectRows(
        "SELECT donnees FROM journal ORDER BY json_extract(donnees, '$.horodatage') DESC, cle DESC LIMIT " +
        std::to_string(limit));
  });
}

Result<JournalEntry> RecordStore::appendJournal(std::string_view utilisateur,
                                                std::string_view action, std::string_view cible,
                                                std::string_view details) {
  return guarded([&]() -> Result<JournalEntry> {
    Transaction transaction(*database_);
    JournalEntry entry = appendJournalEntry(*database_, now(), utilisateur, action, cible, details);
    transaction.commit();
    return entry;
  });
}

Result<JournalVerification> RecordStore::verifyJournal() {
  return guarded([&]() -> Result<JournalVerification> { return verifyJournalChain(*database_); });
}

Result<bool> RecordStore::knowsTeamOperation(std::string_view opUuid) {
  return guarded([&]() -> Result<bool> { return hasRow(kTeamOperationsTable, opUuid); });
}

Status RecordStore::noteTeamOperation(std::string_view opUuid) {
  return guarded([&]() -> Status {
    Transaction transaction(*database_);
    putRow(kTeamOperationsTable, opUuid, {{"enregistree_le", core::isoTimestamp(now())}});
    // Rows are only ever added at the end and let go from the start: the
    // rowids of the rows kept are the last kTeamOperationsKept.
    const std::string table = quoted(kTeamOperationsTable);
    auto prune = database_->statement("DELETE FROM " + table + " WHERE rowid <= (SELECT max(rowid) FROM " + table +
                                      ") - ?1");
    prune->bind(1, kTeamOperationsKept);
    prune->run();
    transaction.commit();
    return Done{};
  });
}

Status RecordStore::writeTogether(const std::function<Status()>& work) {
  return guarded([&]() -> Status {
    Transaction transaction(*database_);
    if (auto done = work(); !done) {
      // Rolled back below: the cached list may hold the undone changes.
      tombstoneCache_.reset();
      return done;
    }
    transaction.commit();
    return Done{};
  });
}

Result<RecordStore::ChangeMark> RecordStore::changeMark() {
  return guarded([&]() -> Result<ChangeMark> { return ChangeMark{database_->totalChanges(), database_->dataVersion()}; });
}

Status RecordStore::readWith(const std::function<void(Database&)>& work) {
  return guarded([&]() -> Status {
    work(*database_);
    return Done{};
  });
}

}  // namespace lexora::store
