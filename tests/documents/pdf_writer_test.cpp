/*
 * Checks renderPdf from start to finish. Most tests build an A4Document from baseDocument or
 * listDocument, render it, and write the bytes to a temporary file through RenderedPdf. They then
 * read the file back with the pdftotext, pdffonts and pdfinfo command-line tools. The checks cover
 * the text kept in the output, embedded font subsets, how tables and the signature block split
 * across pages, page size by orientation, repeatable bytes, bad images and text, and rendering on
 * several threads at once. Three tests call the layout helpers tableFontSize, tablePadding and
 * pairRows directly instead of rendering.
 */
#include "documents/pdf_writer.h"

#include "documents/pdf_blocks.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <regex>
#include <string>
#include <vector>

namespace lexora::documents {
namespace {

// A rendered PDF written to a temporary file, read back with poppler-utils.
class RenderedPdf {
 public:
  // If rendering fails, the test is marked failed and path_ stays empty. Later tool calls then
  // find no file, and their captured output carries the tool's error text.
  explicit RenderedPdf(const A4Document& document) {
    Result<std::string> pdf = renderPdf(document);
    EXPECT_TRUE(pdf.ok()) << (pdf.ok() ? "" : pdf.error());
    if (!pdf.ok()) return;
    // The file sits inside dir_, a member, so its folder is tied to this object's lifetime.
    path_ = (dir_.path() / "document.pdf").string();
    std::ofstream(path_, std::ios::binary) << pdf.value();
  }

