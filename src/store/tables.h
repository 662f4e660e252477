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

// A member of a row as an SQL expression: json_extract(donnees, '$.<field>').
std::string memberExpression(std::string_view field);

// The JSON type of a flag member as an SQL expression: 'true' exactly when
// the flag is the boolean true.
std::string flagExpression(std::string_view flag);

// The calendar day of a date field as an SQL expression giving AAAA-MM-JJ:
// the JJ/MM/AAAA texts the records keep (and ISO texts, which hand-edited
// rows may hold) when they name a real day, else NULL.
std::string dayExpression(std::string_view field);

// The columns of the index each module date field gets: its day, then the
// status and the two flags, so that counting a range of days reads the
// index alone.
std::vector<std::string> dateIndexColumns(const core::ModuleDefinition& module, std::string_view field);

// The identifiers of collaborators' changes taken in from the local network,
// oldest first (rowid order): `cle` the identifier, `donnees` when it was
// stored. Not a table of records: no backup nor sync package carries it.
inline constexpr std::string_view kTeamOperationsTable = "operations_equipe";

// The statements that create the tables and their expression indexes.
std::vector<std::string> schemaStatements();

}  // namespace lexora::store
