/*
 * Builds and reads the JSON sync package exchanged between devices. Export reads every module
 * table and the marker list from the store, drops training rows, and writes the result as ordered
 * JSON so members keep their insertion order. Import parses with a size bound and reads the
 * markers strictly. It then checks each module table's rows and ids before taking the rows, and
 * any bad part rejects the whole file with kInvalidSyncFile.
 */
#include "sync/sync_package.h"

#include "backup/export_names.h"
#include "core/bounded_json.h"
#include "core/json_members.h"
#include "core/record_checks.h"

#include <unordered_set>

namespace lexora::sync {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

namespace {

Error invalidFile() { return Error{std::string(kInvalidSyncFile)}; }

OrderedJson markerJson(const store::Tombstone& marker) {
  return {{"table", marker.table}, {"id", marker.id}, {"deleted_at", marker.deleted_at},
          {"deleted_by", marker.deleted_by}};
}

// A marker member: a bounded text, or empty when missing or null.
std::optional<std::string> markerText(const Json& marker, const char* key) {
  const auto found = marker.find(key);
  if (found == marker.end() || found->is_null()) return std::string();
  // Only a non-text value, or text longer than kMaxSyncMarkerTextBytes, fails here, and that makes
  // readMarkers reject the whole file.
  if (!found->is_string() || found->get_ref<const std::string&>().size() > kMaxSyncMarkerTextBytes) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

Result<std::vector<store::Tombstone>> readMarkers(const Json& package) {
  std::vector<store::Tombstone> markers;
  const auto list = package.find("tombstones");
  // A package whose tombstones member is missing or null has no markers; a single bad marker
  // rejects the whole file rather than being skipped.
  if (list == package.end() || list->is_null()) return markers;
  if (!list->is_array() || list->size() > kMaxSyncMarkers) return invalidFile();
  markers.reserve(list->size());
  for (const auto& item : *list) {
    if (!item.is_object()) return invalidFile();
    auto table = markerText(item, "table");
    auto id = markerText(item, "id");
    auto deletedAt = markerText(item, "deleted_at");
    auto deletedBy = markerText(item, "deleted_by");
    if (!table || !id || !deletedAt || !deletedBy) return invalidFile();
    markers.push_back({std::move(*table), std::move(*id), std::move(*deletedAt), std::move(*deletedBy)});
  }
  return markers;
}

bool isIncomingRecord(const core::ModuleDefinition& module, const Json& row) {
  if (!row.is_object()) return false;
  const auto id = row.find("id");
  // The id is checked here, ahead of checkRecordShape, so the later duplicate check can read it as
  // a string with at().
  if (id == row.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) return false;
  return core::checkRecordId(id->get_ref<const std::string&>()).ok() && core::checkRecordShape(module, row).ok() &&
         core::storedRecordVersion(row).has_value();
}

}  // namespace

std::string syncPackageFileName(core::TimePoint exportedAt) {
  return "sync-" + backup::lowerProfileCode() + "-" + backup::millisecondsText(exportedAt) + ".json";
}

Result<SyncPackageText> exportSyncPackage(store::RecordStore& store, std::string_view device,
                                          core::TimePoint exportedAt) {
  OrderedJson tables = OrderedJson::object();
  for (const auto& module : core::modules()) {
    auto rows = store.readAll(module.table);
    if (!rows) return rows.failure();
    OrderedJson kept = OrderedJson::array();
    for (auto& row : *rows) {
      if (!core::flagMember(row, "est_formation")) kept.push_back(OrderedJson(std::move(row)));
    }
    tables[std::string(module.table)] = std::move(kept);
  }
  // The whole marker list goes out, and its size is returned alongside the text.
  auto markers = store.readTombstones();
  if (!markers) return markers.failure();
  OrderedJson tombstones = OrderedJson::array();
  for (const auto& marker : *markers) tombstones.push_back(markerJson(marker));
  const OrderedJson package = {{"version_format", 1},
                               {"appareil_emetteur", device},
                               {"genere_le", core::isoTimestamp(exportedAt)},
                               {"tables", std::move(tables)},
                               {"tombstones", std::move(tombstones)}};
  // Stored text may hold bytes that are not UTF-8; they must not stop an export.
  return SyncPackageText{package.dump(2, ' ', false, OrderedJson::error_handler_t::replace), markers->size()};
}

Result<IncomingPackage> readSyncPackage(std::string_view text) {
  auto package = core::parseBoundedJson(text);
  if (!package || !package->is_object()) return invalidFile();
  const auto tables = package->find("tables");
  if (tables == package->end() || !tables->is_object()) return invalidFile();
  IncomingPackage incoming;
  auto markers = readMarkers(*package);
  if (!markers) return markers.failure();
  // Markers are read before any table, so a bad marker list fails the file even when its tables
  // are fine.
  incoming.tombstones = std::move(markers).value();
  std::size_t total = 0;
  for (const auto& module : core::modules()) {
    const auto rows = tables->find(module.table);
    // Members of tables that name no module are never looked at, and a module member that is not
    // an array is skipped rather than refused.
    if (rows == tables->end() || !rows->is_array()) continue;
    total += rows->size();
    // The total runs over all tables, so two tables of 600 000 rows each fail at the second even
    // though each is under kMaxSyncRows alone.
    if (total > kMaxSyncRows) return invalidFile();
    // A package names each record once: of two rows with one id, neither
    // can be told to be the sender's.
    std::unordered_set<std::string_view> ids;
    ids.reserve(rows->size());
    for (const auto& row : *rows) {
      if (!isIncomingRecord(module, row)) return invalidFile();
      // The views in ids point into the parsed rows, so they must only be used before the rows are
      // moved out below.
      if (!ids.insert(row.at("id").get_ref<const std::string&>()).second) return invalidFile();
    }
    std::vector<Json> kept;
    kept.reserve(rows->size());
    for (auto& row : *rows) kept.push_back(std::move(row));
    incoming.tables.push_back({&module, std::move(kept)});
  }
  return incoming;
}

}  // namespace lexora::sync
