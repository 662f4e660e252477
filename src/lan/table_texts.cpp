/*
 * Writes JSON compactly and can rebuild a table object from rows that were already written.
 * rowTextsOf writes each array table's rows once. tablesText joins those texts into the same bytes
 * a full compactJson dump would give, dumping afresh any table whose texts are missing or whose
 * count differs from its rows.
 */
#include "lan/table_texts.h"

namespace lexora::lan {

std::string compactJson(const nlohmann::json& value) {
  // An indent of -1 means no whitespace at all; ensure_ascii false keeps UTF-8 as is; replace puts
  // a substitute in place of invalid bytes instead of throwing.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TableRowTexts rowTextsOf(const nlohmann::json& tables) {
  TableRowTexts texts;
  if (!tables.is_object()) return texts;
  for (const auto& [name, rows] : tables.items()) {
    if (!rows.is_array()) continue;
    auto& rowTexts = texts[name];
    rowTexts.reserve(rows.size());
    for (const auto& row : rows) rowTexts.push_back(compactJson(row));
  }
  return texts;
}

std::string tablesText(const nlohmann::json& tables, const TableRowTexts& texts) {
  if (!tables.is_object()) return compactJson(tables);
  // A reserve estimate: 2 for the braces; per table its name plus 8 for quotes, colon, brackets
  // and commas; one comma per row; and the rows' texts.
  std::size_t size = 2;
  for (const auto& [name, rowTexts] : texts) {
    size += name.size() + 8 + rowTexts.size();
    for (const auto& text : rowTexts) size += text.size();
  }
  std::string text;
  text.reserve(size);
  text += '{';
  bool firstTable = true;
  // The object's members come in its keys' order, as a dump writes them.
  for (const auto& [name, rows] : tables.items()) {
    if (!firstTable) text += ',';
    firstTable = false;
    // The name is dumped as a JSON string so that its quotes and escapes match a full dump.
    text += compactJson(nlohmann::json(name));
    text += ':';
    const auto cached = texts.find(name);
    // A non-array table, or texts of the wrong count, are dumped directly, so the output stays
    // equal to compactJson(tables).
    if (!rows.is_array() || cached == texts.end() || cached->second.size() != rows.size()) {
      text += compactJson(rows);
      continue;
    }
    text += '[';
    bool firstRow = true;
    for (const auto& rowText : cached->second) {
      if (!firstRow) text += ',';
      firstRow = false;
      text += rowText;
    }
    text += ']';
  }
  text += '}';
  return text;
}

}  // namespace lexora::lan
