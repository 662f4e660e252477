#include "documents/csv_import.h"

#include "core/numbers.h"
#include "core/record_rules.h"
#include "core/text.h"
#include "documents/csv_encoding.h"
#include "documents/csv_format.h"

#include <algorithm>
#include <optional>

namespace lexora::documents {

namespace {

// For each column, the field it writes, if any.
std::vector<const core::FieldDefinition*> matchedFields(const core::ModuleDefinition& module,
                                                        const std::vector<std::string>& headings) {
  std::vector<const core::FieldDefinition*> fields;
  fields.reserve(headings.size());
  for (const auto& heading : headings) {
    const std::string wanted = core::lowerCase(heading);
    const core::FieldDefinition* match = nullptr;
    for (const auto& field : module.champs) {
      // For each heading, the first field in definition order whose key or label matches wins. Two
      // fields sharing a label therefore leave the second unreachable by that label. A heading
      // matching nothing keeps a null entry, so column positions stay aligned with the cells.
      if (core::lowerCase(field.cle) == wanted || core::lowerCase(field.libelle) == wanted) {
        match = &field;
        break;
      }
    }
    fields.push_back(match);
  }
  return fields;
}

nlohmann::json cellValue(const core::FieldDefinition& field, const std::string& cell) {
  const std::string_view text = restoredCsvText(cell);
  if (!isCsvNumberField(field)) return std::string(text);
  return core::numberJson(core::readNumber(nlohmann::json(text)).value_or(0.0));
}

bool absentOrEmpty(const nlohmann::json& record, std::string_view key) {
  const auto found = record.find(key);
  // Null and empty text both count as missing, so an empty cell still lets the automatic value
  // fill the field; a 0 or false does not.
  return found == record.end() || found->is_null() || (found->is_string() && found->get_ref<const std::string&>().empty());
}

// The new record of one line, read through the columns' fields.
nlohmann::json lineRecord(const core::ModuleDefinition& module,
                          const std::vector<const core::FieldDefinition*>& fields,
                          const std::vector<std::string>& cells, core::TimePoint now) {
  nlohmann::json record = {{"est_exemple", false}};
  // Only columns present in both the headings and this line are read: a short line leaves later
  // fields absent, and extra cells past the headings are dropped.
  for (std::size_t column = 0; column < fields.size() && column < cells.size(); ++column) {
    if (fields[column] != nullptr) record[fields[column]->cle] = cellValue(*fields[column], cells[column]);
  }
  core::applyComputedFields(module, record);
  for (const auto& field : module.champs) {
    if (field.autoRule != core::AutoRule::None && absentOrEmpty(record, field.cle)) {
      record[field.cle] = core::proposedValue(field, now);
    }
  }
  return record;
}

}  // namespace

std::vector<nlohmann::json> csvRecords(const core::ModuleDefinition& module,
                                       const std::vector<std::vector<std::string>>& lines, core::TimePoint now) {
  std::vector<nlohmann::json> records;
  if (lines.empty()) return records;
  const auto fields = matchedFields(module, lines.front());
  for (std::size_t line = 1; line < lines.size(); ++line) records.push_back(lineRecord(module, fields, lines[line], now));
  return records;
}

Result<CsvImport> importCsv(store::RecordStore& store, const core::ModuleDefinition& module, std::string_view bytes,
                            std::string_view user, bool training, core::TimePoint now) {
  const auto table = readCsvFile(bytes);
  if (!table) return table.failure();
  const auto& lines = table->lines;
  if (lines.size() < 2) return Error{std::string(kCsvNoDataMessage)};
  // One record at a time: a large file never holds all its records at once.
  // The lines are written in batches, each one durable transaction: a
  // commit per line would make a large file take minutes, and a failure
  // keeps the batches written before it.
  const auto fields = matchedFields(module, lines.front());
  CsvImport outcome;
  for (std::size_t first = 1; first < lines.size(); first += kCsvLinesPerTransaction) {
    const std::size_t end = std::min(lines.size(), first + kCsvLinesPerTransaction);
    // These counters are per batch and are added to the outcome only after the write succeeds, so
    // the lines of a failed batch are never counted.
    int imported = 0;
    int refused = 0;
    const auto written = store.write([&](store::StoreSession& session) -> Status {
      for (std::size_t line = first; line < end; ++line) {
        const auto saved = store::saveRecord(session, module.table, lineRecord(module, fields, lines[line], now), user, training);
        if (saved) {
          ++imported;
        } else if (saved.failure().kind == ErrorKind::Failure) {
          return saved.failure();
        } else {
          ++refused;
        }
      }
      return Done{};
    });
    if (!written) {
      std::string message(kCsvUnreadableMessage);
      if (outcome.importees > 0) message += " " + std::to_string(outcome.importees) + " ligne(s) importée(s) avant l'arrêt.";
      return Error{std::move(message), ErrorKind::Failure};
    }
    outcome.importees += imported;
    outcome.refusees += refused;
  }
  outcome.message = std::to_string(outcome.importees) + " ligne(s) importée(s) depuis le fichier CSV.";
  if (outcome.refusees > 0) outcome.message += " " + std::to_string(outcome.refusees) + " ligne(s) refusée(s).";
  if (table->windows1252) outcome.message += " " + std::string(kCsvWindows1252Note);
  return outcome;
}

}  // namespace lexora::documents
