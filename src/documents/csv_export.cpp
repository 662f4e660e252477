#include "documents/csv_export.h"

#include "core/numbers.h"
#include "documents/csv_format.h"

#include <algorithm>

namespace lexora::documents {

std::string csvFileName(std::string_view moduleId, std::string_view today) {
  std::string date(today);
  std::replace(date.begin(), date.end(), '/', '-');
  return std::string(moduleId) + "-" + date + ".csv";
}

std::string csvCellText(const nlohmann::json& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return core::numberToText(value.get<double>());
  return value.dump();
}

namespace {

// A number in a number field stays a number for the spreadsheet; any other
// value is a text it must show, never run. A NUL, which no spreadsheet keeps
// and which marks a binary file for the import, is left out.
std::string exportedCell(const core::FieldDefinition& field, const nlohmann::json& value) {
  if (value.is_number() && isCsvNumberField(field)) return csvCellText(value);
  std::string text = csvCellText(value);
  std::erase(text, '\0');
  return neutralisedCsvText(text);
}

}  // namespace

std::string exportCsv(const core::ModuleDefinition& module, const std::vector<nlohmann::json>& records) {
  std::string text = "\xEF\xBB\xBF";
  auto appendLine = [&](auto cellOf) {
    for (std::size_t index = 0; index < module.champs.size(); ++index) {
      if (index > 0) text += ';';
      text += quotedCsvValue(cellOf(module.champs[index]));
    }
  };
  appendLine([](const core::FieldDefinition& field) { return std::string(field.libelle); });
  for (const auto& record : records) {
    text += "\r\n";
    appendLine([&](const core::FieldDefinition& field) {
      const auto found = record.find(field.cle);
      return found == record.end() ? std::string() : exportedCell(field, *found);
    });
  }
  return text;
}

std::string csvExportMessage(std::size_t lines, std::string_view path) {
  return std::to_string(lines) + " ligne(s) CSV exportée(s). Fichier enregistré dans : " + std::string(path);
}

}  // namespace lexora::documents
