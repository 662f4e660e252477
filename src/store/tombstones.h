#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lexora::store {

inline constexpr std::size_t kTombstoneCap = 2000;

struct Tombstone {
  std::string table;
  std::string id;
  std::string deleted_at;
  std::string deleted_by;

  bool operator==(const Tombstone&) const = default;
  nlohmann::json toJson() const;
};

// The ordered list of deletion markers, one per (table, id), at most
// kTombstoneCap entries: the oldest in list order go first.
class TombstoneList {
 public:
  TombstoneList() = default;
  // A value that is not a list reads as empty; entries without a text
  // table and id are skipped.
  static TombstoneList fromJson(const nlohmann::json& value);
  nlohmann::json toJson() const;

  const std::vector<Tombstone>& entries() const { return entries_; }
  bool contains(std::string_view table, std::string_view id) const;
  // The entry for (table, id), or null.
  const Tombstone* find(std::string_view table, std::string_view id) const;

  // Replaces the entry for the same (table, id) in place, or appends.
  void set(Tombstone tombstone);
  // True when an entry was removed.
  bool remove(std::string_view table, std::string_view id);
  // Keeps only the last kTombstoneCap entries.
  void cap();

 private:
  static std::string keyOf(std::string_view table, std::string_view id);
  void reindex();

  std::vector<Tombstone> entries_;
  std::unordered_map<std::string, std::size_t> positions_;
};

}  // namespace lexora::store
