#pragma once

#include "core/result.h"
#include "core/schema.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::documents {

// Bounds of an imported file, wide enough for what the export writes: a
// heading and kMaxCsvRecords lines (the most records an export is given) of
// a few hundred bytes each. A file over kMaxCsvBytes is refused before it is
// read, and one of more than kMaxCsvLines lines is refused whole. A field is
// bounded by the record's own text bound.
inline constexpr std::size_t kMaxCsvBytes = 64 * 1024 * 1024;
inline constexpr std::size_t kMaxCsvRecords = 100000;
inline constexpr std::size_t kMaxCsvLines = kMaxCsvRecords + 1;
inline constexpr std::string_view kCsvTooLargeMessage = "Fichier CSV trop volumineux : 64 Mo au plus.";

// What an import answers when the file cannot be read.
inline constexpr std::string_view kCsvUnreadableMessage =
    "Impossible de lire ce fichier CSV. Vérifiez l'encodage UTF-8 et les colonnes.";

// A text as the export writes it, so that a spreadsheet shows it instead of
// running it: one apostrophe put before a text that starts, after any
// apostrophes of its own, with "=", "+", "-", "@", TAB or CR. A text that
// already starts with apostrophes before one of those gets one more, so that
// restoredCsvText gives every text back exactly.
std::string neutralisedCsvText(std::string_view text);

// The text of a cell as neutralisedCsvText wrote it: one leading apostrophe
// removed when one of the characters above follows it, after any further
// apostrophes; any other cell unchanged.
std::string_view restoredCsvText(std::string_view cell);

// Fields whose cells are numbers: written as numbers, read as numbers.
bool isCsvNumberField(const core::FieldDefinition& field);

// A value as written by the export: enclosed in double quotes, inner double
// quotes doubled, only when it holds a ";", a '"', a CR or a LF.
std::string quotedCsvValue(std::string_view value);

// The fields of one line: double quotes start a quoted part anywhere, two in
// a row inside one give a '"'; each field is trimmed when it ends; a line
// always gives at least one field.
std::vector<std::string> parseCsvLine(std::string_view line, char separator);

// A file's UTF-8 text (decodeCsvBytes) cut into its lines and their fields:
// lines ended by LF or CR LF, a line break inside a quoted value kept in the
// value, blank lines dropped. The separator is ";" when the first remaining
// line holds one, else ",". A quoted value left open at the end, or more than
// kMaxCsvLines lines, is refused.
Result<std::vector<std::vector<std::string>>> parseCsvText(std::string_view text);

struct CsvTable {
  std::vector<std::vector<std::string>> lines;
  bool windows1252 = false;
};

// A file's bytes as its lines and fields: refused unread over kMaxCsvBytes,
// then decodeCsvBytes and parseCsvText.
Result<CsvTable> readCsvFile(std::string_view bytes);

}  // namespace lexora::documents
