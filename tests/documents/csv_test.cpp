// CSV export and import of module records: quoting, parsing, heading
// matching, number reading, computed and automatic values, and the round
// trip through the store.

#include "documents/csv_export.h"
#include "documents/csv_format.h"
#include "documents/csv_import.h"
#include "documents/test_inputs.h"

#include "core/json_members.h"
#include "core/record_checks.h"
#include "core/schema.h"
#include "support/case_names.h"
#include "support/temp_dir.h"
#include "support/vectors.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>

namespace lexora::documents {
namespace {

using nlohmann::json;
using Lines = std::vector<std::vector<std::string>>;

// A value and the cell text the export must write for it.
struct QuotingCase {
  const char* value;
  const char* written;
};

class CsvQuoting : public ::testing::TestWithParam<QuotingCase> {};

// Quoting happens only for a semicolon, double quote, CR or LF, with inner quotes doubled: Dupont;
// "fils" becomes "Dupont; ""fils""". Commas and outer spaces stay bare because the separator is
// the semicolon.
TEST_P(CsvQuoting, QuotesOnlyWhatASpreadsheetWouldSplit) {
  EXPECT_EQ(quotedCsvValue(GetParam().value), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvQuoting,
                         ::testing::Values(QuotingCase{"Dupont; \"fils\"", "\"Dupont; \"\"fils\"\"\""},
                                           QuotingCase{"Mabiala, Serge", "Mabiala, Serge"},
                                           QuotingCase{"  espaces  ", "  espaces  "},
                                           QuotingCase{"ligne 1\nligne 2", "\"ligne 1\nligne 2\""},
                                           QuotingCase{"retour\r", "\"retour\r\""}, QuotingCase{"", ""}),
                         testing::CaseNamedBy<&QuotingCase::value>());

// A line, the separator to split it on and the fields expected from it.
struct LineCase {
  const char* line;
  char separator;
  std::vector<std::string> fields;
};

class CsvLineParsing : public ::testing::TestWithParam<LineCase> {};

TEST_P(CsvLineParsing, SplitsFields) {
  EXPECT_EQ(parseCsvLine(GetParam().line, GetParam().separator), GetParam().fields);
}

// Quotes may open mid-field and are removed, while a separator inside them is kept, so ab"c;d"e;f
// gives abc;de and f. Spaces around fields are trimmed, including inside quotes. An empty line
// gives one empty field, and a trailing separator gives an empty last field.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvLineParsing,
    ::testing::Values(LineCase{"a;b;c", ';', {"a", "b", "c"}},
                      LineCase{"\"a;b\";\"c\"\"d\"", ';', {"a;b", "c\"d"}},
                      LineCase{"x,\"Mabiala, Serge\",y", ',', {"x", "Mabiala, Serge", "y"}},
                      LineCase{"ab\"c;d\"e;f", ';', {"abc;de", "f"}},
                      LineCase{" \"  bord  \" ; fin ", ';', {"bord", "fin"}},
                      LineCase{"", ';', {""}}, LineCase{"a;", ';', {"a", ""}}),
    testing::CaseNamedBy<&LineCase::line>());

TEST(CsvText, DropsTheMarkAndBlankLinesAndKeepsLineBreaksInQuotes) {
  // The UTF-8 byte order mark is dropped, empty and space-only lines vanish, CRLF and LF both end
  // lines, and the CRLF inside quotes stays in its field.
  const auto file = readCsvFile("\xEF\xBB\xBF" "A;B\r\n\r\n  \n1;\"deux\r\nlignes\"\n3;4\r\n");
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_EQ(file->lines, (Lines{{"A", "B"}, {"1", "deux\r\nlignes"}, {"3", "4"}}));
  EXPECT_FALSE(file->windows1252);
}

TEST(CsvText, TakesTheCommaWhenTheHeadingHasNoSemicolon) {
  // The separator is chosen from the heading alone. With no semicolon there, every line splits on
  // commas, so "x, y";z becomes the single field x, y;z.
  const auto lines = parseCsvText("A,B\n\"x, y\";z,w\n");
  ASSERT_TRUE(lines.ok());
  EXPECT_EQ(*lines, (Lines{{"A", "B"}, {"x, y;z", "w"}}));
}

TEST(CsvText, RefusesWhatItCannotRead) {
  // A quote that is never closed makes the text unreadable.
  EXPECT_EQ(parseCsvText("A;B\n\"ouvert;2\n").error(), kCsvUnreadableMessage);
  // One byte over kMaxCsvBytes is refused on size.
  EXPECT_EQ(readCsvFile(std::string(kMaxCsvBytes + 1, 'a')).error(), "Fichier CSV trop volumineux : 64 Mo au plus.");
  std::string tooLong;
  // The loop writes kMaxCsvLines + 1 lines of "a", which readCsvFile refuses as too long.
  for (std::size_t line = 0; line <= kMaxCsvLines; ++line) tooLong += "a\n";
  EXPECT_EQ(readCsvFile(tooLong).error(), "Fichier CSV trop long : 100000 lignes de données au plus.");
}

// The interface refuses a file over the same bound before sending it.
TEST(CsvText, TheSizeBoundIsTheOneTheInterfaceChecks) {
  // The bound and its message come from the shared vectors file csv.json, group importBound, so
  // this side and the interface must agree on both.
  const json& bound = testing::vectorGroup("csv.json", "importBound");
  EXPECT_EQ(kMaxCsvBytes, bound.at("maxBytes").get<std::size_t>());
  EXPECT_EQ(kCsvTooLargeMessage, bound.at("tooLarge").get<std::string>());
}

TEST(CsvText, ReadsTextThatIsNotUtf8AsWindows1252) {
  // The byte 0xC3 followed by "(" is not valid UTF-8, so the whole file is read as Windows-1252,
  // where 0xC3 is Ã, and windows1252 records that choice.
  const auto file = readCsvFile("A;B\n\xC3(;2\n");
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_EQ(file->lines, (Lines{{"A", "B"}, {"Ã(", "2"}}));
  EXPECT_TRUE(file->windows1252);
}

TEST(CsvExport, WritesLabelsThenValuesWithCrLfAndNoSystemField) {
  // id, op_uuid and est_formation are not written; only the module's fields are.
  const json record = {{"id", "r1"},
                       {"op_uuid", "u1"},
                       {"code_convention", "CONV-2026-0001"},
                       {"date_convention", "01/12/2026"},
                       {"client_dossier", "Mabiala; \"Serge\""},
                       {"mode_reglement", nullptr},
                       {"frais_actes", 10.5},
                       {"montant_attendu", 350000},
                       {"montant_verse", 0},
                       {"reste_a_payer", 350000},
                       {"statut", "Signée"},
                       {"observations", "ligne 1\nligne 2"},
                       {"est_formation", false}};
  const std::string bytes = exportCsv(module("module4"), {record});
  std::string heading;
  // The expected heading is the field labels in schema order, joined by semicolons.
  for (const auto& field : module("module4").champs) heading += (heading.empty() ? "" : ";") + std::string(field.libelle);
  // The output has the byte order mark first and CRLF after the heading. Null mode_reglement
  // becomes an empty cell, client_dossier and the two-line observations are quoted, and the last
  // line has no line ending.
  EXPECT_EQ(bytes, "\xEF\xBB\xBF" + heading + "\r\n" +
                       "CONV-2026-0001;01/12/2026;\"Mabiala; \"\"Serge\"\"\";;10.5;350000;0;350000;Signée;"
                       "\"ligne 1\nligne 2\"");
}

TEST(CsvExport, LeavesNulOutSoThatTheFileReadsBackAsText) {
  // The explicit length of 14 keeps the NUL, where a C string constructor would stop at it.
  const json record = {{"client_dossier", std::string("Mabiala\0 Serge", 14)}};
  const std::string bytes = exportCsv(module("module4"), {record});
  EXPECT_EQ(bytes.find('\0'), std::string::npos);
  const auto file = readCsvFile(bytes);
  ASSERT_TRUE(file.ok()) << file.error();
  // The NUL is dropped, not replaced: 14 bytes go in and 13 come out. lines.at(1) is the first
  // data line and column 2 is client_dossier.
  EXPECT_EQ(file->lines.at(1).at(2), "Mabiala Serge");
}

TEST(CsvExport, NamesTheFileAfterTheModuleAndToday) {
  // Slashes in the date become hyphens in the file name.
  EXPECT_EQ(csvFileName("module4", "01/12/2026"), "module4-01-12-2026.csv");
  EXPECT_EQ(csvExportMessage(3, "/docs/a.csv"), "3 ligne(s) CSV exportée(s). Fichier enregistré dans : /docs/a.csv");
}

// One heading, one cell, the field key the cell must land in and the value expected there, null
// when the key is missing.
struct ValueCase {
  const char* moduleId;
  const char* heading;
  const char* cell;
  const char* key;
  json expected;
};

class CsvImportedValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(CsvImportedValue, ReadsTheCellIntoItsField) {
  const auto& param = GetParam();
  // A heading line with one cell and a data line with one cell.
  const auto records = csvRecords(module(param.moduleId), Lines{{param.heading}, {param.cell}}, kNow);
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records[0].value(param.key, json()), param.expected) << records[0].dump();
}

// Headings match by key or by label, ignoring case even for accented letters, so réf. DOSSIER
// finds Réf. dossier. In amounts the space, no-break space U+00A0 and narrow no-break space U+202F
// separate thousands and the comma is the decimal mark. An unreadable or empty amount becomes 0,
// and an impossible date or unknown status is kept as text.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvImportedValue,
    ::testing::Values(ValueCase{"module1", "CODE_DOSSIER", "DOS-1", "code_dossier", "DOS-1"},
                      ValueCase{"module1", "Réf. dossier", "DOS-2", "code_dossier", "DOS-2"},
                      ValueCase{"module1", "réf. DOSSIER", "DOS-3", "code_dossier", "DOS-3"},
                      ValueCase{"module3", "montant_verse", "25 000", "montant_verse", 25000},
                      ValueCase{"module3", "montant_verse", "25\u00A0000", "montant_verse", 25000},
                      ValueCase{"module3", "montant_verse", "25\u202F000", "montant_verse", 25000},
                      ValueCase{"module3", "Durée (min)", "10,5", "duree_minutes", 10.5},
                      ValueCase{"module3", "montant_verse", "abc", "montant_verse", 0},
                      ValueCase{"module3", "montant_verse", "", "montant_verse", 0},
                      ValueCase{"module1", "date_ouverture", "31/02/2026", "date_ouverture", "31/02/2026"},
                      ValueCase{"module1", "statut", "Inconnu", "statut", "Inconnu"}),
    [](const ::testing::TestParamInfo<ValueCase>& info) {
      // Test names join heading and cell and are kept unique by index.
      return testing::caseName(info.index, std::string(info.param.heading) + " " + info.param.cell);
    });

