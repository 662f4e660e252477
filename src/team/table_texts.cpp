/*
 * Makes and indexes the compact row texts kept beside the parsed tables, and decides for each
 * table whether a snapshot reuses them or writes the table whole.
 */
#include "team/table_texts.h"

#include "core/json_members.h"

namespace lexora::team {

std::string compactJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void indexRows(const nlohmann::json& rows, TableTexts& texts) {
  texts.positions.clear();
  texts.positions.reserve(rows.size());
  for (std::size_t index = 0; index < rows.size(); ++index) {
    // try_emplace never overwrites, so a repeated id keeps the position of its first row.
    texts.positions.try_emplace(core::textMember(rows[index], "id"), index);
  }
}

TableTexts tableTextsOf(const nlohmann::json& rows) {
  TableTexts texts;
  if (!rows.is_array()) return texts;
  texts.rows.reserve(rows.size());
  // Every element gets a text, whether it is an object or not.
  for (const auto& row : rows) texts.rows.push_back(std::make_shared<const std::string>(compactJson(row)));
  indexRows(rows, texts);
  return texts;
}

TableRowTexts rowTextsOf(const nlohmann::json& tables) {
  TableRowTexts texts;
  if (!tables.is_object()) return texts;
  for (const auto& [name, rows] : tables.items()) {
    if (rows.is_array()) texts[name] = tableTextsOf(rows);
  }
  return texts;
}

TablesSource tablesSource(const nlohmann::json& tables, const TableRowTexts& texts) {
  TablesSource source;
  if (!tables.is_object()) return source;
  for (const auto& [name, rows] : tables.items()) {
    TableSource& table = source.emplace_back();
    table.name = name;
    const auto cached = texts.find(name);
    // Only the row count is checked against the cached texts; a missing entry or a count that
    // differs falls back to one fresh dump of the table.
    if (!rows.is_array() || cached == texts.end() || cached->second.rows.size() != rows.size()) {
      table.whole = compactJson(rows);
      table.isWhole = true;
    } else {
      table.rows = cached->second.rows;
    }
  }
  return source;
}

}  // namespace lexora::team
