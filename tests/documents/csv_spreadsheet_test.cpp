// CSV files between Lexora and LibreOffice Calc: the export's file read and
// written back intact, its formula-like texts shown as texts, and a file that
// Calc saves in Windows-1252 imported with its accents. Skipped where
// LibreOffice is not installed.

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

bool libreOfficeMissing() { return std::system("command -v soffice >/dev/null 2>&1") != 0; }

// The file Calc writes for `source` read with the CSV filter options
// `reading` and written with `writing` (field separator, text delimiter,
// character set, first line).
std::string convertedByLibreOffice(const std::filesystem::path& folder, const std::filesystem::path& source,
                                   std::string_view reading, std::string_view writing) {
  const auto output = folder / "sortie";
  const std::string command = "cd '" + folder.string() + "' && soffice -env:UserInstallation=file://" +
                              (folder / "profil").string() + " --headless --infilter=CSV:" + std::string(reading) +
                              " --convert-to 'csv:Text - txt - csv (StarCalc):" + std::string(writing) +
                              "' --outdir '" + output.string() + "' '" + source.string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  return readFile(output / source.filename());
}

TEST(CsvSpreadsheet, LibreOfficeReadsTheExportedFileIntact) {
  if (libreOfficeMissing()) GTEST_SKIP() << "soffice absent : installez libreoffice-calc-nogui pour ce test.";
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

  // Read as UTF-8 with ";" and '"' (the date column as text, so that the
  // check does not hang on the machine's date format), written back with
  // "," in UTF-8: Calc quotes text cells there and leaves numbers bare.
  const std::string written = convertedByLibreOffice(folder.path(), source, "59,34,76,1,2/2", "44,34,76,1");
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

TEST(CsvSpreadsheet, LibreOfficeShowsFormulaLikeTextsAsTextsAndNegativeAmountsAsNumbers) {
  if (libreOfficeMissing()) GTEST_SKIP() << "soffice absent : installez libreoffice-calc-nogui pour ce test.";
  const auto& fees = *core::moduleById("module4");
  const nlohmann::json record = {{"code_convention", "=1+1"}, {"client_dossier", "@SUM(1;2)"},
                                 {"frais_actes", -12.5},      {"montant_attendu", 0},
                                 {"montant_verse", 0},        {"statut", "+1"}};
  testing::TempDir folder;
  const auto source = folder.path() / "module4-01-12-2026.csv";
  std::ofstream(source, std::ios::binary) << exportCsv(fees, {record});

  const std::string written = convertedByLibreOffice(folder.path(), source, "59,34,76,1", "44,34,76,1");
  auto lines = parseCsvText(written);
  ASSERT_TRUE(lines.ok()) << lines.error();
  ASSERT_EQ(lines->size(), 2U) << written;
  const auto& cells = lines->at(1);
  ASSERT_EQ(cells.size(), fees.champs.size()) << written;
  // Run as formulas, these would read 2, 3 and 1.
  EXPECT_EQ(cells[0], "'=1+1");
  EXPECT_EQ(cells[2], "'@SUM(1;2)");
  EXPECT_EQ(cells[8], "'+1");
  EXPECT_NE(written.find(",-12.5,0,0,"), std::string::npos) << written;
}

TEST(CsvSpreadsheet, AFileLibreOfficeSavesInWindows1252ImportsWithItsAccents) {
  if (libreOfficeMissing()) GTEST_SKIP() << "soffice absent : installez libreoffice-calc-nogui pour ce test.";
  testing::TempDir folder;
  const auto source = folder.path() / "dossiers.csv";
  std::ofstream(source, std::ios::binary) << "Client / Justiciable;Statut\r\nSociété Générale € œ ’;Mise en état\r\n";

  // Written back with ";" in character set 1, Windows-1252, as Excel's
  // "CSV (séparateur : point-virgule)" is.
  const std::string written = convertedByLibreOffice(folder.path(), source, "59,34,76,1", "59,34,1,1");
  ASSERT_NE(written.find("Soci\xE9t\xE9"), std::string::npos) << written;
  const auto file = readCsvFile(written);
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_TRUE(file->windows1252);
  EXPECT_EQ(file->lines, (std::vector<std::vector<std::string>>{{"Client / Justiciable", "Statut"},
                                                                {"Société Générale € œ ’", "Mise en état"}}));
}

}  // namespace
}  // namespace lexora::documents
