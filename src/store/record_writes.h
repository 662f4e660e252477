#pragma once

#include "core/result.h"
#include "store/store_session.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::store {

// What a save made from a form the user filled checks before writing, so
// that the user decides rather than the last writer silently winning.
struct SaveChecks {
  // A save naming the id of a record deleted meanwhile (a tombstone and no
  // row) is refused as Gone, saying who deleted it and when.
  bool askBeforeRestoring = false;
  // The record's version when the form opened: a stored record at another
  // version is refused as a Conflict.
  std::optional<std::int64_t> versionRead;
};

// The record writers, for work that RecordStore::write runs under its lock
// in one transaction: each checks against the rows as stored, then applies
// its batch, so what it read still holds when its changes are stored. A
// refusal writes nothing.

// Saves a partial record over the stored one (RecordStore::save).
Result<nlohmann::json> saveRecord(StoreSession& session, std::string_view table, const nlohmann::json& partial,
                                  std::string_view user, bool training = false, const SaveChecks& checks = {});
// Deletes records and tombstones every id given (RecordStore::remove).
Result<int> removeRecords(StoreSession& session, std::string_view table, const std::vector<std::string>& ids,
                          std::string_view user);

Error unknownTable(std::string_view table);
Error invalidRecord(const Error& reason);
// A training save never takes over a real record, nor the reverse.
Error otherModeRecord(bool training);

}  // namespace lexora::store
