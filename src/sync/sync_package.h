#pragma once

#include "core/result.h"
#include "core/schema.h"
#include "core/timestamps.h"
#include "store/record_store.h"
#include "store/tombstones.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::sync {

inline constexpr std::string_view kInvalidSyncFile = "Fichier de synchronisation invalide.";
// A package from this program holds at most the 2 000 markers a store keeps;
// the bounds leave room for any honest sender and stop a file made to
// exhaust the host.
inline constexpr std::size_t kMaxSyncMarkers = 20'000;
inline constexpr std::size_t kMaxSyncRows = 1'000'000;
inline constexpr std::size_t kMaxSyncMarkerTextBytes = 256;

// sync-<profile code in lower case>-<ms since 1970>.json
std::string syncPackageFileName(core::TimePoint exportedAt);

struct SyncPackageText {
  std::string text;
  std::size_t markers = 0;
};

// The package of this store: version_format 1, appareil_emetteur,
// genere_le, tables (every module table in module order, training rows left
// out, example rows kept) and tombstones (the whole marker list), in this
// order, with two-space indentation.
Result<SyncPackageText> exportSyncPackage(store::RecordStore& store, std::string_view device,
                                          core::TimePoint exportedAt);

// A package read and checked whole: its markers, and for each module table
// in module order the rows when its member of `tables` is an array.
struct IncomingPackage {
  struct Table {
    const core::ModuleDefinition* module = nullptr;
    std::vector<nlohmann::json> rows;
  };
  std::vector<store::Tombstone> tombstones;
  std::vector<Table> tables;
};

// kInvalidSyncFile for a text that is not JSON, a package that is not an
// object, `tables` that is not an object, `tombstones` that is neither
// missing nor an array of markers, or a row that is not a record with a
// text `id` (core::checkRecordShape, a bounded version), or a table naming
// one id twice; also beyond the bounds above.
Result<IncomingPackage> readSyncPackage(std::string_view text);

}  // namespace lexora::sync
