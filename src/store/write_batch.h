#pragma once

#include "core/timestamps.h"
#include "store/tombstones.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace lexora::store {

// A journal entry to append with a write.
struct JournalNote {
  std::string utilisateur, action, cible, details;
};

// The changes of one write, in order: stored together by
// StoreSession::apply, inside the caller's transaction, or not at all.
class WriteBatch {
 public:
  // A row stored under `key` as the JSON text given, replacing any other.
  struct Put {
    std::string table, key;
    std::string owned;
    std::optional<std::string_view> borrowed;
    std::string_view text() const { return borrowed ? *borrowed : std::string_view(owned); }
  };
  struct Erase {
    std::string table, key;
  };
  // Every row of the table goes; its indexes are built again once the
  // batch's rows are in (one sort per index rather than a search per row).
  struct Replace {
    std::string table;
  };
  struct SetTombstone {
    Tombstone tombstone;
  };
  struct DropTombstone {
    std::string table, id;
  };
  // At `at`, or the store's clock when not given.
  struct Note {
    JournalNote note;
    std::optional<core::TimePoint> at;
  };
  // A collaborator's change identifier, known as applied once stored.
  struct TeamOperation {
    std::string opUuid;
  };
  using Operation = std::variant<Put, Erase, Replace, SetTombstone, DropTombstone, Note, TeamOperation>;

  void put(std::string_view table, std::string_view key, const nlohmann::json& row) {
    operations_.emplace_back(Put{std::string(table), std::string(key), row.dump(), std::nullopt});
  }
  // The text is not copied: it must outlive the batch. For a restore, whose
  // tens of megabytes of rows stay in the payload they were read from.
  void putBorrowed(std::string_view table, std::string_view key, std::string_view text) {
    operations_.emplace_back(Put{std::string(table), std::string(key), {}, text});
  }
  void erase(std::string_view table, std::string_view key) {
    operations_.emplace_back(Erase{std::string(table), std::string(key)});
  }
  void replace(std::string_view table) { operations_.emplace_back(Replace{std::string(table)}); }
  void setTombstone(Tombstone tombstone) { operations_.emplace_back(SetTombstone{std::move(tombstone)}); }
  void dropTombstone(std::string_view table, std::string_view id) {
    operations_.emplace_back(DropTombstone{std::string(table), std::string(id)});
  }
  void note(JournalNote note, std::optional<core::TimePoint> at = std::nullopt) {
    operations_.emplace_back(Note{std::move(note), at});
  }
  void noteTeamOperation(std::string_view opUuid) { operations_.emplace_back(TeamOperation{std::string(opUuid)}); }

  const std::vector<Operation>& operations() const { return operations_; }
  bool empty() const { return operations_.empty(); }

 private:
  std::vector<Operation> operations_;
};

}  // namespace lexora::store
