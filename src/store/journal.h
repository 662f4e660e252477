#pragma once

#include "core/timestamps.h"
#include "store/database.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lexora::store {

inline constexpr std::string_view kGenesisHash =
    "0000000000000000000000000000000000000000000000000000000000000000";

struct JournalEntry {
  std::string id;
  std::string horodatage;
  std::string utilisateur;
  std::string action;
  std::string cible;
  std::string details;
  std::string hash_precedent;
  std::string hash_courant;

  nlohmann::json toJson() const;
};

struct JournalVerification {
  bool intact = true;
  std::int64_t total = 0;
  std::optional<std::int64_t> anomalieIndex;
};

// Appends one entry; the caller holds the write transaction, so appends
// never interleave. The entry's horodatage is `now`, or one millisecond after
// the last entry's when the clock has not moved past it: chain order then
// always equals append order.
JournalEntry appendJournalEntry(Database& database, core::TimePoint now,
                                std::string_view utilisateur, std::string_view action,
                                std::string_view cible, std::string_view details);

// Walks the whole chain in horodatage order and reports the first bad entry.
JournalVerification verifyJournalChain(Database& database);

}  // namespace lexora::store
