/*
 * Describes the store's SQLite schema: fixed system tables, then one table per module, each of
 * them a cle key and a donnees JSON text indexed through json_extract expressions.
 * schemaStatements turns that layout into CREATE statements. It adds the team operations table
 * and, for each module date field, an index whose first column normalises the date into an ISO
 * day. The expression helpers are shared by those indexes and by queries, which must use the same
 * text for SQLite to match an index.
 */
#include "store/tables.h"

#include <algorithm>

namespace lexora::store {

namespace {

// parametres and meta get no secondary indexes. Modules follow in core::modules() order.
std::vector<TableLayout> buildTables() {
  std::vector<TableLayout> tables = {
      {"comptes", {"identifiant", "role", "actif"}},
      {"parametres", {}},
      {"journal", {"horodatage", "action", "cible"}},
      {"meta", {}},
      {"formation", {"apprenant_id", "module_id", "etat"}},
  };
  for (const auto& module : core::modules()) {
    tables.push_back({std::string(module.table), moduleIndexFields(module)});
  }
  return tables;
}

std::string indexStatement(const std::string& table, const std::string& field) {
  // The journal is read in chain order, horodatage then id: one index serves both.
  const std::string tail = (table == "journal" && field == "horodatage") ? ", cle" : "";
  return "CREATE INDEX IF NOT EXISTS \"idx_" + table + "_" + field + "\" ON \"" + table + "\" (" +
         memberExpression(field) + tail + ")";
}

std::string joinedColumns(const std::vector<std::string>& columns) {
  std::string text;
  // A separator goes only between names: {a, b, c} gives "a, b, c".
  for (const auto& column : columns) text.append(text.empty() ? "" : ", ").append(column);
  return text;
}

}  // namespace

std::string memberExpression(std::string_view field) {
  return "json_extract(donnees, '$." + std::string(field) + "')";
}

std::string flagExpression(std::string_view flag) {
  // json_type tells the boolean true from the number 1, which json_extract reads alike as 1.
  return "json_type(donnees, '$." + std::string(flag) + "')";
}

std::string dayExpression(std::string_view field) {
  const std::string value = memberExpression(field);
  // For example, "05/03/2026" becomes "2026" || '-' || "03" || '-' || "05", giving "2026-03-05".
  // An ISO text passes unchanged, and any other value gives NULL.
  const std::string iso = "(CASE WHEN " + value +
                          " GLOB '[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]' THEN substr(" + value +
                          ", 7, 4) || '-' || substr(" + value + ", 4, 2) || '-' || substr(" + value +
                          ", 1, 2) WHEN " + value + " GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' THEN " +
                          value + " END)";
  // date() carries an impossible day over to the next month: 2026-02-31 is
  // not given back as it came, and reads as no day at all.
  return "(CASE WHEN date(" + iso + ", '+0 days') = " + iso + " THEN " + iso + " END)";
}

std::vector<std::string> dateIndexColumns(const core::ModuleDefinition& module, std::string_view field) {
  // Falls back to the member statut when the module names no status field.
  const core::FieldDefinition* status = module.statusField();
  return {dayExpression(field), memberExpression(status != nullptr ? status->cle : "statut"),
          flagExpression("est_formation"), flagExpression("est_exemple")};
}

const std::vector<TableLayout>& storeTables() {
  // A function-local static, built once on the first call.
  static const std::vector<TableLayout> tables = buildTables();
  return tables;
}

bool isStoreTable(std::string_view name) {
  const auto& tables = storeTables();
  return std::any_of(tables.begin(), tables.end(),
                     [&](const TableLayout& table) { return table.name == name; });
}

std::vector<std::string> moduleIndexFields(const core::ModuleDefinition& module) {
  std::vector<std::string> fields = {"cree_le", "est_exemple", "est_formation"};
  // Only the first four list columns are looked at. For example, colonnes {id, nom, cree_le,
  // statut, ville} add nom and statut: id is skipped, cree_le is already named, and ville is
  // fifth.
  const std::size_t columns = std::min<std::size_t>(4, module.colonnes.size());
  for (std::size_t i = 0; i < columns; ++i) {
    std::string field(module.colonnes[i]);
    if (field != "id" && std::find(fields.begin(), fields.end(), field) == fields.end()) {
      fields.push_back(std::move(field));
    }
  }
  return fields;
}

std::vector<std::string> schemaStatements() {
  std::vector<std::string> statements;
  for (const auto& table : storeTables()) {
    statements.push_back("CREATE TABLE IF NOT EXISTS \"" + table.name +
                         "\" (cle TEXT PRIMARY KEY NOT NULL, donnees TEXT NOT NULL)");
    for (const auto& field : table.indexes) {
      statements.push_back(indexStatement(table.name, field));
    }
  }
  // The team operations table has the same two columns but no secondary indexes, and isStoreTable
  // does not list it.
  statements.push_back("CREATE TABLE IF NOT EXISTS \"" + std::string(kTeamOperationsTable) +
                       "\" (cle TEXT PRIMARY KEY NOT NULL, donnees TEXT NOT NULL)");
  for (const auto& module : core::modules()) {
    for (const auto& field : module.champs) {
      // Only Date fields get a day index, named idx_<table>_jour_<field>.
      if (field.type != core::FieldType::Date) continue;
      statements.push_back("CREATE INDEX IF NOT EXISTS \"idx_" + std::string(module.table) + "_jour_" +
                           std::string(field.cle) + "\" ON \"" + std::string(module.table) + "\" (" +
                           joinedColumns(dateIndexColumns(module, field.cle)) + ")");
    }
  }
  return statements;
}

}  // namespace lexora::store
