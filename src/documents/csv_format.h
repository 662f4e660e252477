#pragma once

#include "core/result.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::documents {

// Bounds of an imported file: a file over kMaxCsvBytes is refused before it
// is read, and one of more than kMaxCsvLines lines (heading included) is
// refused whole. A field is bounded by the record's own text bound.
inline constexpr std::size_t kMaxCsvBytes = 20 * 1024 * 1024;
inline constexpr std::size_t kMaxCsvLines = 100000;

// What an import answers when the file cannot be read.
inline constexpr std::string_view kCsvUnreadableMessage =
    "Impossible de lire ce fichier CSV. Vérifiez l'encodage UTF-8 et les colonnes.";

// A value as written by the export: enclosed in double quotes, inner double
// quotes doubled, only when it holds a ";", a '"', a CR or a LF.
std::string quotedCsvValue(std::string_view value);

// The fields of one line: double quotes start a quoted part anywhere, two in
// a row inside one give a '"'; each field is trimmed when it ends; a line
// always gives at least one field.
std::vector<std::string> parseCsvLine(std::string_view line, char separator);

// A file's text cut into its lines and their fields: one leading byte-order
// mark dropped, lines ended by LF or CR LF, a line break inside a quoted
// value kept in the value, blank lines dropped. The separator is ";" when the
// first remaining line holds one, else ",". Text that is not UTF-8, a quoted
// value left open at the end, or more than kMaxCsvLines lines is refused.
Result<std::vector<std::vector<std::string>>> parseCsvText(std::string_view text);

}  // namespace lexora::documents
