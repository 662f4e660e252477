/*
 * Keeps deletion markers in a vector that holds list order, plus a hash map from each (table, id)
 * key to its index so lookups avoid a scan. set keeps the map in step by replacing in place or
 * appending, while remove and cap erase from the vector and then rebuild every index with reindex.
 * fromJson reads leniently and trims to the cap once at the end.
 */
#include "store/tombstones.h"

namespace lexora::store {

nlohmann::json Tombstone::toJson() const {
  return {{"table", table}, {"id", id}, {"deleted_at", deleted_at}, {"deleted_by", deleted_by}};
}

std::string TombstoneList::keyOf(std::string_view table, std::string_view id) {
  // A table name never holds a NUL character, so the pair is unambiguous.
  std::string key(table);
  key.push_back('\0');
  key.append(id);
  return key;
}

TombstoneList TombstoneList::fromJson(const nlohmann::json& value) {
  TombstoneList list;
  if (!value.is_array()) return list;
  for (const auto& item : value) {
    if (!item.is_object()) continue;
    const auto table = item.find("table");
    const auto id = item.find("id");
    if (table == item.end() || id == item.end() || !table->is_string() || !id->is_string()) {
      continue;
    }
    const auto text = [&](const char* name) {
      const auto found = item.find(name);
      return found != item.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    // A repeated (table, id) replaces the earlier entry but keeps that entry's position; a missing
    // or non-text deleted_at or deleted_by becomes empty.
    list.set({table->get<std::string>(), id->get<std::string>(), text("deleted_at"),
              text("deleted_by")});
  }
  // Trimming once after the loop keeps the last kTombstoneCap entries, with any duplicates already
  // merged.
  list.cap();
  return list;
}

nlohmann::json TombstoneList::toJson() const {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& tombstone : entries_) list.push_back(tombstone.toJson());
  return list;
}

bool TombstoneList::contains(std::string_view table, std::string_view id) const {
  return positions_.contains(keyOf(table, id));
}

const Tombstone* TombstoneList::find(std::string_view table, std::string_view id) const {
  const auto found = positions_.find(keyOf(table, id));
  // The pointer addresses the vector's element, so a set that appends, a remove or a cap can leave
  // it dangling.
  return found == positions_.end() ? nullptr : &entries_[found->second];
}

void TombstoneList::set(Tombstone tombstone) {
  const std::string key = keyOf(tombstone.table, tombstone.id);
  const auto found = positions_.find(key);
  if (found != positions_.end()) {
    entries_[found->second] = std::move(tombstone);
    return;
  }
  positions_.emplace(key, entries_.size());
  entries_.push_back(std::move(tombstone));
}

bool TombstoneList::remove(std::string_view table, std::string_view id) {
  const auto found = positions_.find(keyOf(table, id));
  if (found == positions_.end()) return false;
  // Erasing shifts every later entry down one place, so the stored positions after it are stale
  // until reindex runs.
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(found->second));
  reindex();
  return true;
}

void TombstoneList::cap() {
  if (entries_.size() <= kTombstoneCap) return;
  entries_.erase(entries_.begin(),
                 entries_.begin() + static_cast<std::ptrdiff_t>(entries_.size() - kTombstoneCap));
  reindex();
}

void TombstoneList::reindex() {
  positions_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    positions_.emplace(keyOf(entries_[i].table, entries_[i].id), i);
  }
}

}  // namespace lexora::store
