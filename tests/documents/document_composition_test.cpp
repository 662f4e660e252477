// Composition of module documents: record sheet, list and blank form.

#include "documents/document_composition.h"
#include "documents/test_inputs.h"

#include "core/record_rules.h"
#include "core/schema.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace lexora::documents {
namespace {

using core::FieldType;
using nlohmann::json;

// Six list columns among nine fields, a computed field third and one
// textarea, so list, landscape and blank-form rules all have something to do.
const core::ModuleDefinition& sampleModule() {
  // Static, so it is built once on first call and the returned reference stays valid for every
  // test. reste_du subtracts montant_paye, which is not one of the fields. notes is the only
  // textarea, and telephone, notes and lieu are outside the list columns.
  static const core::ModuleDefinition module{
      .id = "module9",
      .nom = "Registre d'essai",
      .table = "registre_essai",
      .objetCentral = "Pièce d'essai",
      .champs = {{.cle = "code_piece", .libelle = "Réf. pièce", .type = FieldType::Texte},
                 {.cle = "date_piece", .libelle = "Date dépôt", .type = FieldType::Date},
                 {.cle = "reste_du",
                  .libelle = "Reste dû",
                  .type = FieldType::Calcule,
                  .calcule = core::ComputedFormula{.minuend = "montant_du", .subtrahend = "montant_paye"}},
                 {.cle = "nom_partie", .libelle = "Partie concernée", .type = FieldType::Texte},
                 {.cle = "montant_du", .libelle = "Montant dû", .type = FieldType::Montant},
                 {.cle = "statut", .libelle = "Statut", .type = FieldType::Statut},
                 {.cle = "telephone", .libelle = "Téléphone", .type = FieldType::Texte},
                 {.cle = "notes", .libelle = "Notes", .type = FieldType::Textarea},
                 {.cle = "lieu", .libelle = "Lieu", .type = FieldType::Texte}},
      .colonnes = {"code_piece", "date_piece", "nom_partie", "montant_du", "reste_du", "statut"},
  };
  return module;
}

// A fixed today makes document dates testable, and the alignment defaults to no settings.
ModuleDocumentContext contextFor(const core::ModuleDefinition& definition, TableAlignmentSettings alignment = {}) {
  return {.module = definition,
          .identity = {.nomOrganisme = "Cabinet Ngoma", .devise = "FCFA"},
          .alignment = std::move(alignment),
          .today = "13/12/2026"};
}

// Returns the first pair with the label. On a miss the test is marked failed and a static empty
// pair is returned, so the caller still reads a live reference.
const DocumentPair& pairLabelled(const A4Document& document, std::string_view label) {
  for (const DocumentPair& pair : document.pairesFiche) {
    if (pair.libelle == label) return pair;
  }
  ADD_FAILURE() << "no pair " << label;
  static const DocumentPair none;
  return none;
}

// Counts pieces, not bytes: 48 copies of é are 96 bytes but 48 characters.
std::string repeated(std::string_view piece, int count) {
  std::string text;
  for (int k = 0; k < count; ++k) text.append(piece);
  return text;
}

TEST(DocumentComposition, FirstFeeAgreementExampleSheet) {
  // Computed fields are applied first, so reste_a_payer holds its computed value, and an id is set
  // as a stored record would have one.
  json record = module("module4").exemples.front();
  core::applyComputedFields(module("module4"), record);
  record["id"] = "0f1e2d3c-aaaa-4bbb-8ccc-123456789abc";
  const A4Document sheet = composeDocument(contextFor(module("module4")), {record}, "Convention d'honoraires",
                                           Orientation::Portrait, DocumentKind::Fiche);

  EXPECT_EQ(sheet.typeDocument, DocumentKind::Fiche);
  EXPECT_EQ(sheet.titre, "Convention d'honoraires");
  // The subtitle joins the module name with "Document officiel" and the orientation wording.
  EXPECT_EQ(sheet.sousTitre, "Conventions d'honoraires & Provisions — Document officiel Portrait (A4 vertical)");
  // The reference is the agreement number, which is also the first field's value.
  EXPECT_EQ(sheet.reference, "HON-LEX-01");
  EXPECT_EQ(sheet.dateDocument, "13/12/2026");
  EXPECT_TRUE(sheet.signable);
  EXPECT_TRUE(sheet.entetes.empty());
  // There is one pair per module field, in schema order.
  ASSERT_EQ(sheet.pairesFiche.size(), module("module4").champs.size());
  EXPECT_EQ(sheet.pairesFiche.front().libelle, "N° convention");
  EXPECT_EQ(sheet.pairesFiche.front().valeur, "HON-LEX-01");
  const DocumentPair& agreed = pairLabelled(sheet, "Honoraires convenus (FCFA)");
  // Amounts are grouped by thousands with the currency after them, and estMontant marks them.
  EXPECT_EQ(agreed.valeur, "350 000 FCFA");
  EXPECT_TRUE(agreed.estMontant);
  EXPECT_FALSE(agreed.pleineLargeur);
  // The 350 000 agreed less the 200 000 paid, the paid amount being the one spelled out in words
  // below.
  EXPECT_EQ(pairLabelled(sheet, "Reste d'honoraires (FCFA)").valeur, "150 000 FCFA");
  // This pair takes the full width even though it is not an amount.
  EXPECT_TRUE(pairLabelled(sheet, "Échéancier convenu").pleineLargeur);
  EXPECT_FALSE(pairLabelled(sheet, "Statut").estMontant);
  // The words come from montant_verse, the first of the payment keys with a positive value.
  EXPECT_EQ(sheet.mentionSommeEnLettres, "Deux cent mille francs CFA");
}

TEST(DocumentComposition, PairsTakeTheFullWidthPastFortyEightCharactersOrForATextarea) {
  struct Case {
    std::string value;
    bool fullWidth;
  };
  // Width is counted in characters, not bytes: 48 é (96 bytes) stay half width, 49 of either
  // character take the full width, and an empty value stays half width.
  const Case cases[] = {
      {repeated("é", 48), false},
      {repeated("é", 49), true},
      {repeated("a", 48), false},
      {repeated("a", 49), true},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const A4Document sheet = composeRecordSheet(
        contextFor(sampleModule()), {{"nom_partie", c.value}, {"notes", "court"}}, "", Orientation::Portrait);
    EXPECT_EQ(pairLabelled(sheet, "Partie concernée").pleineLargeur, c.fullWidth);
    // notes is a textarea, so it takes the full width even holding "court".
    EXPECT_TRUE(pairLabelled(sheet, "Notes").pleineLargeur);
    EXPECT_EQ(sheet.titre, "Pièce d'essai") << "an empty title takes the central object";
  }
}

TEST(DocumentComposition, ReferenceFallsBackToTheStartOfTheId) {
  // A code_piece of spaces counts as absent, so the reference falls back to the start of the id,
  // a1b2c3d4.
  const json record = {{"id", "a1b2c3d4-e5f6"}, {"code_piece", "  "}};
  EXPECT_EQ(composeRecordSheet(contextFor(sampleModule()), record, "", Orientation::Landscape).reference, "a1b2c3d4");
  EXPECT_EQ(composeList(contextFor(sampleModule()), {record}, "", Orientation::Landscape).reference, "a1b2c3d4");
  // A list of several records carries no reference.
  EXPECT_FALSE(composeList(contextFor(sampleModule()), {record, record}, "", Orientation::Landscape).reference);
}

TEST(DocumentComposition, AmountInWordsFollowsThePaymentKeysInOrder) {
  struct Case {
    json verse, attendu, frais;
    std::optional<std::string> words;
  };
  // The first positive value among montant_verse, montant_attendu and frais_actes is spelled out.
  // Paid 0 falls to the expected 250000, text "0" and 0 fall to the fees of 15000, all zero gives
  // nothing, and negative, null or non-numeric values give nothing either.
  const Case cases[] = {
      {200000, 350000, 45000, "Deux cent mille francs CFA"},
      {0, 250000, 45000, "Deux cent cinquante mille francs CFA"},
      {"0", 0, 15000, "Quinze mille francs CFA"},
      {0, 0, 0, std::nullopt},
      {-5, nullptr, "abc", std::nullopt},
  };
  for (const Case& c : cases) {
    const json record = {{"montant_verse", c.verse}, {"montant_attendu", c.attendu}, {"frais_actes", c.frais}};
    SCOPED_TRACE(record.dump());
    EXPECT_EQ(sheetAmountInWords(module("module4"), "Convention d'honoraires", record, "FCFA"), c.words);
  }
}

TEST(DocumentComposition, AmountInWordsOnlyOnPaymentDocuments) {
  const json record = {{"montant_du", 1000}};
  // Words appear only for payment titles: the object's own title gives none, "Reçu de RÈGLEMENT"
  // matches despite its case, with CDF spelled francs congolais, and "Consultation juridique"
  // gives none despite montant_verse.
  EXPECT_EQ(sheetAmountInWords(sampleModule(), "Pièce d'essai", record, "FCFA"), std::nullopt);
  EXPECT_EQ(sheetAmountInWords(sampleModule(), "Reçu de RÈGLEMENT", record, "CDF"), "Mille francs congolais");
  EXPECT_EQ(sheetAmountInWords(module("module3"), "Consultation juridique", {{"montant_verse", 25000}}, "FCFA"),
            std::nullopt);
}

TEST(DocumentComposition, ListColumnsByOrientation) {
  using Columns = std::vector<std::string_view>;
  // Portrait keeps the declared columns as they are.
  EXPECT_EQ(listColumns(sampleModule(), Orientation::Portrait),
            (Columns{"code_piece", "date_piece", "nom_partie", "montant_du", "reste_du", "statut"}));
  // Landscape appends the remaining fields in schema order, here telephone and lieu, leaving out
  // the textarea notes.
  EXPECT_EQ(
      listColumns(sampleModule(), Orientation::Landscape),
      (Columns{"code_piece", "date_piece", "nom_partie", "montant_du", "reste_du", "statut", "telephone", "lieu"}));
  EXPECT_EQ(listColumns(module("module1"), Orientation::Landscape).size(), 8u);
  EXPECT_EQ(listColumns(module("module4"), Orientation::Landscape).size(), 9u);
}

TEST(DocumentComposition, ListRowsHeadingsAndTotals) {
  std::vector<json> records;
  // Nineteen records with montant_du at 1000 × k, except the last, which is not a number; reste_du
  // is the text "500".
  for (int k = 1; k <= 19; ++k) {
    records.push_back({{"id", "id-" + std::to_string(k)},
                       {"code_piece", "P-" + std::to_string(k)},
                       {"montant_du", k == 19 ? json("pas un nombre") : json(1000 * k)},
                       {"reste_du", "500"}});
  }
  const A4Document list =
      composeDocument(contextFor(sampleModule()), records, "", Orientation::Portrait, DocumentKind::Liste);
  EXPECT_EQ(list.typeDocument, DocumentKind::Liste);
  // A list title is "État — " followed by the module name, whatever title was passed.
  EXPECT_EQ(list.titre, "État — Registre d'essai");
  EXPECT_FALSE(list.sousTitre);
  EXPECT_FALSE(list.reference);
  EXPECT_TRUE(list.signable);
  EXPECT_TRUE(list.pairesFiche.empty());
  // List headings are short forms, not the field labels.
  EXPECT_EQ(list.entetes, (std::vector<std::string>{"Réf.", "Date", "Partie", "Montant", "Reste dû", "Statut"}));
  ASSERT_EQ(list.lignes.size(), 19u);
  // Missing values show as —, and an amount held as text, such as "500", is still formatted.
  EXPECT_EQ(list.lignes[0], (std::vector<std::string>{"P-1", "—", "—", "1 000 FCFA", "500 FCFA", "—"}));
  // A non-numeric amount shows as 0.
  EXPECT_EQ(list.lignes[18][3], "0 FCFA");
  // Totals: 1000 × (1 + … + 18) = 171 000, the 19th adding 0, and 19 × 500 = 9 500. The first cell
  // gives the count and the other columns stay empty.
  EXPECT_EQ(list.ligneTotaux, (std::vector<std::string>{"TOTAL (19)", "", "", "171 000 FCFA", "9 500 FCFA", ""}));
  // There is one row of cell alignments per record.
  EXPECT_EQ(list.alignementsCellules.size(), 19u);
}

TEST(DocumentComposition, TotalsRowOnlyWithRecordsAndAnAmountColumn) {
  // No records means no totals row.
  EXPECT_FALSE(composeList(contextFor(sampleModule()), {}, "", Orientation::Portrait).ligneTotaux);
  const A4Document files = composeList(contextFor(module("module1")), {{{"id", "x"}}}, "", Orientation::Portrait);
  EXPECT_FALSE(files.ligneTotaux) << "module 1 lists no amount";

  // An amount in the first column still carries the label.
  const core::ModuleDefinition amountsFirst{
      .id = "module8",
      .nom = "Caisse",
      .table = "caisse",
      .objetCentral = "Mouvement",
      .champs = {{.cle = "montant", .libelle = "Montant", .type = FieldType::Montant},
                 {.cle = "motif", .libelle = "Motif", .type = FieldType::Texte}},
      .colonnes = {"montant", "motif"},
  };
  const A4Document cash =
      composeList(contextFor(amountsFirst), {{{"montant", 5}}, {{"montant", 7}}}, "Caisse", Orientation::Portrait);
  // The label takes the first column, so the 5 + 7 = 12 total is not shown.
  EXPECT_EQ(cash.ligneTotaux, (std::vector<std::string>{"TOTAL (2)", ""}));
}

TEST(DocumentComposition, AlignmentsResolvedPerCellByRowId) {
  // Cell entries are keyed row id :: column key, with __header__ standing for the heading row.
  const TableAlignmentSettings settings = sanitiseAlignment({
      {"densiteGlobale", "compact"},
      {"colonnes", {{"nom_partie", {{"h", "right"}}}}},
      {"cellules",
       {{"id-2::nom_partie", {{"h", "center"}, {"v", "top"}}}, {"__header__::statut", {{"pad", "confort"}}}}},
  });
  const std::vector<json> records = {{{"id", "id-1"}}, {{"id", "id-2"}}, {{"id", "id-3"}}};
  const A4Document list = composeList(contextFor(sampleModule(), settings), records, "", Orientation::Landscape);

  // The global density reaches the document.
  EXPECT_EQ(list.densiteTableau, Density::Compact);
  ASSERT_EQ(list.alignementsEntetes.size(), 8u);
  // With no column entry, code, date and status come out centred, the two amounts right, and
  // telephone and lieu left; nom_partie is right because of its column entry.
  EXPECT_EQ(list.alignements,
            (std::vector<Alignment>{Alignment::Center, Alignment::Center, Alignment::Right, Alignment::Right,
                                    Alignment::Right, Alignment::Center, Alignment::Left, Alignment::Left}));
  // The column entry takes the global density and a middle vertical alignment.
  const CellAlignment right{Alignment::Right, VerticalAlignment::Middle, Density::Compact};
  EXPECT_EQ(list.alignementsEntetes[2], right);
  // __header__::statut changes only the padding of that heading cell.
  EXPECT_EQ(list.alignementsEntetes[5],
            (CellAlignment{Alignment::Center, VerticalAlignment::Middle, Density::Confort}));
  ASSERT_EQ(list.alignementsCellules.size(), 3u);
  EXPECT_EQ(list.alignementsCellules[0][2], right);
  // The row with id id-2 gets its own cell entry, while id-1 and id-3 keep the column setting, so
  // rows are matched by id, not position.
  EXPECT_EQ(list.alignementsCellules[1][2],
            (CellAlignment{Alignment::Center, VerticalAlignment::Top, Density::Compact}));
  EXPECT_EQ(list.alignementsCellules[2][2], right);
  // The heading entry does not reach the body cells of the same column.
  EXPECT_EQ(list.alignementsCellules[1][5].pad, Density::Compact) << "a heading entry stays on the heading";
}

TEST(DocumentComposition, BlankFormSkipsComputedFields) {
  struct Case {
    Orientation orientation;
    std::vector<std::string> headings;
    std::size_t rows;
  };
  // Portrait gives 12 rows and landscape 10. The computed reste_du is absent, Repère, Reporté and
  // Réf. app are added, and landscape adds telephone, notes and lieu, the textarea included.
  const Case cases[] = {
      {Orientation::Portrait,
       {"Repère", "Réf. pièce", "Date dépôt", "Partie concernée", "Montant dû", "Statut", "Reporté", "Réf. app"},
       12},
      {Orientation::Landscape,
       {"Repère", "Réf. pièce", "Date dépôt", "Partie concernée", "Montant dû", "Statut", "Téléphone", "Notes", "Lieu",
        "Reporté", "Réf. app"},
       10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(orientationName(c.orientation));
    // Both the record and the title are ignored.
    const A4Document form = composeDocument(contextFor(sampleModule()), {{{"id", "ignored"}}}, "Autre titre",
                                            c.orientation, DocumentKind::Vierge);
    EXPECT_EQ(form.typeDocument, DocumentKind::Vierge);
    EXPECT_EQ(form.titre, "Fiche de saisie vierge — Registre d'essai");
    EXPECT_EQ(form.sousTitre, "Registre papier de terrain à reporter sans doublon dans l'application");
    EXPECT_EQ(form.dateDocument, "13/12/2026");
    EXPECT_FALSE(form.signable);
    EXPECT_EQ(form.entetes, c.headings);
    ASSERT_EQ(form.lignes.size(), c.rows);
    for (std::size_t n = 0; n < c.rows; ++n) {
      // Every cell is empty except the row number and "[ ]" in the second-to-last column.
      std::vector<std::string> expected(c.headings.size());
      expected.front() = std::to_string(n + 1);
      expected[c.headings.size() - 2] = "[ ]";
      EXPECT_EQ(form.lignes[n], expected);
    }
    // A blank form has no alignments, no totals and normal density.
    EXPECT_TRUE(form.alignements.empty());
    EXPECT_TRUE(form.alignementsEntetes.empty());
    EXPECT_TRUE(form.alignementsCellules.empty());
    EXPECT_EQ(form.densiteTableau, Density::Normal);
    EXPECT_FALSE(form.ligneTotaux);
  }
}

TEST(DocumentComposition, KindAndTargetsChooseTheDocument) {
  const json one = {{"id", "id-1"}};
  const auto context = contextFor(sampleModule());
  // A sheet needs exactly one record: two or none give a list, and a requested list stays a list
  // even with one record.
  EXPECT_EQ(composeDocument(context, {one}, "", Orientation::Portrait, DocumentKind::Fiche).typeDocument,
            DocumentKind::Fiche);
  EXPECT_EQ(composeDocument(context, {one, one}, "", Orientation::Portrait, DocumentKind::Fiche).typeDocument,
            DocumentKind::Liste);
  EXPECT_EQ(composeDocument(context, {}, "", Orientation::Portrait, DocumentKind::Fiche).typeDocument,
            DocumentKind::Liste);
  EXPECT_EQ(composeDocument(context, {one}, "", Orientation::Portrait, DocumentKind::Liste).typeDocument,
            DocumentKind::Liste);
}

TEST(DocumentComposition, DamagedRecordsStillCompose) {
  // One record is an array, and the other has a numeric id and an object as a field value.
  const std::vector<json> records = {json::array({1, 2}), {{"id", 7}, {"nom_partie", {{"a", 1}}}}};
  const A4Document list = composeList(contextFor(sampleModule()), records, "", Orientation::Portrait);
  ASSERT_EQ(list.lignes.size(), 2u);
  // An unreadable value shows as —.
  EXPECT_EQ(list.lignes[0][0], "—");
  const A4Document sheet = composeRecordSheet(contextFor(sampleModule()), records[0], "", Orientation::Portrait);
  // An array gives no reference.
  EXPECT_FALSE(sheet.reference);
}

}  // namespace
}  // namespace lexora::documents
