#pragma once

#include "core/result.h"
#include "core/schema.h"
#include "core/timestamps.h"
#include "store/record_store.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace lexora::documents {

inline constexpr std::string_view kCsvNoDataMessage = "Le fichier CSV ne contient aucune donnée à importer.";

// The new records of parsed lines (the heading line first): each heading,
// lower-cased, names the first field whose key or label, lower-cased, equals
// it; unmatched columns are ignored and a later column naming the same field
// wins. Each cell is read through restoredCsvText; number fields then read
// it as a number (0 when it is not one), other fields keep the text. Then computed fields are computed and fields
// left absent or empty that have an automatic value get it.
std::vector<nlohmann::json> csvRecords(const core::ModuleDefinition& module,
                                       const std::vector<std::vector<std::string>>& lines, core::TimePoint now);

struct CsvImport {
  int importees = 0;
  int refusees = 0;
  std::string message;
};

// Lines written per store transaction by importCsv.
inline constexpr std::size_t kCsvLinesPerTransaction = 500;

// Reads the file's bytes (readCsvFile) and saves one new record per line
// through the store's save path with its journal entry (none in training
// mode), kCsvLinesPerTransaction lines per transaction. A line whose save is
// refused is counted and skipped; a failure of the store stops the import,
// the batches written before it staying written. The
// message counts the lines, and adds kCsvWindows1252Note when the file was
// read as Windows-1252.
Result<CsvImport> importCsv(store::RecordStore& store, const core::ModuleDefinition& module, std::string_view bytes,
                            std::string_view user, bool training, core::TimePoint now);

}  // namespace lexora::documents