TEST(CsvImportRecords, ComputesAndFillsAutomaticValues) {
  // The code_convention heading has no cell on the data line.
  const auto records =
      csvRecords(module("module4"), Lines{{"montant_attendu", "montant_verse", "code_convention"}, {"300000", "100000"}}, kNow);
  ASSERT_EQ(records.size(), 1U);
  // Computed as montant_attendu minus montant_verse: 300000 - 100000 = 200000.
  EXPECT_EQ(records[0].at("reste_a_payer"), 200000);
  EXPECT_EQ(records[0].at("est_exemple"), false);
  // A missing code is generated, so only its prefix is checked.
  EXPECT_TRUE(records[0].at("code_convention").get<std::string>().starts_with("CON-2026-"));
  EXPECT_EQ(records[0].at("date_convention").get<std::string>().size(), 10U);
  // Ids are left to the store when the record is saved.
  EXPECT_FALSE(records[0].contains("id"));
}

TEST(CsvImportRecords, IgnoresUnknownColumnsAndLetsTheLaterDuplicateWin) {
  // inconnue matches no field, client_nom and Client / Justiciable both name client_nom, and
  // statut has no cell because the line is one cell short.
  const auto records = csvRecords(module("module1"),
                                  Lines{{"inconnue", "client_nom", "Client / Justiciable", "statut"},
                                        {"x", "Premier", "Second"}},
                                  kNow);
  ASSERT_EQ(records.size(), 1U);
  // Of two columns for the same field, the later one wins.
  EXPECT_EQ(records[0].at("client_nom"), "Second");
  // A heading without a cell leaves the field out rather than setting it empty.
  EXPECT_FALSE(records[0].contains("statut"));
  EXPECT_FALSE(records[0].contains("inconnue"));
}

