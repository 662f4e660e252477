#pragma once

#include "core/schema.h"

#include <string>
#include <string_view>
#include <vector>

namespace lexora::store {

// A store table: its name and the fields of its secondary indexes.
struct TableLayout {
  std::string name;
  std::vector<std::string> indexes;
};

// The system tables, then one table per module.
const std::vector<TableLayout>& storeTables();
bool isStoreTable(std::string_view name);

// cree_le, est_exemple, est_formation, then the first four list columns,
// each named once at its first place.
std::vector<std::string> moduleIndexFields(const core::ModuleDefinition& module);

// The statements that create the tables and their expression indexes.
std::vector<std::string> schemaStatements();

}  // namespace lexora::store
