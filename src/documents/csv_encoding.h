#pragma once

#include "core/result.h"

#include <string>
#include <string_view>

namespace lexora::documents {

// Added to the import's summary when the file was not UTF-8.
inline constexpr std::string_view kCsvWindows1252Note = "Fichier lu en Windows-1252 (encodage d'Excel).";

// A CSV file's text in UTF-8, without its byte-order mark.
struct CsvText {
  std::string text;
  // The file was not UTF-8 and was read as Windows-1252, the encoding of a
  // "CSV (séparateur : point-virgule)" file saved by a French spreadsheet.
  bool windows1252 = false;
};

// The text of a CSV file's bytes: one leading UTF-8 byte-order mark dropped,
// well-formed UTF-8 kept as it is, anything else read as Windows-1252. A file
// holding a NUL byte, or a byte that Windows-1252 leaves undefined when read
// as such, is not text: refused with kCsvUnreadableMessage, as is a file with
// a byte-order mark that is not UTF-8 after it.
Result<CsvText> decodeCsvBytes(std::string_view bytes);

}  // namespace lexora::documents
