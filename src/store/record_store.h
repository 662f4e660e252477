#pragma once

#include "core/result.h"
#include "core/thread_annotations.h"
#include "core/timestamps.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/record_writes.h"
#include "store/store_session.h"
#include "store/tombstones.h"
#include "store/write_batch.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::store {

using Json = nlohmann::json;

// What a restore wrote.
struct RestoreSummary {
  int tables = 0;
  int rows = 0;
  std::optional<Json> structure;
};

// The installation's single database: the module tables and the system tables
// comptes, parametres, journal, meta and formation, in one SQLite file.
//
// Every write is a WriteBatch applied in one transaction with its journal
// entry and tombstone change, so it is stored whole or not at all. One mutex
// serialises the operations of this process; BEGIN IMMEDIATE serialises
// processes.
class RecordStore {
 public:
  // talmor_com_talmor_lexora.sqlite3: the store's name and the SQLite suffix.
  static std::string fileName();

  // Opens or creates the store in `dataDir` (created owner-only when missing).
  static Result<std::unique_ptr<RecordStore>> open(const std::filesystem::path& dataDir,
                                                   core::Clock clock = core::systemNow);

  RecordStore(std::unique_ptr<Database> database, core::Clock clock);

  // Saves a partial record over the stored one and computes the module's
  // computed fields on the result; a replayed op_uuid returns the stored
  // record untouched. Refuses a record that is not a bounded object of
  // scalars (core::checkRecordShape), and a save whose training flag differs
  // from the stored record's.
  // See SaveChecks for what an interactive save asks beyond that.
  Result<Json> save(std::string_view table, const Json& partial, std::string_view user,
                    bool training = false, const SaveChecks& checks = {});
  // Deletes records and tombstones every id given; returns how many were given.
  Result<int> remove(std::string_view table, const std::vector<std::string>& ids,
                     std::string_view user);

  Result<std::vector<Tombstone>> readTombstones();
  Result<std::vector<Tombstone>> mergeTombstones(const std::vector<Tombstone>& incoming);
  Result<int> applyRemoteTombstones(const std::vector<Tombstone>& incoming, std::string_view user);

  Result<int> loadExamples(std::string_view user);
  Result<int> clearExamples(std::string_view user);
  // Replaces the module tables present in a backup payload, all or nothing.
  Result<RestoreSummary> replaceModuleTables(const Json& payload, std::string_view user);
  // One module table's rows as JSON texts.
  struct ModuleRowTexts {
    std::string_view table;
    std::vector<std::string_view> rows;
  };
  // replaceModuleTables for a payload read as texts: each row is checked as
  // it stands (core::plainRecordId) and stored as given, without a JSON value
  // per record. nullopt, with nothing written, when a row is in any other
  // form: replaceModuleTables on the parsed payload then decides on it.
  Result<std::optional<RestoreSummary>> replaceModuleRowTexts(const std::vector<ModuleRowTexts>& tables,
                                                              const std::optional<Json>& structure,
                                                              std::string_view user);

  // Plain reads of any store table. A row that does not read as a JSON object
  // (hand-edited, damaged) is left out, as if absent.
  Result<std::vector<Json>> readAll(std::string_view table);
  Result<std::optional<Json>> readOne(std::string_view table, std::string_view key);
  // The rows of a table whose `est_formation` is exactly true (`training`) or
  // not, in key order, as one JSON array text. The store wrote each row as
  // JSON itself, so the texts are joined as stored rather than parsed: a large
  // module table is answered without building every record. A row that is
  // not a JSON object, or nests deeper than core::kMaxJsonDepth, is left out.
  Result<std::string> readRawRows(std::string_view table, bool training);
  // The same rows, each its own text.
  Result<std::vector<std::string>> readRowTexts(std::string_view table, bool training);
  // readRawRows of both kinds in one reading, for a whole-base copy: appends
  // to `out` the rows that are not training then those that are, separated
  // by commas (one before the first when `out` does not end with '[').
  Status appendModuleRows(std::string_view table, std::string& out);
  // The `valeur` stored under `cle` in parametres or meta.
  Result<std::optional<Json>> readValue(std::string_view table, std::string_view key);
  using JournalNote = store::JournalNote;
  // Stores a `valeur` in parametres or meta, with a journal entry in the same
  // transaction when `entry` is given.
  Status writeValue(std::string_view table, std::string_view key, const Json& valeur,
                    const std::optional<JournalNote>& entry = std::nullopt);