// Each test gets a fresh store in its own temporary folder, with a clock fixed at kNow.
class CsvImportStore : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = store::RecordStore::open(folder.path() / "donnees", [] { return kNow; });
    // A fatal failure here ends SetUp, and gtest then skips the test body.
    ASSERT_TRUE(opened.ok());
    store = std::move(opened).value();
  }

  std::vector<json> rows(std::string_view table) { return store->readAll(table).value(); }

  // folder is declared before store, so members are destroyed in reverse order and the store goes
  // while its folder still exists.
  testing::TempDir folder;
  std::unique_ptr<store::RecordStore> store;
};

// The fields of a record, without its system fields, for comparison.
json fieldsOf(const core::ModuleDefinition& definition, const json& record) {
  // Missing fields become null and system members are left out, so two copies compare equal
  // despite their different ids.
  json fields = json::object();
  for (const auto& field : definition.champs) fields[field.cle] = record.value(field.cle, json());
  return fields;
}

TEST_F(CsvImportStore, AnExportedFileImportsBackAsTheSameRecordsTwice) {
  const auto& fees = module("module4");
  const std::vector<json> originals = {
      {{"code_convention", "CONV-2026-0001"}, {"date_convention", "01/12/2026"},
       {"client_dossier", "Société Éléphant; \"SARL\""}, {"mode_reglement", "Virement"}, {"frais_actes", 12500},
       {"montant_attendu", 350000}, {"montant_verse", 100000}, {"statut", "Signée"},
       {"observations", "Première ligne\r\nSeconde, avec virgule\nTroisième"}},
      {{"code_convention", "CONV-2026-0002"}, {"date_convention", "02/12/2026"}, {"client_dossier", "Mme Nkounkou"},
       {"mode_reglement", "Espèces"}, {"frais_actes", 10.5}, {"montant_attendu", 0}, {"montant_verse", 0},
       {"statut", "Signée"}, {"observations", "à régler"}}};
  std::vector<json> saved;
  for (const auto& record : originals) saved.push_back(store->save(fees.table, record, "maitre").value());

  const std::string file = exportCsv(fees, saved);
  // The same file is imported twice; the import does not treat a line as already stored.
  for (int round = 1; round <= 2; ++round) {
    const auto imported = importCsv(*store, fees, file, "maitre", false, kNow);
    ASSERT_TRUE(imported.ok()) << imported.error();
    EXPECT_EQ(imported->importees, 2);
    EXPECT_EQ(imported->message, "2 ligne(s) importée(s) depuis le fichier CSV.");
  }
  const auto stored = rows(fees.table);
  // 2 saved + 2 × 2 imported = 6 rows.
  ASSERT_EQ(stored.size(), 6U);
  std::vector<std::string> ids;
  for (const auto& row : stored) ids.push_back(core::textMember(row, "id"));
  std::sort(ids.begin(), ids.end());
  // Each import assigns new ids: once sorted, unique finds no duplicate to remove.
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
  for (const auto& original : saved) {
    const auto copies = std::count_if(stored.begin(), stored.end(),
                                      [&](const json& row) { return fieldsOf(fees, row) == fieldsOf(fees, original); });
    // Each saved record appears three times: the original plus one copy per round.
    EXPECT_EQ(copies, 3) << fieldsOf(fees, original).dump();
  }
}

