/*
 * Joins and parses the principal's tables from their stored row texts. principalSnapshotText
 * splices the texts unparsed after the head's members. PrincipalRows::read parses only texts
 * absent from known_, the previous read's map, which it then replaces whole.
 */
#include "team/principal_rows.h"

#include "core/bounded_json.h"

namespace lexora::team {

using nlohmann::json;

std::string principalSnapshotText(const PrincipalSnapshot& snapshot) {
  std::string text = compactJson(snapshot.head.is_object() ? snapshot.head : json::object());
  // A head of {} leaves "{", of size 1, so no comma follows it; any member leaves more.
  text.pop_back();  // the closing brace: the tables follow
  if (text.size() > 1) text += ',';
  text += "\"tables\":{";
  bool firstTable = true;
  for (const auto& [name, rows] : snapshot.tables) {
    if (!firstTable) text += ',';
    firstTable = false;
    text += compactJson(json(name)) + ":[";
    for (std::size_t index = 0; index < rows.size(); ++index) {
      if (index > 0) text += ',';
      text += rows[index];
    }
    text += ']';
  }
  text += "}}";
  return text;
}

PrincipalRows::Tables PrincipalRows::read(StoredTables&& stored) {
  Tables result;
  std::unordered_map<std::string, Known> next;
  for (auto& [name, texts] : stored) {
    json rows = json::array();
    rows.get_ref<json::array_t&>().reserve(texts.size());
    TableTexts& tableTexts = result.texts[name];
    tableTexts.rows.reserve(texts.size());
    for (auto& text : texts) {
      // extract moves the old entry into next without reparsing. A text repeated in this read
      // finds it already moved, is parsed again, and try_emplace keeps the first.
      if (auto seen = known_.extract(text)) {
        rows.push_back(seen.mapped().row);
        tableTexts.rows.push_back(seen.mapped().text);
        next.insert(std::move(seen));
        continue;
      }
      auto row = core::parseBoundedJson(text);
      if (!row || !row->is_object()) continue;
      RowText rowText = std::make_shared<const std::string>(compactJson(*row));
      rows.push_back(*row);
      tableTexts.rows.push_back(rowText);
      next.try_emplace(std::move(text), Known{std::move(rowText), std::move(*row)});
    }
    indexRows(rows, tableTexts);
    result.tables[name] = std::move(rows);
  }
  known_ = std::move(next);
  return result;
}

}  // namespace lexora::team
