#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lexora::lan {

// Each array table's rows as compact JSON texts, in the rows' order. Kept
// next to the parsed tables, so that a new revision joins texts and dumps
// only the rows that changed, never the whole base again.
using TableRowTexts = std::map<std::string, std::vector<std::string>, std::less<>>;

// A value as every answer writes it: compact, invalid UTF-8 replaced.
std::string compactJson(const nlohmann::json& value);

// The texts of every array table of `tables`.
TableRowTexts rowTextsOf(const nlohmann::json& tables);

// `tables` written as compactJson would write it, taking each array table's
// rows from `texts` (which must hold them, in order) and dumping a table
// whose texts are missing.
std::string tablesText(const nlohmann::json& tables, const TableRowTexts& texts);

}  // namespace lexora::lan