  // One row of comptes, parametres, meta or formation, stored as given.
  struct SystemRow {
    std::string table;
    std::string key;
    Json donnees;
  };
  // Writes the rows and the journal entry in one transaction. With
  // `onlyIfEmpty` naming a table, nothing is written (a Conflict) when that
  // table already holds a row.
  Status writeSystemRows(const std::vector<SystemRow>& rows,
                         const std::optional<JournalNote>& entry = std::nullopt,
                         std::string_view onlyIfEmpty = {});

  // Writes whole module rows as they are (no new metadata, no deletion marker
  // touched), with the journal entry when `entry` is given, in one
  // transaction. Each row must have a text `id` and the shape of a record,
  // and keeps the training flag of the stored row it replaces: nothing is
  // written, and the save's refusal is answered, for a row that would move a
  // record between real and training data.
  Status putModuleRows(std::string_view table, const std::vector<Json>& rows,
                       const std::optional<JournalNote>& entry = std::nullopt);

  // Journal entries in chain order; verifyJournal reports a damaged one,
  // which this read leaves out.
  Result<std::vector<Json>> readJournal();
  // The `limit` newest entries, newest first, read through the chain-order
  // index without reading the rest of the journal.
  Result<std::vector<Json>> readLatestJournal(std::size_t limit);
  Result<JournalEntry> appendJournal(std::string_view utilisateur, std::string_view action,
                                     std::string_view cible, std::string_view details);
  Result<JournalVerification> verifyJournal();

  // Stores the batch in one transaction.
  Status apply(const WriteBatch& batch);
  // Runs `build` under the store's lock in one transaction: it reads the
  // rows it decides on through the session and applies its batches there,
  // so a check and the write it allows can never be split by another write.
  // All it applied is kept when it succeeds, nothing when it fails. A
  // function rather than preconditions carried by the batch: the checks
  // (versions, training flag, replayed identifiers, conflicts) compare
  // stored values in ways a list of conditions would have to spell out
  // again. `build` uses the session only, never this store (its lock is
  // held).
  Status write(const std::function<Status(StoreSession&)>& build);

  // The identifiers of collaborators' changes, stored with the changes
  // themselves (WriteBatch::noteTeamOperation): a change is known as applied
  // exactly when it was stored. Past kTeamOperationsKept, the oldest
  // identifiers are let go.
  static constexpr std::int64_t kTeamOperationsKept = StoreSession::kTeamOperationsKept;
  Result<bool> knowsTeamOperation(std::string_view opUuid);

  // Moves whenever the store is written, by this process or another.
  struct ChangeMark {
    std::int64_t own = 0;
    std::int64_t others = 0;
    bool operator==(const ChangeMark&) const = default;
  };
  Result<ChangeMark> changeMark();

  // Runs `work`, a subsystem's own read queries, under the store's lock; a
  // database failure or an unreadable value comes back as a message.
  Status readWith(const std::function<void(Database&)>& work);

 private:
  // Runs `work` on the session under the mutex and turns a database failure
  // into a message.
  template <class Work>
  auto guarded(Work&& work) -> decltype(work(std::declval<StoreSession&>()));
  // A restore's last writes: the organisation record when given, then its
  // journal entry, all applied with the tables' rows.
  Result<RestoreSummary> restore(WriteBatch& batch, RestoreSummary summary, const Json* structure,
                                 std::string_view user);

  core::Mutex mutex_;
  StoreSession session_ GUARDED_BY(mutex_);
};

}  // namespace lexora::store
