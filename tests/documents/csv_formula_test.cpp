// Texts a spreadsheet would run as formulas: the export writes them with a
// leading apostrophe, the import takes exactly that apostrophe away, and
// numbers of number fields stay numbers.

#include "documents/csv_export.h"
#include "documents/csv_format.h"
#include "documents/csv_import.h"
#include "documents/test_inputs.h"

#include "core/schema.h"
#include "support/case_names.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <set>

namespace lexora::documents {
namespace {

using nlohmann::json;

// Each case pairs a text as a record holds it with the cell the export must write for it, and both
// directions are checked from that one pair.
struct FormulaCase {
  const char* stored;
  const char* written;
};

class CsvFormulaCell : public ::testing::TestWithParam<FormulaCase> {};

// Writing the stored text must give the written cell, and reading that cell must give the stored
// text back, so each case shows the apostrophe is added and removed exactly once.
TEST_P(CsvFormulaCell, IsWrittenInertAndReadBackAsStored) {
  EXPECT_EQ(neutralisedCsvText(GetParam().stored), GetParam().written);
  EXPECT_EQ(restoredCsvText(GetParam().written), GetParam().stored);
}

// Tab and carriage return count as formula starts, so "\t=1+1" gains an apostrophe, while a
// leading space or line feed does not: " =1" and "\n=1" are written unchanged. Each case is named
// after its stored text.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvFormulaCell,
    ::testing::Values(FormulaCase{"=HYPERLINK(\"http://x.test\";\"clic\")", "'=HYPERLINK(\"http://x.test\";\"clic\")"},
                      FormulaCase{"+242 06 512 34 78", "'+242 06 512 34 78"},
                      FormulaCase{"-12,50", "'-12,50"}, FormulaCase{"@SOMME(A1)", "'@SOMME(A1)"},
                      FormulaCase{"\t=1+1", "'\t=1+1"}, FormulaCase{"\r=1+1", "'\r=1+1"},
                      // A text of its own that starts with an apostrophe before
                      // a formula character gets one more.
                      FormulaCase{"'=1+1", "''=1+1"}, FormulaCase{"''-2", "'''-2"}, FormulaCase{"'\t", "''\t"},
                      // Anything else is written and read as it stands.
                      FormulaCase{"'texte", "'texte"}, FormulaCase{"'", "'"}, FormulaCase{"''", "''"},
                      FormulaCase{"", ""}, FormulaCase{"Société", "Société"}, FormulaCase{" =1", " =1"},
                      FormulaCase{"a=1", "a=1"}, FormulaCase{"\n=1", "\n=1"}),
    testing::CaseNamedBy<&FormulaCase::stored>());

// Every text of up to five characters drawn from apostrophes, formula
// characters and others: the written cell never starts a formula, no two
// texts are written alike, and each reads back as it was.
TEST(CsvFormulaCells, WritingIsOneToOneAndReadingUndoesIt) {
  // Eight characters: the apostrophe, the formula starts =, -, @, tab and carriage return, then a
  // space and a letter that start nothing.
  const std::string alphabet = "'=-@\t\r a";
  // Built breadth first, each round extends every text of the previous length by each alphabet
  // character, giving 1 + 8 + 64 + 512 + 4096 + 32768 = 37449 texts of up to five characters.
  std::vector<std::string> texts = {""};
  for (std::size_t begin = 0, length = 1; length <= 5; ++length) {
    // end is read before the round appends, so the inner loop extends only texts of the previous
    // length and never the ones it has just added.
    const std::size_t end = texts.size();
    for (std::size_t index = begin; index < end; ++index) {
      for (const char c : alphabet) texts.push_back(texts[index] + c);
    }
    begin = end;
  }
  std::set<std::string> written;
  for (const auto& text : texts) {
    const std::string cell = neutralisedCsvText(text);
    // ASSERT stops at the first text that fails, rather than reporting thousands of failures.
    ASSERT_EQ(restoredCsvText(cell), text);
    // An empty cell passes; otherwise its first byte must be none of =, +, -, @, tab or carriage
    // return.
    ASSERT_TRUE(cell.empty() || std::string_view("=+-@\t\r").find(cell.front()) == std::string_view::npos) << cell;
    written.insert(cell);
  }
  // The set drops duplicates, so equal sizes mean no two texts were written as the same cell.
  EXPECT_EQ(written.size(), texts.size());
}

// Dereferenced without a check, so these tests need module4 to exist in the schema.
const core::ModuleDefinition& fees() { return *core::moduleById("module4"); }

TEST(CsvFormulaExport, TextsAreWrittenInertAndNumbersOfNumberFieldsStayNumbers) {
  const json record = {{"code_convention", "=1+1"},
                       {"date_convention", "01/12/2026"},
                       {"client_dossier", "=HYPERLINK(\"http://x.test\")"},
                       {"mode_reglement", "@cmd"},
                       {"frais_actes", -12.5},
                       {"montant_attendu", "=2+2"},
                       {"montant_verse", -3},
                       {"reste_a_payer", 0},
                       {"statut", "+Signée"},
                       {"observations", "-\tnote"}};
  const std::string bytes = exportCsv(fees(), {record});
  // The export ends the heading with CRLF, so the data line starts two bytes after the first CRLF;
  // the last line has no line ending of its own.
  const std::string line = bytes.substr(bytes.find("\r\n") + 2);
  // Text gets the apostrophe even in a number field, as montant_attendu does with "=2+2", while
  // real numbers such as -12.5 and -3 stay bare. client_dossier is quoted for its double quotes,
  // with the apostrophe inside the quotes.
  EXPECT_EQ(line, "'=1+1;01/12/2026;\"'=HYPERLINK(\"\"http://x.test\"\")\";'@cmd;-12.5;'=2+2;-3;0;'+Signée;'-\tnote");
}

TEST(CsvFormulaImport, NumberFieldsReadTheirCellWithoutTheApostrophe) {
  // For number fields the apostrophe is dropped before the number is read, so "'-12,50" gives
  // -12.5 with the comma as decimal mark; the text field client_dossier loses only its leading
  // apostrophe.
  const auto records = csvRecords(fees(), {{"frais_actes", "montant_attendu", "client_dossier"}, {"'-12,50", "-3", "'-x"}}, kNow);
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records[0].at("frais_actes"), -12.5);
  EXPECT_EQ(records[0].at("montant_attendu"), -3);
  EXPECT_EQ(records[0].at("client_dossier"), "-x");
}

