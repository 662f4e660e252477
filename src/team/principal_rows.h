#pragma once

#include "team/table_texts.h"

#include <nlohmann/json.hpp>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lexora::team {

// Each table's name and its rows as the store holds their texts, in order.
using StoredTables = std::vector<std::pair<std::string, std::vector<std::string>>>;

// A snapshot from the principal with its tables' rows still as stored texts:
// `head` holds every other member.
struct PrincipalSnapshot {
  nlohmann::json head = nlohmann::json::object();
  StoredTables tables;
};

// The same snapshot as one JSON text, the tables last, the rows as they are.
std::string principalSnapshotText(const PrincipalSnapshot& snapshot);

// The principal's rows as last read, by their stored texts: a new snapshot
// parses only the rows whose stored text changed since, so that a refresh
// under a stream of changes costs what changed, not the whole base.
class PrincipalRows {
 public:
  struct Tables {
    nlohmann::json tables = nlohmann::json::object();
    TableRowTexts texts;
  };

  // The tables and their rows' texts. A row that is no JSON object within
  // the nesting bound is left out. Rows not in `stored` are forgotten.
  Tables read(StoredTables&& stored);
  void forget() { known_.clear(); }

 private:
  struct Known {
    RowText text;
    nlohmann::json row;
  };
  std::unordered_map<std::string, Known> known_;
};

}  // namespace lexora::team
