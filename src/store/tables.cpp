#include "store/tables.h"

#include <algorithm>

namespace lexora::store {

namespace {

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
  return "CREATE INDEX IF NOT EXISTS \"idx_" + table + "_" + field + "\" ON \"" + table +
         "\" (json_extract(donnees, '$." + field + "')" + tail + ")";
}

}  // namespace

const std::vector<TableLayout>& storeTables() {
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
  return statements;
}

}  // namespace lexora::store
