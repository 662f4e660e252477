/*
 * Imports a sync package in three steps: the package is read and checked whole, its deletion
 * markers are applied, and then each module table is merged with mergeIncomingRows and its kept
 * rows are written. Rows new to this store are filtered against the local markers by comparing the
 * marker's deleted_at with the row's modifie_le. Newer rows go in as the merge returns them.
 * Counts from every step accumulate in one SyncImportSummary.
 */
#include "sync/sync_import.h"

#include "core/json_members.h"
#include "core/timestamps.h"
#include "sync/sync_package.h"

#include <optional>
#include <unordered_map>

namespace lexora::sync {

using Json = nlohmann::json;

namespace {

// When this store deleted each id of one table, as far as its markers say.
std::unordered_map<std::string, core::TimePoint> deletionTimes(const std::vector<store::Tombstone>& markers,
                                                               std::string_view table) {
  std::unordered_map<std::string, core::TimePoint> times;
  for (const auto& marker : markers) {
    if (marker.table != table) continue;
    // Markers whose deleted_at cannot be read are left out; of two markers for one id, the later
    // one in the list wins.
    if (const auto at = core::parseIsoTimestamp(marker.deleted_at)) times[marker.id] = *at;
  }
  return times;
}

// A row without a readable `modifie_le` is older than any deletion.
bool deletedSince(const Json& row, const std::unordered_map<std::string, core::TimePoint>& deletions) {
  const auto deleted = deletions.find(core::textMember(row, "id"));
  if (deleted == deletions.end()) return false;
  const auto changed = core::parseIsoTimestamp(core::textMember(row, "modifie_le"));
  // The comparison is strict, so a row changed at the very instant of its deletion is brought
  // back.
  return !changed || deleted->second > *changed;
}

}  // namespace

std::string SyncImportSummary::message() const {
  std::string text = "Synchronisation : " + std::to_string(ajoutes) + " ajouté(s), " + std::to_string(remplaces) +
                     " mis à jour, " + std::to_string(supprimes) + " supprimé(s), " +
                     std::to_string(conflits.size()) + " conflit(s) à arbitrer.";
  if (nonRepris != 0) text += " " + std::to_string(nonRepris) + " fiche(s) supprimée(s) ici non reprise(s).";
  if (refuses != 0) {
    text += " " + std::to_string(refuses) +
            " fiche(s) refusée(s) : un paquet ne transmet que des fiches réelles, jamais celles du mode "
            "entraînement.";
  }
  return text;
}

Result<SyncImportSummary> importSyncPackage(store::RecordStore& store, std::string_view text,
                                            std::string_view user) {
  auto package = readSyncPackage(text);
  if (!package) return package.failure();
  SyncImportSummary summary;
  auto deleted = store.applyRemoteTombstones(package->tombstones, user);
  if (!deleted) return deleted.failure();
  summary.supprimes = *deleted;
  // The markers are read after the package's markers are applied, so the deletion times below come
  // from the list as it stands after that step.
  auto markers = store.readTombstones();
  if (!markers) return markers.failure();
  for (auto& [module, rows] : package->tables) {
    auto local = store.readAll(module->table);
    if (!local) return local.failure();
    MergeResult merged = mergeIncomingRows(*local, rows, module->table);
    const auto deletions = deletionTimes(*markers, module->table);
    std::vector<Json> written;
    written.reserve(merged.ajoutes.size() + merged.remplaces.size());
    for (auto& row : merged.ajoutes) {
      // Only added rows are checked against markers, because rows in remplaces replace a local row
      // that still exists.
      if (deletedSince(row, deletions)) {
        ++summary.nonRepris;
        continue;
      }
      written.push_back(std::move(row));
      ++summary.ajoutes;
    }
    summary.remplaces += static_cast<int>(merged.remplaces.size());
    summary.refuses += static_cast<int>(merged.refuses.size());
    for (auto& row : merged.remplaces) written.push_back(std::move(row));
    // Conflicts are collected only after the table's write succeeds, so a failed write leaves none
    // of that table's conflicts reported.
    if (auto put = store.putModuleRows(module->table, written); !put) return put.failure();
    for (auto& conflict : merged.conflits) summary.conflits.push_back(std::move(conflict));
  }
  return summary;
}

}  // namespace lexora::sync
