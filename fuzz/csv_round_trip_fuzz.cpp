// The CSV export against the import: records built from arbitrary bytes
// (any text, formula characters and apostrophes included, and numbers) are
// exported, then read back by the import's reader, which must give every
// value back as the record held it. Texts are trimmed first, as the import
// trims every cell.

#include "core/characters.h"
#include "core/record_rules.h"
#include "core/schema.h"
#include "core/text.h"
#include "core/timestamps.h"
#include "documents/csv_export.h"
#include "documents/csv_format.h"
#include "documents/csv_import.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Json = nlohmann::json;

void require(bool condition) {
  if (!condition) std::abort();
}

// Reads the input a piece at a time; empty once it is used up.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ == size_; }
  std::uint8_t byte() { return empty() ? 0 : data_[at_++]; }

  // A text up to the next 0xFF byte: ASCII as it is but NUL (controls,
  // separators, quotes and formula characters all come), each higher byte as
  // one character beyond ASCII.
  std::string text() {
    std::string out;
    while (!empty()) {
      const std::uint8_t c = byte();
      if (c == 0xFF) break;
      if (c == 0) continue;
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else {
        lexora::core::appendUtf8(out, c >= 0xA0 ? char32_t{c} : char32_t{0x2000} + c);
      }
    }
    return std::string(lexora::core::trimText(out));
  }

  // A number of up to 12 digits with two decimals, either sign.
  double number() {
    std::int64_t value = 0;
    for (int i = 0; i < 5; ++i) value = value * 256 + byte();
    const double amount = static_cast<double>(value % 100000000000000) / 100;
    return byte() % 2 == 0 ? amount : -amount;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& module = *lexora::core::moduleById("module4");
  Input input(data, size);
  std::vector<Json> records;
  while (!input.empty() && records.size() < 8) {
    Json record = Json::object();
    for (const auto& field : module.champs) {
      if (field.type == lexora::core::FieldType::Calcule) continue;
      // A number field may hold a typed text, which is written as a text.
      if (lexora::documents::isCsvNumberField(field) && input.byte() % 4 != 0) {
        record[field.cle] = input.number();
      } else {
        record[field.cle] = input.text();
      }
    }
    lexora::core::applyComputedFields(module, record);
    records.push_back(std::move(record));
  }
  if (records.empty()) return 0;

  const auto file = lexora::documents::readCsvFile(lexora::documents::exportCsv(module, records));
  require(file.ok() && !file->windows1252);
  require(file->lines.size() == records.size() + 1);
  const auto read = lexora::documents::csvRecords(module, file->lines, lexora::core::TimePoint{});
  for (std::size_t index = 0; index < records.size(); ++index) {
    for (const auto& field : module.champs) {
      const Json& written = records[index].at(field.cle);
      const Json& back = read[index].at(field.cle);
      if (written.is_number()) {
        require(back.is_number() && back.get<double>() == written.get<double>());
      } else if (lexora::documents::isCsvNumberField(field)) {
        // A typed text in a number field comes back as the number it reads as.
        require(back.is_number());
      } else if (!written.get_ref<const std::string&>().empty() || field.autoRule == lexora::core::AutoRule::None) {
        require(back == written);
      }
    }
  }
  return 0;
}
