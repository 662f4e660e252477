// The CSV import's reader given arbitrary bytes as a file: decoding (UTF-8,
// Windows-1252, binary refused), lines and fields, then the records of a
// module read from them. Whatever it accepts is UTF-8 within its bounds.

#include "core/schema.h"
#include "core/timestamps.h"
#include "documents/csv_format.h"
#include "documents/csv_import.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// nlohmann's writer throws on text that is not UTF-8.
bool isUtf8(const std::string& text) {
  try {
    static_cast<void>(nlohmann::json(text).dump());
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto file = lexora::documents::readCsvFile(bytes);
  if (!file) return 0;
  require(file->lines.size() <= lexora::documents::kMaxCsvLines);
  for (const auto& line : file->lines) {
    require(!line.empty());
    for (const auto& field : line) require(isUtf8(field));
  }
  const auto& module = *lexora::core::moduleById("module4");
  const auto records = lexora::documents::csvRecords(module, file->lines, lexora::core::TimePoint{});
  require(records.size() + 1 == file->lines.size() || file->lines.empty());
  return 0;
}
