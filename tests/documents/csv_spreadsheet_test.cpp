// A CSV file written by the export, opened by LibreOffice Calc and written
// back: the columns, accents, amounts and a value holding a line break come
// through intact. Skipped where LibreOffice is not installed.

#include "documents/csv_export.h"
#include "documents/csv_format.h"

#include "core/schema.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace lexora::documents {
namespace {

std::string readFile(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

TEST(CsvSpreadsheet, LibreOfficeReadsTheExportedFileIntact) {
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "soffice absent : installez libreoffice-calc-nogui pour ce test.";
  }
  const auto& fees = *core::moduleById("module4");
  const nlohmann::json record = {{"code_convention", "HON-2026-0001"},
                                 {"date_convention", "01/12/2026"},
                                 {"client_dossier", "Société Éléphant; « Ngoma »"},
                                 {"mode_reglement", "Espèces"},
                                 {"frais_actes", 12500.5},
                                 {"montant_attendu", 350000},
                                 {"montant_verse", 100000},
                                 {"reste_a_payer", 250000},
                                 {"statut", "Signée"},
                                 {"observations", "Première ligne\r\nSeconde, \"citée\""}};
  testing::TempDir folder;
  const auto source = folder.path() / "module4-01-12-2026.csv";
  std::ofstream(source, std::ios::binary) << exportCsv(fees, {record});
  const auto output = folder.path() / "sortie";

  // Read as UTF-8 with ";" and '"' (the date column as text, so that the
  // check does not hang on the machine's date format), written back with
  // "," in UTF-8: Calc quotes text cells there and leaves numbers bare.
  const std::string command = "cd '" + folder.path().string() + "' && soffice -env:UserInstallation=file://" +
                              (folder.path() / "profil").string() +
                              " --headless --infilter=CSV:59,34,76,1,2/2 --convert-to "
                              "'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir '" +
                              output.string() + "' '" + source.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string written = readFile(output / source.filename());
  EXPECT_NE(written.find(",12500.5,350000,100000,250000,"), std::string::npos) << written;
  auto lines = parseCsvText(written);
  ASSERT_TRUE(lines.ok()) << lines.error();
  ASSERT_EQ(lines->size(), 2U);
  std::vector<std::string> labels;
  for (const auto& field : fees.champs) labels.emplace_back(field.libelle);
  EXPECT_EQ(lines->at(0), labels);
  EXPECT_EQ(lines->at(1), (std::vector<std::string>{"HON-2026-0001", "01/12/2026", "Société Éléphant; « Ngoma »",
                                                    "Espèces", "12500.5", "350000", "100000", "250000", "Signée",
                                                    "Première ligne\nSeconde, \"citée\""}));
}

}  // namespace
}  // namespace lexora::documents
