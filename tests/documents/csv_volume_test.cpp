// The largest export, a heading and one line for each of the most records an
// export is given, reads back through the import's bounds record for record.

#include "documents/csv_export.h"
#include "documents/csv_format.h"
#include "documents/csv_import.h"
#include "documents/test_inputs.h"

#include "core/schema.h"
#include "store/record_store.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace lexora::documents {
namespace {

using nlohmann::json;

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

// The largest export of the litigation files.
std::string largestExport(const core::ModuleDefinition& files) {
  std::vector<json> records;
  records.reserve(kMaxCsvRecords);
  for (std::size_t n = 0; n < kMaxCsvRecords; ++n) records.push_back(realisticRecord(files, n));
  return exportCsv(files, records);
}

TEST(CsvVolume, TheLargestExportReadsBackRecordForRecord) {
  const auto& files = *core::moduleById("module1");
  const std::string bytes = largestExport(files);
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

TEST(CsvVolume, TheLargestExportImportsBackIntoTheStore) {
  const auto& files = *core::moduleById("module1");
  testing::TempDir folder;
  auto store = store::RecordStore::open(folder.path() / "donnees", [] { return kNow; }).value();
  const std::int64_t entriesBefore = store->verifyJournal().value().total;
  const auto imported = importCsv(*store, files, largestExport(files), "maitre", false, kNow);
  ASSERT_TRUE(imported.ok()) << imported.error();
  EXPECT_EQ(imported->importees, static_cast<int>(kMaxCsvRecords));
  EXPECT_EQ(imported->refusees, 0);
  EXPECT_EQ(store->readRowTexts(files.table, false).value().size(), kMaxCsvRecords);
  const auto journal = store->verifyJournal().value();
  EXPECT_TRUE(journal.intact);
  EXPECT_EQ(journal.total - entriesBefore, static_cast<std::int64_t>(kMaxCsvRecords));
}

}  // namespace
}  // namespace lexora::documents
