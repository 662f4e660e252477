#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace lexora::team {

// A row's compact JSON text, never changed once made: a snapshot being joined
// outside the state lock holds it while a change puts another in its place.
using RowText = std::shared_ptr<const std::string>;

// An array table's rows as texts, in the rows' order, with the position of
// the first row of each `id`, so that a change finds its row without walking
// the base.
struct TableTexts {
  std::vector<RowText> rows;
  std::unordered_map<std::string, std::size_t> positions;
};

// Kept next to the parsed tables, so that a new revision joins texts and
// writes only the rows that changed, never the whole base again.
using TableRowTexts = std::map<std::string, TableTexts, std::less<>>;

// A value as every answer writes it: compact, invalid UTF-8 replaced.
std::string compactJson(const nlohmann::json& value);

// The texts and positions of the rows of an array (none for anything else).
TableTexts tableTextsOf(const nlohmann::json& rows);

// The texts of every array table of `tables`.
TableRowTexts rowTextsOf(const nlohmann::json& tables);

// Sets `texts.positions` from the parsed `rows`.
void indexRows(const nlohmann::json& rows, TableTexts& texts);

// What the tables of a snapshot are joined from, taken under the state lock
// without copying a row: each table's name and its rows' shared texts, or the
// table written whole when it is no array or its texts are missing.
struct TableSource {
  std::string name;
  std::vector<RowText> rows;
  std::string whole;
  bool isWhole = false;
};
using TablesSource = std::vector<TableSource>;

// The members of `tables` in its keys' order, as a dump writes them.
TablesSource tablesSource(const nlohmann::json& tables, const TableRowTexts& texts);

}  // namespace lexora::team