TEST(CsvFormulaRoundTrip, StoredTextsAndNegativeAmountsComeBackAsTheyWere) {
  testing::TempDir folder;
  auto store = store::RecordStore::open(folder.path() / "donnees", [] { return kNow; }).value();
  const std::vector<json> originals = {
      {{"code_convention", "HON-1"}, {"date_convention", "01/12/2026"}, {"client_dossier", "=HYPERLINK(\"x\";\"y\")"},
       {"mode_reglement", "'=déjà neutre"}, {"frais_actes", -12.5}, {"montant_attendu", 350000},
       {"montant_verse", -2500}, {"statut", "@Signée"}, {"observations", "\tretrait\r\n+ligne"}},
      {{"code_convention", "-HON-2"}, {"date_convention", "02/12/2026"}, {"client_dossier", "''+deux"},
       {"mode_reglement", "'simple"}, {"frais_actes", 0}, {"montant_attendu", 10.5}, {"montant_verse", 0},
       {"statut", "Signée"}, {"observations", "\r=1"}}};
  std::vector<json> saved;
  // The export works on what save returns, and the import then adds a copy of each record, so the
  // store ends with 2 + 2 = 4 rows.
  for (const auto& record : originals) saved.push_back(store->save(fees().table, record, "maitre").value());
  // false imports the lines as ordinary records rather than training ones.
  const auto imported = importCsv(*store, fees(), exportCsv(fees(), saved), "maitre", false, kNow);
  ASSERT_TRUE(imported.ok()) << imported.error();
  ASSERT_EQ(imported->importees, 2);

  const auto stored = store->readAll(fees().table).value();
  ASSERT_EQ(stored.size(), 4U);
  for (const auto& original : saved) {
    int copies = 0;
    for (const auto& row : stored) {
      bool same = true;
      // A null default makes a field missing on both sides count as equal, and only the module's
      // fields are compared, so ids may differ.
      for (const auto& field : fees().champs) same = same && row.value(field.cle, json()) == original.value(field.cle, json());
      copies += same ? 1 : 0;
    }
    // Exactly two rows must match each saved record: the record itself and its imported copy.
    EXPECT_EQ(copies, 2) << original.dump();
  }
}

}  // namespace
}  // namespace lexora::documents
