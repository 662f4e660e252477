#include "sync/sync_merge.h"

#include "core/json_members.h"
#include "core/record_checks.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace lexora::sync {

using Json = nlohmann::json;

namespace {

// The members a copy of the same row may carry differently.
bool isStamp(const std::string& key) { return key == "modifie_le" || key == "op_uuid"; }

// A version to compare: a whole number from 1; nothing for a missing one.
std::optional<std::int64_t> comparableVersion(const Json& row) {
  const auto version = core::storedRecordVersion(row);
  if (!version || *version < 1) return std::nullopt;
  return version;
}

// Equal once `modifie_le` and `op_uuid` are blanked in both rows.
bool sameApartFromStamps(const Json& left, const Json& right) {
  auto a = left.items().begin();
  auto b = right.items().begin();
  const auto aEnd = left.items().end();
  const auto bEnd = right.items().end();
  while (true) {
    while (a != aEnd && isStamp(a.key())) ++a;
    while (b != bEnd && isStamp(b.key())) ++b;
    if (a == aEnd || b == bEnd) return a == aEnd && b == bEnd;
    if (a.key() != b.key() || a.value() != b.value()) return false;
    ++a;
    ++b;
  }
}

}  // namespace

Json SyncConflict::toJson() const {
  return {{"table", table}, {"id", id}, {"local", local}, {"distant", distant}, {"source", source}};
}

MergeResult mergeIncomingRows(const std::vector<Json>& localRows, const std::vector<Json>& incomingRows,
                              std::string_view table) {
  std::unordered_map<std::string, const Json*> locals;
  locals.reserve(localRows.size());
  for (const auto& row : localRows) {
    std::string id = core::textMember(row, "id");
    if (!id.empty()) locals.emplace(std::move(id), &row);
  }
  MergeResult result;
  std::unordered_set<std::string> seen;
  for (const auto& incoming : incomingRows) {
    std::string id = core::textMember(incoming, "id");
    if (id.empty() || !seen.insert(id).second) continue;
    const auto found = locals.find(id);
    // Training records stay on the device where they were made.
    if (core::flagMember(incoming, "est_formation") ||
        (found != locals.end() && core::flagMember(*found->second, "est_formation"))) {
      result.refuses.push_back(incoming);
      continue;
    }
    if (found == locals.end()) {
      result.ajoutes.push_back(incoming);
      continue;
    }
    const Json& local = *found->second;
    const auto incomingVersion = comparableVersion(incoming);
    const auto localVersion = comparableVersion(local);
    if (!incomingVersion || !localVersion) continue;
    if (*incomingVersion < *localVersion) continue;
    // "Effacer les exemples" deletes what is marked so: another device's
    // mark must not reach a record of this one.
    Json taken = incoming;
    if (core::flagMember(taken, "est_exemple") && !core::flagMember(local, "est_exemple")) {
      const auto mark = local.find("est_exemple");
      if (mark != local.end()) {
        taken["est_exemple"] = *mark;
      } else {
        taken.erase("est_exemple");
      }
    }
    if (*incomingVersion > *localVersion) {
      result.remplaces.push_back(std::move(taken));
    } else if (!sameApartFromStamps(local, taken)) {
      result.conflits.push_back({std::string(table), std::move(id), local, std::move(taken)});
    }
  }
  return result;
}

}  // namespace lexora::sync