  // -layout keeps table cells on one text line, which the row regexes below depend on. The
  // trailing "-" sends the text to standard output, where run captures it.
  std::string text() const { return run("pdftotext -layout '" + path_ + "' -"); }
  // The text of each page (pdftotext ends each with a form feed).
  std::vector<std::string> pageTexts() const {
    std::vector<std::string> pages;
    const std::string all = text();
    // A page is the text up to each form feed. Text after the last form feed is dropped, so three
    // pages ending "\f" give exactly three entries.
    for (std::size_t start = 0, end; (end = all.find('\f', start)) != std::string::npos; start = end + 1) {
      pages.push_back(all.substr(start, end - start));
    }
    return pages;
  }
  std::string fonts() const { return run("pdffonts '" + path_ + "'"); }
  std::string info() const { return run("pdfinfo '" + path_ + "'"); }
  int pages() const {
    std::smatch found;
    const std::string text = info();
    // Takes the count from pdfinfo's "Pages:" line. It returns 0 when that line is absent, for
    // instance when no file was written.
    return std::regex_search(text, found, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(found[1]) : 0;
  }

 private:
  static std::string run(const std::string& command) {
    std::string out;
    // Standard error is merged into the output, so a tool's error message shows up in failure
    // messages. If popen fails, the result is an empty string.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    // Appends 4096-byte chunks until fread returns 0 at the end of the stream.
    for (std::size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, read);
    pclose(pipe);
    return out;
  }

  testing::TempDir dir_;
  std::string path_;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Fields shared by every test. The 14/03/2026 date feeds the "Fait à Abidjan, le 14/03/2026" line
// and the PDF creation date. The signatory title and name appear as "Maître Kouadio".
A4Document baseDocument(Orientation orientation) {
  A4Document document;
  document.titre = "Convention d'honoraires";
  document.dateDocument = "14/03/2026";
  document.orientation = orientation;
  document.structure.nomOrganisme = "Cabinet Kouadio & Associés";
  document.structure.niveaux = {"Avocat au Barreau d'Abidjan"};
  document.structure.mentionsDroite = "Plateau, Abidjan\nTél. 27 20 00 00";
  document.structure.villeSignature = "Abidjan";
  document.structure.signataireFonction = "L'Avocat";
  document.structure.signataireTitre = "Maître";
  document.structure.signataireNom = "Kouadio";
  return document;
}

// A list of `rows` records in `columns` columns, with a totals row.
A4Document listDocument(Orientation orientation, std::size_t rows, std::size_t columns) {
  A4Document document = baseDocument(orientation);
  document.titre = "État — Dossiers";
  document.typeDocument = DocumentKind::Liste;
  // Headings run "Colonne 1" to "Colonne N", and each cell reads "L<row>C<col>", e.g. "L3C2" for
  // row 3, column 2. This lets a regex find a whole row in the extracted text.
  for (std::size_t c = 0; c < columns; ++c) document.entetes.push_back("Colonne " + std::to_string(c + 1));
  for (std::size_t r = 0; r < rows; ++r) {
    std::vector<std::string> row;
    for (std::size_t c = 0; c < columns; ++c) row.push_back("L" + std::to_string(r + 1) + "C" + std::to_string(c + 1));
    document.lignes.push_back(row);
  }
  // The totals row has one cell per column. All are empty except the first, which holds "TOTAL
  // (rows)".
  document.ligneTotaux = std::vector<std::string>(columns);
  document.ligneTotaux->front() = "TOTAL (" + std::to_string(rows) + ")";
  return document;
}

TEST(PdfWriter, RecordSheetKeepsItsTextAndEmbedsOnlyRobotoSubsets) {
  A4Document document = baseDocument(Orientation::Portrait);
  document.sousTitre = "Conventions d'honoraires — Document officiel Portrait (A4 vertical)";
  document.reference = "CH-2026-001";
  // The fourth field of each pair is the full-width flag that pairRows reads in a later test.
  document.pairesFiche = {
      {"Client", "Société Ivoire Négoce", false, false},
      {"Montant versé (FCFA)", "200 000 FCFA", true, false},
      {"Observations", "Provision versée en espèces au cabinet, reçu remis au client.", false, true}};
  document.mentionSommeEnLettres = "Deux cent mille francs CFA";
  const RenderedPdf pdf(document);

  const std::string text = pdf.text();
  // Labels come out in capitals (CLIENT, MONTANT VERSÉ (FCFA)) while values keep their case, so
  // the list checks both forms.
  for (const char* part :
       {"CONVENTION D'HONORAIRES", "CLIENT", "Société Ivoire Négoce", "MONTANT VERSÉ (FCFA)", "200 000 FCFA",
        "Conventions d'honoraires — Document officiel", "Réf. : CH-2026-001", "Date : 14/03/2026",
        "Fait à Abidjan, le 14/03/2026", "Maître Kouadio", "Signature et cachet", "A4 Portrait · Page 1 sur 1"}) {
    EXPECT_TRUE(contains(text, part)) << part << "\n" << text;
  }
  // The amount in words may wrap; its words follow each other.
  EXPECT_TRUE(std::regex_search(text, std::regex("Arrêté le présent document à la somme de :\\s+Deux\\s+cent\\s+mille"
                                                 "\\s+francs\\s+CFA\\.")))
      << text;

  // pdffonts: two heading lines, then one line per font.
  const std::string fonts = pdf.fonts();
  std::vector<std::string> lines;
  // Splits the output into non-empty lines. When no newline remains, find returns npos and
  // std::min clamps end to the size, so the last line is still kept.
  for (std::size_t start = 0, end; start < fonts.size(); start = end + 1) {
    end = std::min(fonts.find('\n', start), fonts.size());
    if (end > start) lines.push_back(fonts.substr(start, end - start));
  }
  ASSERT_GT(lines.size(), 2u) << fonts;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    // Every font line must start with a six-capital subset tag followed by "+Roboto-". It must
    // also show two consecutive "yes" columns, as pdffonts prints for embedded subset fonts.
    EXPECT_TRUE(std::regex_search(lines[i], std::regex("^[A-Z]{6}\\+Roboto-\\S+\\s.*\\byes\\s+yes\\s"))) << lines[i];
  }
}

TEST(PdfWriter, LongListRepeatsHeadingsAndNeverSplitsARow) {
  const std::size_t rows = 60;
  A4Document document = listDocument(Orientation::Portrait, rows, 6);
  // Rows of two lines: a split row would leave its second line on the next page.
  for (std::size_t r = 0; r < rows; ++r) document.lignes[r][5] += "\nfin" + std::to_string(r + 1);
  const RenderedPdf pdf(document);
  const std::vector<std::string> pageTexts = pdf.pageTexts();
  const int pages = static_cast<int>(pageTexts.size());
  ASSERT_GE(pages, 2);
  // The form-feed count must match pdfinfo's page count, so pageTexts lost no page.
  ASSERT_EQ(pages, pdf.pages());
  // Every page must repeat the heading row and carry its own "Page n sur N" footer. Only the last
  // page may hold the totals row and the signature block.
  for (int page = 1; page <= pages; ++page) {
    const std::string& text = pageTexts[page - 1];
    EXPECT_TRUE(std::regex_search(text, std::regex("Colonne 1 +Colonne 2 +Colonne 3 +Colonne 4 +Colonne 5 +Colonne 6")))
        << "page " << page;
    EXPECT_TRUE(contains(text, "A4 Portrait · Page " + std::to_string(page) + " sur " + std::to_string(pages))) << text;
    const bool last = page == pages;
    EXPECT_EQ(contains(text, "TOTAL (60)"), last) << "page " << page;
    EXPECT_EQ(contains(text, "Signature et cachet"), last) << "page " << page;
  }
  // Every row whole on one page, in order.
  int page = 0;
  // page only moves forward, so rows must appear in order. A row split across two pages matches on
  // neither, which pushes page past the end and fails the check.
  for (std::size_t r = 1; r <= rows; ++r) {
    const std::string n = std::to_string(r);
    const std::regex row("L" + n + "C1 +L" + n + "C2 +L" + n + "C3 +L" + n + "C4 +L" + n + "C5 +L" + n +
                         "C6\\s*\\n\\s*fin" + n + "\\b");
    while (page < pages && !std::regex_search(pageTexts[page], row)) ++page;
    EXPECT_LT(page, pages) << "row " << r << " not found whole";
  }
}

TEST(PdfWriter, PageSizeFollowsTheOrientation) {
  const struct {
    Orientation orientation;
    const char* size;
    const char* footer;
  } cases[] = {{Orientation::Portrait, "595.28 x 841.89 pts", "A4 Portrait · Page 1 sur 1"},
               {Orientation::Landscape, "841.89 x 595.28 pts", "A4 Paysage · Page 1 sur 1"}};
  // Portrait A4 is 595.28 × 841.89 points, and landscape swaps the two. The footer names landscape
  // "Paysage".
  for (const auto& c : cases) {
    const RenderedPdf pdf(listDocument(c.orientation, 3, 9));
    EXPECT_TRUE(contains(pdf.info(), c.size)) << pdf.info();
    EXPECT_TRUE(contains(pdf.text(), c.footer)) << pdf.text();
  }
}

TEST(PdfWriter, IsDatedByTheDocumentsDaySoTheSameRequestGivesTheSameBytes) {
  const A4Document document = baseDocument(Orientation::Portrait);
  const RenderedPdf pdf(document);
  // The creation date is the document's date at midnight UTC. Two renders of the same document
  // therefore give equal bytes, and the raw PDF holds the date as "/CreationDate
  // (20260314000000Z)".
  EXPECT_TRUE(contains(pdf.info(), "CreationDate:    Sat Mar 14 00:00:00 2026 UTC")) << pdf.info();
  const auto first = renderPdf(document);
  const auto second = renderPdf(document);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(first.value(), second.value());
  EXPECT_TRUE(contains(first.value(), "/CreationDate (20260314000000Z)"));
}

TEST(PdfWriter, BadImagesAreLeftOut) {
  const std::string hugePng =  // a PNG head announcing 100 000 × 100 000 pixels
      "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgABhqAAAYagCAYAAAAfFcSJAAAADUlEQVR42mNk";
  // Each value is used as logo, signature and stamp at once. The document must still render, and
  // the blank "Signature et cachet" space must remain, showing that no image took its place.
  for (const std::string& image :
       {std::string("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB"), std::string("pas une image"),
        std::string("data:image/jpeg;base64,/9j/4AAQSkZJRgABAQ"), std::string("data:image/webp;base64,UklGRg=="),
        std::string("data:image/png;base64,@@@@"), hugePng}) {
    A4Document document = baseDocument(Orientation::Portrait);
    // The chained assignments give all three flags, and all three data URLs, the same value.
    document.structure.afficherLogo = document.structure.apposerSignature = document.structure.apposerCachet = true;
    document.structure.logoDataUrl = document.structure.signatureDataUrl = document.structure.cachetDataUrl = image;
    const RenderedPdf pdf(document);
    EXPECT_TRUE(contains(pdf.text(), "Signature et cachet")) << image;
  }
}

TEST(PdfWriter, MalformedTextStillRenders) {
  A4Document document = listDocument(Orientation::Portrait, 2, 3);
  // The title holds an embedded NUL and cells hold malformed byte sequences. The document must
  // still fit on one page and keep the readable text that follows.
  document.titre = std::string("Titre \xff\xfe") + '\0' + "fin";
  document.pairesFiche = {{"Libellé \xe2\x82", "Valeur \xc3", false, false}};
  document.lignes[0][0] = "abc\xc3";
  document.lignes[1][2] = "\xf4\x90\x80\x80 hors Unicode";
  const RenderedPdf pdf(document);
  EXPECT_EQ(pdf.pages(), 1);
  EXPECT_TRUE(contains(pdf.text(), "hors Unicode"));
}

TEST(PdfWriter, ImportedSignatureReplacesTheBlankSpaceInEachImageFormat) {
  // 1 × 1 or 2 × 2 blue pixels.
  const char* const images[] = {
      "data:image/"
      "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==",
      "data:image/jpeg;base64,/9j/4AAQSkZJRgABAQAAAQABAAD/"
      "2wBDABALDA4MChAODQ4SERATGCgaGBYWGDEjJR0oOjM9PDkzODdASFxOQERXRTc4UG1RV19i"
      "Z2hnPk1xeXBkeFxlZ2P/2wBDARESEhgVGC8aGi9jQjhCY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2Nj"
      "Y2NjY2NjY2P/wAARCAACAAIDASIAAhEBAxEB/8QAFQABAQAAAAAAAAAAAAAAAAAAAAb/xAAUEAEAAAAAAAAAAAAAAAAAAAAA/8QA"
      "FQEBAQAAAAAAAAAAAAAAAAAABAX/xAAUEQEAAAAAAAAAAAAAAAAAAAAA/9oADAMBAAIRAxEAPwCeAVhH/9k=",
      "data:image/webp;base64,UklGRh4AAABXRUJQVlA4TBEAAAAvAUAAAAfQn3Y0sv+BiOh/AAA="};
  // When a signature image is used, the "Signature importée" label replaces the blank "Signature
  // et cachet" space, checked once per MIME type: PNG, JPEG and WebP.
  for (const char* image : images) {
    A4Document document = baseDocument(Orientation::Portrait);
    document.structure.apposerSignature = true;
    document.structure.signatureDataUrl = image;
    const RenderedPdf pdf(document);
    const std::string text = pdf.text();
    EXPECT_TRUE(contains(text, "Signature importée")) << image;
    EXPECT_FALSE(contains(text, "Signature et cachet")) << image;
  }
}

// Row 1's first cell holds 3000 words, and a cell in row 2 is a single 2000-character word. The
// output must stay within 4 pages and still reach row 2, so an over-tall row is cut rather than
// retried page after page.
TEST(PdfWriter, RowTallerThanAPageIsCutNotLoopedOver) {
  A4Document document = listDocument(Orientation::Portrait, 2, 2);
  std::string tall;
  for (int i = 0; i < 3000; ++i) tall += "mot ";
  document.lignes[0][0] = tall;
  document.lignes[1][1] = std::string(2000, 'x');  // one word, broken inside
  const RenderedPdf pdf(document);
  EXPECT_LE(pdf.pages(), 4);
  EXPECT_TRUE(contains(pdf.text(), "L2C1"));
}

TEST(PdfWriter, SectionsFlowAcrossPages) {
  A4Document document = baseDocument(Orientation::Portrait);
  document.signable = false;
  // Six sections alternate the two frame styles (odd indices Juridique, even Simple). Each holds a
  // 1500-character paragraph, points and a table, enough to pass one page. Finding "Article 6" and
  // the smaller parts shows that later content survived the page breaks.
  for (int s = 0; s < 6; ++s) {
    DocumentSection section;
    section.titre = "Article " + std::to_string(s + 1);
    section.encadre = s % 2 ? SectionFrame::Juridique : SectionFrame::Simple;
    section.paragraphes = {std::string(1500, 'a') + " fin", "Paragraphe court."};
    section.points = {"Premier point", "Second point"};
    section.tableau = SectionTable{{"Pièce", "Date"}, {{"Assignation", "01/02/2026"}}};
    document.sections.push_back(section);
  }
  const RenderedPdf pdf(document);
  const std::string text = pdf.text();
  EXPECT_GE(pdf.pages(), 2);
  for (const char* part : {"Article 6", "Premier point", "Assignation", "Paragraphe court."}) {
    EXPECT_TRUE(contains(text, part)) << part;
  }
}

TEST(PdfWriter, TableTextSizeAndPaddingFollowOrientationColumnsAndDensity) {
  const struct {
    Orientation orientation;
    std::size_t columns;
    double size;
  } sizes[] = {{Orientation::Landscape, 9, 8},
               {Orientation::Landscape, 8, 8},
               {Orientation::Landscape, 7, 8.5},
               {Orientation::Portrait, 6, 8.2},
               {Orientation::Portrait, 5, 9}};
  // Font size drops as columns grow. In landscape, 8 or 9 columns give 8 and 7 give 8.5; in
  // portrait, 6 give 8.2 and 5 give 9.
  for (const auto& c : sizes) EXPECT_EQ(tableFontSize(c.orientation, c.columns), c.size) << c.columns;

  const struct {
    Orientation orientation;
    Density density;
    double horizontal;
    double vertical;
  } paddings[] = {
      {Orientation::Portrait, Density::Normal, 4.5, 4.8}, {Orientation::Portrait, Density::Compact, 3.5, 3},
      {Orientation::Portrait, Density::Confort, 7, 7.2},  {Orientation::Landscape, Density::Normal, 5, 4.8},
      {Orientation::Landscape, Density::Compact, 3.5, 3}, {Orientation::Landscape, Density::Confort, 7.5, 7.2}};
  // Vertical padding depends only on density. Horizontal padding also differs by orientation for
  // Normal (4.5 vs 5) and Confort (7 vs 7.5).
  for (const auto& c : paddings) {
    const TablePadding padding = tablePadding(c.orientation, c.density);
    EXPECT_EQ(padding.horizontal, c.horizontal) << densityName(c.density);
    EXPECT_EQ(padding.vertical, c.vertical) << densityName(c.density);
  }
}

TEST(PdfWriter, FullWidthPairsStandAloneInThePairGrid) {
  const auto pairs = [](std::vector<bool> fullWidth) {
    std::vector<DocumentPair> out;
    for (bool full : fullWidth) out.push_back({"Libellé", "Valeur", false, full});
    return out;
  };
  using Rows = std::vector<std::vector<std::size_t>>;
  // pairRows groups indices into rows of up to the given count, and a full-width pair closes the
  // current row and stands alone. So {F,F,T,F,F} in 2 columns gives {0,1},{2},{3,4}, and an empty
  // list gives no rows.
  EXPECT_EQ(pairRows(pairs({false, false, true, false, false}), 2), (Rows{{0, 1}, {2}, {3, 4}}));
  EXPECT_EQ(pairRows(pairs({false, false, false, false}), 3), (Rows{{0, 1, 2}, {3}}));
  EXPECT_EQ(pairRows(pairs({false, true, true}), 2), (Rows{{0}, {1}, {2}}));
  EXPECT_EQ(pairRows({}, 2), Rows{});
}

TEST(PdfWriter, SignatureBlockMovesWholeToTheNextPage) {
  // Around the row counts where the table's end reaches the page's foot.
  for (std::size_t rows = 26; rows <= 34; rows += 2) {
    // For 26 to 34 rows in steps of 2, "Fait à Abidjan", "Signature et cachet" and "Maître
    // Kouadio" must appear together or not at all, and only on the last page. This means the block
    // is never split across pages.
    const RenderedPdf pdf(listDocument(Orientation::Portrait, rows, 6));
    const std::vector<std::string> texts = pdf.pageTexts();
    const int pages = static_cast<int>(texts.size());
    for (int page = 1; page <= pages; ++page) {
      const std::string& text = texts[page - 1];
      const bool opens = contains(text, "Fait à Abidjan");
      EXPECT_EQ(contains(text, "Signature et cachet"), opens) << rows << " rows, page " << page;
      EXPECT_EQ(contains(text, "Maître Kouadio"), opens) << rows << " rows, page " << page;
      EXPECT_EQ(opens, page == pages) << rows << " rows, page " << page;
    }
  }
}

TEST(PdfWriter, RendersOnSeveralThreadsAtOnce) {
  const A4Document document = listDocument(Orientation::Landscape, 300, 9);
  std::vector<std::future<Result<std::string>>> renderings;
  // Four asynchronous renders run alongside one on this thread. The lambda takes document by
  // reference, and every future is read with get before document leaves scope.
  for (int i = 0; i < 4; ++i) renderings.push_back(std::async(std::launch::async, [&] { return renderPdf(document); }));
  const Result<std::string> alone = renderPdf(document);
  ASSERT_TRUE(alone.ok());
  for (auto& rendering : renderings) {
    const Result<std::string> pdf = rendering.get();
    // Each concurrent result must succeed and have the same byte size as the single render.
    ASSERT_TRUE(pdf.ok());
    // Only the creation date may differ.
    EXPECT_EQ(pdf.value().size(), alone.value().size());
  }
}

}  // namespace
}  // namespace lexora::documents
