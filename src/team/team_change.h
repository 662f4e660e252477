#pragma once

#include "core/result.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace lexora::team {

// The longest `op_uuid` a device may give its change: a UUID is 36
// characters, and every identifier is kept by the principal's store.
inline constexpr std::size_t kMaxOpUuidCharacters = 128;

// A collaborator's change, its session, role, table and identifiers checked
// by the team server, for the principal to store.
struct TeamChange {
  std::string opUuid;
  std::string type;  // "upsert" or "delete"
  std::string table;
  std::string id;
  nlohmann::json record;  // upsert: the record as the device sent it
  std::optional<std::uint64_t> baseVersion;
  bool force = false;
  std::string user;  // the session's identifiant
};

// What the principal made of a change.
struct StoredChange {
  enum class Outcome { Stored, AlreadyStored, Conflict };
  Outcome outcome = Outcome::Stored;
  // Stored upsert: the record as stored. Conflict: the stored record the
  // device's base version is behind.
  nlohmann::json record;
};

// Writes a change into the principal's store, row, journal entry and
// op_uuid in one durable transaction, before the device is answered. Runs on
// the team threads, changes one at a time, with no lock of the state held.
using ChangeHook = std::function<Result<StoredChange>(const TeamChange&)>;

}  // namespace lexora::team
