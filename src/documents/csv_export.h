#pragma once

#include "core/schema.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::documents {

// "<module id>-<JJ-MM-AAAA>.csv" from today's business date (JJ/MM/AAAA).
std::string csvFileName(std::string_view moduleId, std::string_view today);

// A stored value as a cell: empty when absent, numbers in plain decimal form
// with a point and no grouping, texts unchanged.
std::string csvCellText(const nlohmann::json& value);

// The file's bytes: byte-order mark, the labels of every field in definition
// order, then one line per record in the order given, lines joined by CR LF
// with none after the last, ";" between values. A number of a number field
// is written as csvCellText has it, any other value without its NUL
// characters through neutralisedCsvText. No system field is written.
std::string exportCsv(const core::ModuleDefinition& module, const std::vector<nlohmann::json>& records);

// "<n> ligne(s) CSV exportée(s). Fichier enregistré dans : <path>"
std::string csvExportMessage(std::size_t lines, std::string_view path);

}  // namespace lexora::documents
