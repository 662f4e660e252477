// The bytes of an imported CSV file: UTF-8 with or without its byte-order
// mark, the Windows-1252 of a French spreadsheet's "CSV (séparateur :
// point-virgule)", and binary files, which are refused.

#include "documents/csv_encoding.h"
#include "documents/csv_format.h"
#include "documents/csv_import.h"
#include "documents/test_inputs.h"

#include "core/schema.h"
#include "support/case_names.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace lexora::documents {
namespace {

using nlohmann::json;

// The bytes of a literal, NUL bytes included.
template <std::size_t N>
std::string bytesOf(const char (&literal)[N]) {
  // N counts the literal's closing NUL, so N - 1 keeps every byte before it, embedded NULs
  // included, where a const char* constructor would stop at the first NUL.
  return std::string(literal, N - 1);
}

// One decoding case: the raw file bytes, the UTF-8 text expected back, and whether the decoder
// must report having read Windows-1252.
struct DecodedCase {
  std::string bytes;
  std::string text;
  bool windows1252;
};

class CsvDecoding : public ::testing::TestWithParam<DecodedCase> {};

TEST_P(CsvDecoding, ReadsTheTextInItsEncoding) {
  const auto decoded = decodeCsvBytes(GetParam().bytes);
  // The error is streamed only when decoding fails, to show why a case that should decode did not.
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded->text, GetParam().text);
  EXPECT_EQ(decoded->windows1252, GetParam().windows1252);
}

// Each case is named after its expected text through the support helper.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvDecoding,
    ::testing::Values(DecodedCase{"Soci\xE9t\xE9 G\xE9n\xE9rale", "Société Générale", true},
                      // The range a Latin-1 reading gets wrong.
                      DecodedCase{"\x80 \x82\x83\x84\x85 \x8A\x8C\x8E \x91\x92\x93\x94\x95\x96\x97 \x99\x9A\x9C\x9E\x9F",
                                  "€ ‚ƒ„… ŠŒŽ ‘’“”•–— ™šœžŸ", true},
                      DecodedCase{"\xA0\xAB\xBB\xC0\xFF", "\u00A0«»Àÿ", true},
                      DecodedCase{"\xEF\xBB\xBF" "Société;€", "Société;€", false},
                      DecodedCase{"Société;€", "Société;€", false},
                      // Controls other than NUL are text a record may hold.
                      DecodedCase{"a\tb\x0B\x0C\x01\x1B[1m\x7F\r\n", "a\tb\x0B\x0C\x01\x1B[1m\x7F\r\n", false},
                      DecodedCase{"", "", false}),
    testing::CaseNamedBy<&DecodedCase::text>());

class CsvBinaryFile : public ::testing::TestWithParam<std::string> {};

TEST_P(CsvBinaryFile, IsRefusedAsUnreadable) {
  const auto decoded = decodeCsvBytes(GetParam());
  // A refused file must carry exactly the shared unreadable message, the same text the import
  // returns for binary input.
  ASSERT_FALSE(decoded.ok());
  EXPECT_EQ(decoded.error(), kCsvUnreadableMessage);
}

// Besides files holding NUL bytes, the list has single bytes the decoder must refuse, and a
// byte-order mark followed by bytes that are not valid UTF-8, which must not fall back to
// Windows-1252.
INSTANTIATE_TEST_SUITE_P(Cases, CsvBinaryFile,
                         ::testing::Values(bytesOf("client_nom\nA\0B\n"),
                                           bytesOf("\x89PNG\r\n\x1A\n\0\0\0\rIHDR"),
                                           // UTF-16, as a spreadsheet's "Unicode text".
                                           bytesOf("\xFF\xFE" "c\0l\0i\0e\0n\0t\0"), "caf\x81", "\x8D",
                                           "\x8F\x90\x9D",
                                           // A byte-order mark promises UTF-8.
                                           "\xEF\xBB\xBFSoci\xE9t\xE9"),
                         testing::CaseNamedByText());

class CsvEncodingImport : public ::testing::Test {
 protected:
  // Each test opens a fresh store in its own temporary folder with the clock fixed at kNow, so
  // rows written by one test never reach another.
  void SetUp() override { store = store::RecordStore::open(folder.path() / "donnees", [] { return kNow; }).value(); }

  // Declared before store so it is destroyed after it: the store goes away before its folder is
  // removed.
  testing::TempDir folder;
  std::unique_ptr<store::RecordStore> store;
  // Bound at construction to the module1 definition, whose table every import test writes and
  // reads.
  const core::ModuleDefinition& files = *core::moduleById("module1");
};

TEST_F(CsvEncodingImport, AnExcelFileKeepsItsAccentsAndValidStatusAndSaysHowItWasRead) {
  // The header uses the labels shown to users while rows are read back by field key, so the import
  // must map each label to its column.
  const std::string excel =
      "R\xE9" "f. dossier;Client / Justiciable;Partie adverse;Statut;Faits & pr\xE9tentions\r\n"
      "DOS-1;Soci\xE9t\xE9 G\xE9n\xE9rale;\x8Cuvre \x80 \x92l\xE0;Mise en \xE9tat;\x93" "Cit\xE9\x94 \x96 p\xE9nal\r\n";
  const auto imported = importCsv(*store, files, excel, "maitre", false, kNow);
  ASSERT_TRUE(imported.ok()) << imported.error();
  // The note on the encoding is added only when the file was read as Windows-1252.
  EXPECT_EQ(imported->message,
            "1 ligne(s) importée(s) depuis le fichier CSV. Fichier lu en Windows-1252 (encodage d'Excel).");
  const auto rows = store->readAll(files.table).value();
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(rows[0].at("code_dossier"), "DOS-1");
  EXPECT_EQ(rows[0].at("client_nom"), "Société Générale");
  EXPECT_EQ(rows[0].at("partie_adverse"), "Œuvre € ’là");
  EXPECT_EQ(rows[0].at("statut"), "Mise en état");
  EXPECT_EQ(rows[0].at("observations"), "“Cité” – pénal");
}

TEST_F(CsvEncodingImport, AUtf8FileSaysNothingAboutItsEncoding) {
  // Here the header is the field key itself, and the UTF-8 mark must not end up in the first
  // column's name.
  const auto imported = importCsv(*store, files, "\xEF\xBB\xBF" "client_nom\r\nSociété Générale", "maitre", false, kNow);
  ASSERT_TRUE(imported.ok()) << imported.error();
  EXPECT_EQ(imported->message, "1 ligne(s) importée(s) depuis le fichier CSV.");
  EXPECT_EQ(store->readAll(files.table).value().at(0).at("client_nom"), "Société Générale");
}

TEST_F(CsvEncodingImport, ABinaryFileIsRefusedAndWritesNothing) {
  // A PNG header with embedded NULs; the empty store afterwards shows the refusal comes before any
  // row is written.
  const std::string png = bytesOf("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\x1F\xF3\xFF\x61\n\n");
  const auto imported = importCsv(*store, files, png, "maitre", false, kNow);
  ASSERT_FALSE(imported.ok());
  EXPECT_EQ(imported.error(), kCsvUnreadableMessage);
  EXPECT_TRUE(store->readAll(files.table).value().empty());
}

}  // namespace
}  // namespace lexora::documents
