// The largest export, a heading and one line for each of the most records an
// export is given, reads back through the import's bounds record for record.

#include "documents/csv_export.h"
#include "documents/csv_format.h"
#include "documents/csv_import.h"

#include "core/schema.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace lexora::documents {
namespace {

using nlohmann::json;

const core::TimePoint kNow = core::parseIsoTimestamp("2026-12-01T10:00:00.000Z").value();

// The n-th of the module's example records, with a reference of its own and
// longer observations, as a lawyer's file holds them.
json realisticRecord(const core::ModuleDefinition& module, std::size_t n) {
  json record = module.exemples[n % module.exemples.size()];
  record["code_dossier"] = "DOS-2026-" + std::to_string(100000 + n);
  record["observations"] = record.value("observations", "") +
                           " Pièces communiquées le 02/12/2026 ; conclusions en réplique attendues, "
                           "renvoi probable à l'audience suivante.";
  return record;
}

TEST(CsvVolume, TheLargestExportReadsBackRecordForRecord) {
  const auto& files = *core::moduleById("module1");
  std::vector<json> records;
  records.reserve(kMaxCsvRecords);
  for (std::size_t n = 0; n < kMaxCsvRecords; ++n) records.push_back(realisticRecord(files, n));
  const std::string bytes = exportCsv(files, records);
  records.clear();
  EXPECT_LE(bytes.size(), kMaxCsvBytes);

  const auto file = readCsvFile(bytes);
  ASSERT_TRUE(file.ok()) << file.error();
  ASSERT_EQ(file->lines.size(), kMaxCsvRecords + 1);
  for (std::size_t n = 0; n < kMaxCsvRecords; ++n) {
    const auto read = csvRecords(files, {file->lines.front(), file->lines[n + 1]}, kNow);
    const json expected = realisticRecord(files, n);
    for (const auto& field : files.champs) {
      ASSERT_EQ(read.at(0).value(field.cle, json()), expected.value(field.cle, json())) << "line " << n + 1;
    }
  }
}

}  // namespace
}  // namespace lexora::documents
