/*
 * Writes and reads the cells shared by the CSV export and import. neutralisedCsvText and
 * restoredCsvText form an exact pair around the formula guard, and quotedCsvValue quotes whatever
 * the parser would otherwise split. Reading runs readCsvFile, then decodeCsvBytes, then
 * parseCsvText, which cuts the whole text into line views first, picks one separator from the
 * first kept line, and then splits every line with parseCsvLine.
 */
#include "documents/csv_format.h"

#include "core/text.h"
#include "documents/csv_encoding.h"

namespace lexora::documents {

namespace {

// What a spreadsheet takes for the start of a formula.
constexpr std::string_view kFormulaStarts = "=+-@\t\r";

// The text starts with a formula character, after any apostrophes.
bool startsLikeAFormula(std::string_view text) {
  // Example: "''=A1" skips two apostrophes to reach '=' and counts as a formula; "'''" and an
  // empty text give npos and do not.
  const std::size_t first = text.find_first_not_of('\'');
  return first != std::string_view::npos && kFormulaStarts.find(text[first]) != std::string_view::npos;
}

Error unreadable() { return Error{std::string(kCsvUnreadableMessage)}; }

}  // namespace

std::string neutralisedCsvText(std::string_view text) {
  return startsLikeAFormula(text) ? "'" + std::string(text) : std::string(text);
}

std::string_view restoredCsvText(std::string_view cell) {
  // The starts_with test matters: a cell "=1" from a file not written by the export looks like a
  // formula but has no apostrophe to remove, so it is kept whole.
  return cell.starts_with('\'') && startsLikeAFormula(cell) ? cell.substr(1) : cell;
}

bool isCsvNumberField(const core::FieldDefinition& field) {
  return field.type == core::FieldType::Entier || field.type == core::FieldType::Montant ||
         field.type == core::FieldType::Calcule;
}

std::string quotedCsvValue(std::string_view value) {
  if (value.find_first_of(";\"\r\n") == std::string_view::npos) return std::string(value);
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::vector<std::string> parseCsvLine(std::string_view line, char separator) {
  std::vector<std::string> fields;
  std::string current;
  bool quoted = false;
  for (std::size_t index = 0; index < line.size(); ++index) {
    const char c = line[index];
    if (quoted) {
      if (c == '"' && index + 1 < line.size() && line[index + 1] == '"') {
        current += '"';
        ++index;
      } else if (c == '"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == separator) {
      fields.emplace_back(core::trimText(current));
      current.clear();
    } else {
      current += c;
    }
  }
  // The last field is pushed after the loop, so an empty line gives one empty field and a trailing
  // separator gives an empty last field.
  fields.emplace_back(core::trimText(current));
  return fields;
}

Result<std::vector<std::vector<std::string>>> parseCsvText(std::string_view text) {
  // A line ends at a LF outside quotes; a quote toggles the state, so a
  // doubled one inside a quoted value leaves it unchanged.
  std::vector<std::string_view> lines;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t index = 0; index <= text.size(); ++index) {
    const bool end = index == text.size();
    if (!end && text[index] == '"') quoted = !quoted;
    if (!end && (quoted || text[index] != '\n')) continue;
    std::string_view line = text.substr(start, index - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    start = index + 1;
    // Blank lines are skipped before the count check, so they never count towards kMaxCsvLines;
    // the check before the push accepts exactly kMaxCsvLines kept lines.
    if (core::trimText(line).empty()) continue;
    if (lines.size() == kMaxCsvLines) {
      return Error{"Fichier CSV trop long : " + std::to_string(kMaxCsvRecords) + " lignes de données au plus."};
    }
    lines.push_back(line);
  }
  if (quoted) return unreadable();

  // Example: a first line Nom,Prénom;Age makes ';' the separator for every line, so its first
  // field is Nom,Prénom.
  const char separator = !lines.empty() && lines.front().find(';') != std::string_view::npos ? ';' : ',';
  std::vector<std::vector<std::string>> rows;
  rows.reserve(lines.size());
  for (const auto line : lines) rows.push_back(parseCsvLine(line, separator));
  return rows;
}

Result<CsvTable> readCsvFile(std::string_view bytes) {
  if (bytes.size() > kMaxCsvBytes) return Error{std::string(kCsvTooLargeMessage)};
  auto decoded = decodeCsvBytes(bytes);
  if (!decoded) return decoded.failure();
  auto lines = parseCsvText(decoded->text);
  if (!lines) return lines.failure();
  return CsvTable{.lines = std::move(lines).value(), .windows1252 = decoded->windows1252};
}

}  // namespace lexora::documents