TEST_F(CsvImportStore, CountsRefusedLinesAndWritesEachSavedLineWithItsJournalEntry) {
  // One byte over the bound for record text.
  const std::string tooLong(core::kMaxRecordTextBytes + 1, 'x');
  // Of the four data lines, A and D are accepted; the over-long text and the amount 1e16 are
  // refused.
  const std::string file = "client_dossier;montant_attendu\nA;1\n" + tooLong + ";2\nC;1e16\nD;4\n";
  const auto imported = importCsv(*store, module("module4"), file, "maitre", false, kNow);
  ASSERT_TRUE(imported.ok()) << imported.error();
  EXPECT_EQ(imported->importees, 2);
  EXPECT_EQ(imported->refusees, 2);
  EXPECT_EQ(imported->message, "2 ligne(s) importée(s) depuis le fichier CSV. 2 ligne(s) refusée(s).");
  // Refused lines write no row.
  EXPECT_EQ(rows("conventions_honoraires").size(), 2U);
  const auto journal = store->readJournal().value();
  // Each saved line writes one CREATION journal entry; refused lines write none.
  EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                          [](const json& entry) { return core::textMember(entry, "action") == "CREATION"; }),
            2);
}

TEST_F(CsvImportStore, TrainingLinesAreTrainingRecordsWithoutJournal) {
  const auto before = store->readJournal().value().size();
  // true imports the lines as training records: stored with est_formation set and with no journal
  // entry, so the journal size stays as before.
  const auto imported = importCsv(*store, module("module1"), "client_nom\nA\n", "maitre", true, kNow);
  ASSERT_TRUE(imported.ok());
  const auto stored = rows("dossiers_cabinet");
  ASSERT_EQ(stored.size(), 1U);
  EXPECT_TRUE(core::flagMember(stored[0], "est_formation"));
  EXPECT_EQ(store->readJournal().value().size(), before);
}

TEST_F(CsvImportStore, AFileWithoutDataLinesSaysSoAndWritesNothing) {
  // A heading followed only by blank lines, an empty file and a lone byte order mark all count as
  // having no data line.
  for (const char* file : {"client_nom\r\n\r\n   \n", "", "\xEF\xBB\xBF"}) {
    const auto imported = importCsv(*store, module("module1"), file, "maitre", false, kNow);
    ASSERT_FALSE(imported.ok());
    EXPECT_EQ(imported.error(), kCsvNoDataMessage);
  }
  // None of the three attempts wrote a row.
  EXPECT_TRUE(rows("dossiers_cabinet").empty());
}

}  // namespace
}  // namespace lexora::documents
