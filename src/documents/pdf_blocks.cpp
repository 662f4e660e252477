/*
 * Draws an A4 document's blocks onto a page flow: the colour stripe, the header, the double rule,
 * the title, field pairs in grid rows, the data table, framed sections, the amount in words and
 * the signature. Most blocks first measure their height, ask the flow to keep that much room, then
 * draw at flow.y and move it down. Several blocks draw only while the canvas reports drawing(), so
 * the same calls return the same heights when nothing is drawn. Sections instead reserve room line
 * by line and, as break listeners, border and reopen their frame around each page break.
 */
#include "documents/pdf_blocks.h"

#include "core/text.h"
#include "documents/pdf_palette.h"
#include "documents/pdf_table.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace lexora::documents {

namespace {

// Default height limit: floor(infinity / lineHeight) stays infinite, so no line is cut.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();

std::string upperCase(std::string_view text) {
  // Invalid UTF-8, or a null result from GLib, gives back the text unchanged.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::string(text);
  const std::unique_ptr<char, decltype(&g_free)> upper(g_utf8_strup(text.data(), static_cast<gssize>(text.size())),
                                                       &g_free);
  return upper ? std::string(upper.get()) : std::string(text);
}

// Laid-out lines of text, drawn with their top at `top` when the flow draws;
// lines past `maxHeight` are left out. Returns the height used.
double writeText(PageFlow& flow, std::string_view text, std::span<const StyleSpan> spans, double x, double width,
                 double top, TextAlign align, double maxHeight = kUnbounded) {
  TextLayout& layout = flow.layout();
  const std::vector<TextLine>& lines = layout.wrap(text, spans, width);
  const double lineHeight = layout.lineHeight(spans.front().style);
  // Lines that fit in maxHeight, never fewer than one: with lineHeight 12, maxHeight 30 allows 2
  // lines and maxHeight 5 still allows 1.
  const auto fitting = static_cast<std::size_t>(std::max(1.0, std::floor(maxHeight / lineHeight)));
  const std::size_t count = std::min(lines.size(), fitting);
  // Lines are drawn only while the canvas draws; the returned height is the same either way, so it
  // also serves as a measure.
  for (std::size_t i = 0; flow.canvas().drawing() && i < count; ++i) {
    flow.canvas().textLine(text, spans, lines[i], x, width, top + lineHeight * static_cast<double>(i), align);
  }
  return lineHeight * static_cast<double>(count);
}

double writeText(PageFlow& flow, std::string_view text, const TextStyle& style, double x, double width, double top,
                 TextAlign align, double maxHeight = kUnbounded) {
  // One span covering the whole text in a single style.
  const StyleSpan span{text.size(), style};
  return writeText(flow, text, {&span, 1}, x, width, top, align, maxHeight);
}

double textHeight(PageFlow& flow, std::string_view text, const TextStyle& style, double width,
                  double maxHeight = kUnbounded) {
  TextLayout& layout = flow.layout();
  const double lineHeight = layout.lineHeight(style);
  const double lines = static_cast<double>(layout.wrap(text, style, width).size());
  // Matches writeText's cut: the wrapped height, capped at the whole lines that fit maxHeight but
  // at least one line; 5 lines of 12 with maxHeight 40 give min(60, 36) = 36.
  return std::min(lines * lineHeight, std::max(lineHeight, std::floor(maxHeight / lineHeight) * lineHeight));
}

// Lines, each its own paragraph, stacked from `top`; returns their height.
double writeLines(PageFlow& flow, const std::vector<std::string_view>& lines, const TextStyle& style, double x,
                  double width, double top, TextAlign align, double maxHeight, bool draw) {
  double height = 0;
  for (std::string_view line : lines) {
    // Each later line only gets the budget left; the result is capped because the one-line minimum
    // can overrun it.
    if (height >= maxHeight) break;
    height += draw ? writeText(flow, line, style, x, width, top + height, align, maxHeight - height)
                   : textHeight(flow, line, style, width, maxHeight - height);
  }
  return std::min(height, maxHeight);
}

}  // namespace

void writeStripe(PageFlow& flow) {
  // A 5 pt band, 74% blue then gold: a 500 pt wide flow gets 370 pt blue and 130 pt gold, then 10
  // pt of space.
  const double blue = std::round(0.74 * flow.width());
  flow.canvas().fillRect(flow.left(), flow.y, blue, 5, kBlue);
  flow.canvas().fillRect(flow.left() + blue, flow.y, flow.width() - blue, 5, kGold);
  flow.y += 5 + 10;
}

void writeHeader(PageFlow& flow, const A4Document& document, const DocumentImages& images) {
  constexpr double kLogoColumn = 108;
  constexpr double kGap = 10;
  // Three columns of left text, a 108 pt logo column and right text, with 10 pt gaps: a 515 pt
  // width gives sides of (515 - 108 - 20) / 2 = 193.5.
  const double side = (flow.width() - kLogoColumn - 2 * kGap) / 2;
  // Each text column is cut at a third of the content height.
  const double maxHeight = flow.contentHeight() / 3;
  const DocumentIdentity& identity = document.structure;

  std::vector<std::string_view> left;
  if (!core::trimText(identity.nomOrganisme).empty()) left.push_back(identity.nomOrganisme);
  for (const std::string& level : identity.niveaux) {
    if (!core::trimText(level).empty()) left.push_back(level);
  }
  std::vector<std::string> right;
  std::string_view mentions = identity.mentionsDroite;
  // Splits the right-hand mentions on newlines and drops blank lines; the last piece needs no
  // newline, and a trailing newline just empties the view.
  while (!mentions.empty()) {
    const std::size_t end = std::min(mentions.find('\n'), mentions.size());
    if (!core::trimText(mentions.substr(0, end)).empty()) right.emplace_back(mentions.substr(0, end));
    mentions.remove_prefix(std::min(end + 1, mentions.size()));
  }
  if (document.reference && !core::trimText(*document.reference).empty()) {
    right.push_back("Réf. : " + *document.reference);
  }
  if (!core::trimText(document.dateDocument).empty()) right.push_back("Date : " + document.dateDocument);
  // Views into `right`, which must stay unchanged while they are read.
  const std::vector<std::string_view> rightViews(right.begin(), right.end());

  const TextStyle leftStyle{.font = FontStyle::Bold, .size = 9.5, .color = kBlue};
  const TextStyle rightStyle{.size = 8.5, .color = kSlate};
  const ImageBox logo = fitImage(images.logo.get(), 96, 54);
  // Measuring pass: the header takes the height of the tallest of the two text columns and the
  // logo.
  const double height = std::max(
      {writeLines(flow, left, leftStyle, flow.left(), side, flow.y, TextAlign::Left, maxHeight, false),
       writeLines(flow, rightViews, rightStyle, flow.right() - side, side, flow.y, TextAlign::Right, maxHeight, false),
       logo.height});
  if (flow.canvas().drawing()) {
    writeLines(flow, left, leftStyle, flow.left(), side, flow.y, TextAlign::Left, maxHeight, true);
    writeLines(flow, rightViews, rightStyle, flow.right() - side, side, flow.y, TextAlign::Right, maxHeight, true);
    // Centres the logo horizontally in its column.
    const double logoLeft = flow.left() + side + kGap + (kLogoColumn - logo.width) / 2;
    flow.canvas().image(images.logo.get(), logoLeft, flow.y, logo.width, logo.height);
  }
  flow.y += height + 10;
}

void writeDoubleRule(PageFlow& flow) {
  // Each line sits half its stroke below its offset, so the band runs blue from 0 to 1.5 and gold
  // from 4.5 to 5.3.
  flow.canvas().line(flow.left(), flow.y + 0.75, flow.right(), flow.y + 0.75, 1.5, kBlue);
  flow.canvas().line(flow.left(), flow.y + 4.9, flow.right(), flow.y + 4.9, 0.8, kGold);
  flow.y += 5.3 + 14;
}

void writeTitle(PageFlow& flow, const A4Document& document) {
  const std::string title = upperCase(document.titre);
  const TextStyle titleStyle{.font = FontStyle::Bold, .size = 13.5};
  const bool subtitle = document.sousTitre && !document.sousTitre->empty();
  const double maxHeight = flow.contentHeight() / 3;
  // Keeps room for the title's capped height before writing it, so the title is placed where it
  // fits whole; the subtitle does the same.
  flow.keep(textHeight(flow, title, titleStyle, flow.width(), maxHeight));
  flow.y += writeText(flow, title, titleStyle, flow.left(), flow.width(), flow.y, TextAlign::Center, maxHeight);
  // Only 4 pt before a subtitle; the 12 pt gap always follows the last line written.
  flow.y += subtitle ? 4 : 12;
  if (!subtitle) return;
  const TextStyle subtitleStyle{.size = 8.5, .color = kMuted};
  flow.keep(textHeight(flow, *document.sousTitre, subtitleStyle, flow.width(), maxHeight));
  flow.y += writeText(flow, *document.sousTitre, subtitleStyle, flow.left(), flow.width(), flow.y, TextAlign::Center,
                      maxHeight);
  flow.y += 12;
}

namespace {

struct PairBox {
  const DocumentPair* pair = nullptr;  // none: an empty column
  std::string label;
};

struct PairLook {
  TextStyle value;
  double padding;
  TextAlign align;
  Color fill;
};

// Full-width pairs get a slightly smaller left-aligned value; grid amounts are bold blue,
// right-aligned on blue fill; other values are plain on light fill.
PairLook pairLook(const DocumentPair& pair, bool fullWidth) {
  if (fullWidth) return {{.size = 9.2}, 7, TextAlign::Left, kLightFill};
  if (pair.estMontant) {
    return {{.font = FontStyle::Bold, .size = 9.5, .color = kBlue}, 6, TextAlign::Right, kBlueFill};
  }
  return {{.size = 9.5}, 6, TextAlign::Left, kLightFill};
}

const TextStyle kPairLabel{.font = FontStyle::Bold, .size = 7.5, .color = kMuted};

// Height of a pair's box, or draws it `height` tall.
double writePairBox(PageFlow& flow, const PairBox& box, bool fullWidth, double x, double width, double height,
                    bool draw) {
  if (!box.pair) return 0;
  const PairLook look = pairLook(*box.pair, fullWidth);
  // Inner width never drops below 1 pt, even in a box narrower than its padding.
  const double inner = std::max(1.0, width - 2 * look.padding);
  const double maxHeight = flow.contentHeight() / 2;
  if (!draw) {
    // Measured height: 5 pt top, label, 2 pt gap, value, 5 pt bottom, each text capped at half the
    // content height.
    return 5 + textHeight(flow, box.label, kPairLabel, inner, maxHeight) + 2 +
           textHeight(flow, box.pair->valeur, look.value, inner, maxHeight) + 5;
  }
  // The box is filled to the row's height, so boxes of one row line up even when their text is
  // shorter.
  flow.canvas().fillRect(x, flow.y, width, height, look.fill);
  flow.canvas().strokeRect(x, flow.y, width, height, 0.65, kRule);
  double top = flow.y + 5;
  top += writeText(flow, box.label, kPairLabel, x + look.padding, inner, top, TextAlign::Left, maxHeight) + 2;
  writeText(flow, box.pair->valeur, look.value, x + look.padding, inner, top, look.align, maxHeight);
  return height;
}

void writePairRow(PageFlow& flow, const std::vector<PairBox>& row, bool fullWidth, std::size_t columns) {
  constexpr double kGap = 8;
  // Grid boxes share the width minus the gaps: 3 columns on 515 pt give (515 - 16) / 3 = 166.33
  // each.
  const double width = fullWidth
                           ? flow.width()
                           : (flow.width() - kGap * static_cast<double>(columns - 1)) / static_cast<double>(columns);
  double height = 0;
  // Every box is measured first, and the flow keeps room for the tallest before any box of the row
  // is drawn.
  for (const PairBox& box : row) height = std::max(height, writePairBox(flow, box, fullWidth, 0, width, 0, false));
  flow.keep(height);
  if (flow.canvas().drawing()) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      writePairBox(flow, row[i], fullWidth, flow.left() + (width + kGap) * static_cast<double>(i), width, height, true);
    }
  }
  flow.y += height + 6;
}

}  // namespace

// Groups pair indexes into rows: a full-width pair sits alone and closes any pending row, the
// others fill rows of `columns`; with columns 2 and flags [no, no, no, full, no] the rows are
// {0,1}, {2}, {3}, {4}.
std::vector<std::vector<std::size_t>> pairRows(const std::vector<DocumentPair>& pairs, std::size_t columns) {
  std::vector<std::vector<std::size_t>> rows;
  std::vector<std::size_t> row;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].pleineLargeur) {
      if (!row.empty()) rows.push_back(std::move(row));
      // clear() after the move puts the moved-from vector back in a known empty state before
      // reuse.
      row.clear();
      rows.push_back({i});
      continue;
    }
    row.push_back(i);
    if (row.size() >= columns) {
      rows.push_back(std::move(row));
      row.clear();
    }
  }
  if (!row.empty()) rows.push_back(std::move(row));
  return rows;
}

void writePairs(PageFlow& flow, const A4Document& document) {
  const std::size_t columns = pageGeometry(document.orientation).pairColumns;
  for (const std::vector<std::size_t>& indexes : pairRows(document.pairesFiche, columns)) {
    std::vector<PairBox> row;
    for (std::size_t i : indexes) row.push_back({&document.pairesFiche[i], upperCase(document.pairesFiche[i].libelle)});
    // A row's kind comes from its first index; a full-width pair is always alone in its row.
    const bool fullWidth = document.pairesFiche[indexes.front()].pleineLargeur;
    writePairRow(flow, row, fullWidth, fullWidth ? 1 : columns);
  }
}

namespace {

// Left breaks out to the final return, which also covers any value outside the enumerators.
TextAlign textAlign(Alignment alignment) {
  switch (alignment) {
    case Alignment::Center:
      return TextAlign::Center;
    case Alignment::Right:
      return TextAlign::Right;
    case Alignment::Left:
      break;
  }
  return TextAlign::Left;
}

CellPlacement placementOf(const CellAlignment& alignment) {
  // The horizontal alignment maps directly; the vertical alignment and padding become the space
  // above and below the text.
  const PdfCellSpace space = pdfCellSpace(alignment.v, alignment.pad);
  return {textAlign(alignment.h), space.above, space.below};
}

// Serves the document's headings, rows and totals to the table writer by reference, so the
// document must outlive it.
class DocumentTable final : public TableContent {
 public:
  explicit DocumentTable(const A4Document& document) : document_(document) {}

  std::size_t columns() const override { return document_.entetes.size(); }
  std::size_t rows() const override { return document_.lignes.size(); }
  bool hasTotals() const override { return document_.ligneTotaux.has_value(); }
  std::string_view heading(std::size_t column) const override { return document_.entetes[column]; }
  std::string_view cell(std::size_t row, std::size_t column) const override {
    // A row shorter than the headings reads empty cells past its end.
    return at(document_.lignes[row], column);
  }
  std::string_view total(std::size_t column) const override { return at(*document_.ligneTotaux, column); }

  CellPlacement headingPlacement(std::size_t column) const override {
    // A resolved heading alignment wins; otherwise the column's alignment with default spacing.
    if (column < document_.alignementsEntetes.size()) return placementOf(document_.alignementsEntetes[column]);
    return {columnAlign(column)};
  }
  CellPlacement cellPlacement(std::size_t row, std::size_t column) const override {
    // Row and column are both checked, so a partial alignment grid falls back cell by cell.
    if (row < document_.alignementsCellules.size() && column < document_.alignementsCellules[row].size()) {
      return placementOf(document_.alignementsCellules[row][column]);
    }
    return {columnAlign(column)};
  }
  CellPlacement totalPlacement(std::size_t column) const override { return {columnAlign(column)}; }

 private:
  static std::string_view at(const std::vector<std::string>& cells, std::size_t column) {
    return column < cells.size() ? std::string_view(cells[column]) : std::string_view();
  }

  TextAlign columnAlign(std::size_t column) const {
    // Columns beyond the alignment list read as left-aligned.
    return column < document_.alignements.size() ? textAlign(document_.alignements[column]) : TextAlign::Left;
  }

  const A4Document& document_;
};

}  // namespace

double tableFontSize(Orientation orientation, std::size_t columns) {
  if (orientation == Orientation::Landscape) return columns >= 8 ? 8 : 8.5;
  return columns >= 6 ? 8.2 : 9;
}

TablePadding tablePadding(Orientation orientation, Density density) {
  const DensityMeasures& measures = densityMeasures(density);
  TablePadding padding{measures.pdfPaddingHorizontal, measures.pdfPaddingVertical};
  // Portrait narrows the horizontal padding by 0.5 pt but never below 3.5: 5 becomes 4.5 and 3.8
  // becomes 3.5.
  if (orientation == Orientation::Portrait) padding.horizontal = std::max(3.5, padding.horizontal - 0.5);
  return padding;
}

void writeDocumentTable(PageFlow& flow, const A4Document& document) {
  // Without headings there is no table and no trailing space.
  if (document.entetes.empty()) return;
  const TablePadding padding = tablePadding(document.orientation, document.densiteTableau);
  const TableStyle style{.fontSize = tableFontSize(document.orientation, document.entetes.size()),
                         .paddingHorizontal = padding.horizontal,
                         .paddingVertical = padding.vertical};
  writeTable(flow, style, DocumentTable(document));
  flow.y += 8;
}

namespace {

// This adapter shares its name with documents::SectionTable, so the data type is named with its
// namespace.
class SectionTable final : public TableContent {
 public:
  explicit SectionTable(const documents::SectionTable& table) : table_(table) {}
  std::size_t columns() const override { return table_.entetes.size(); }
  std::size_t rows() const override { return table_.lignes.size(); }
  std::string_view heading(std::size_t column) const override { return table_.entetes[column]; }
  std::string_view cell(std::size_t row, std::size_t column) const override {
    const std::vector<std::string>& cells = table_.lignes[row];
    return column < cells.size() ? std::string_view(cells[column]) : std::string_view();
  }

 private:
  const documents::SectionTable& table_;
};

// A framed section drawn page by page: its fill is laid under each piece of
// content just before that piece is drawn, and its border closes each page's
// part of the frame.
class SectionFrameWriter final : public PageFlow::BreakListener {
 public:
  SectionFrameWriter(PageFlow& flow, SectionFrame frame) : flow_(flow), frame_(frame) {
    if (framed()) open();
  }
  // Detaching on destruction stops the flow from calling this listener after it is gone when
  // close() was not reached.
  ~SectionFrameWriter() override { flow_.listen(nullptr); }
  SectionFrameWriter(const SectionFrameWriter&) = delete;
  SectionFrameWriter& operator=(const SectionFrameWriter&) = delete;

  bool framed() const { return frame_ != SectionFrame::None; }
  // Framed content sits 8 pt inside the frame on each side.
  double inset() const { return framed() ? 8 : 0; }
  Color fill() const { return frame_ == SectionFrame::Juridique ? kGoldFill : kLightFill; }

  // Room for `height` more, then the fill under it.
  void reserve(double height) {
    // The extra 6 pt is the frame's bottom padding; only the content's own height is filled now,
    // under text drawn afterwards.
    const double room = framed() ? height + 6 : height;
    flow_.keep(room);
    if (framed()) flow_.canvas().fillRect(flow_.left(), flow_.y, flow_.width(), height, fill());
  }

  // Empty space inside the frame; after a table its fill leaves the
  // table's last rule uncovered.
  void space(double height, double afterRule = 0) {
    flow_.keep(framed() ? height + 6 : height);
    if (framed()) {
      flow_.canvas().fillRect(flow_.left(), flow_.y + afterRule, flow_.width(), height - afterRule, fill());
    }
    flow_.y += height;
  }

  // Every piece kept room for the bottom padding, so it never breaks.
  void close() {
    if (!framed()) return;
    // The closing fill starts 0.5 pt down, leaving the line above it uncovered, then the border is
    // stroked from top_ down to the padded bottom.
    flow_.canvas().fillRect(flow_.left(), flow_.y + 0.5, flow_.width(), 5.5, fill());
    flow_.y += 6;
    border();
    flow_.listen(nullptr);
  }

  // Before a page break this page's part of the frame gets its border; after it, a new top padding
  // opens the frame on the next page.
  void beforeBreak() override { border(); }
  void afterBreak() override { open(); }

 private:
  void open() {
    flow_.listen(this);
    // top_ marks where this page's part of the frame starts, for border().
    top_ = flow_.y;
    flow_.canvas().fillRect(flow_.left(), flow_.y, flow_.width(), 6, fill());
    flow_.y += 6;
  }

  void border() {
    const Color color = frame_ == SectionFrame::Juridique ? kGold : kRule;
    // Legal frames are bordered in gold, the others in the rule colour.
    flow_.canvas().strokeRect(flow_.left(), top_, flow_.width(), flow_.y - top_, 0.75, color);
  }

  PageFlow& flow_;
  SectionFrame frame_;
  double top_ = 0;
};

// One paragraph of a section, line by line, so a long one flows across
// pages; `space` follows it.
void writeSectionText(PageFlow& flow, SectionFrameWriter& frame, std::string_view text, const TextStyle& style,
                      double indent, double space) {
  const double x = flow.left() + frame.inset() + indent;
  // Inset on both sides plus the indent on the left, never below 1 pt.
  const double width = std::max(1.0, flow.width() - 2 * frame.inset() - indent);
  TextLayout& layout = flow.layout();
  const std::vector<TextLine> lines = layout.wrap(text, style, width);
  const double lineHeight = layout.lineHeight(style);
  const StyleSpan span{text.size(), style};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The trailing space goes with the last line, so it is kept on the same page as that line.
    const double height = lineHeight + (i + 1 == lines.size() ? space : 0);
    // Each line reserves its own room, so a page break can fall between any two lines and the
    // frame splits there.
    frame.reserve(height);
    flow.canvas().textLine(text, {&span, 1}, lines[i], x, width, flow.y, TextAlign::Left);
    flow.y += height;
  }
}

void writeSection(PageFlow& flow, const DocumentSection& section) {
  flow.y += 3;
  SectionFrameWriter frame(flow, section.encadre);
  if (!section.titre.empty()) {
    writeSectionText(flow, frame, section.titre, {.font = FontStyle::Bold, .size = 10.5, .color = kBlue}, 0, 4);
  }
  for (const std::string& paragraph : section.paragraphes) {
    writeSectionText(flow, frame, paragraph, {.size = 9, .lineSpacing = 1.35}, 0, 4);
  }
  if (!section.points.empty()) {
    frame.space(2);
    const TextStyle bulletStyle{.size = 8.8, .lineSpacing = 1.3};
    for (std::size_t i = 0; i < section.points.size(); ++i) {
      const std::string point = "•  " + section.points[i];
      // Bullets are indented 8 pt, and only the last one is followed by 4 pt.
      writeSectionText(flow, frame, point, bulletStyle, 8, i + 1 == section.points.size() ? 4 : 0);
    }
  }
  // A table without headings is skipped.
  if (section.tableau && !section.tableau->entetes.empty()) {
    frame.space(4);
    TableStyle style{.fontSize = 8.2,
                     .paddingHorizontal = 5,
                     .paddingVertical = 4,
                     .outerLineWidth = 0.7,
                     .headingLineWidth = 0.7,
                     .innerLineWidth = 0.7,
                     .outerLineColor = kTableRule,
                     .innerLineColor = kTableRule,
                     .inset = frame.inset()};
    // Inside a frame the table body takes the frame's fill, matching the section background.
    if (frame.framed()) style.bodyFill = frame.fill();
    writeTable(flow, style, SectionTable(*section.tableau));
    // 0.5 keeps the fill off the table's last rule.
    frame.space(4, 0.5);
  }
  frame.close();
  flow.y += 7;
}

}  // namespace

void writeSections(PageFlow& flow, const A4Document& document) {
  for (const DocumentSection& section : document.sections) writeSection(flow, section);
}

void writeAmountInWords(PageFlow& flow, const A4Document& document) {
  // An absent or empty amount writes nothing.
  if (!document.mentionSommeEnLettres || document.mentionSommeEnLettres->empty()) return;
  const std::string prefix = "Arrêté le présent document à la somme de : ";
  const std::string text = prefix + *document.mentionSommeEnLettres + ".";
  // The prefix is bold blue and the rest of the text bold in the default colour.
  const StyleSpan spans[] = {{prefix.size(), {.font = FontStyle::Bold, .size = 9.2, .color = kBlue}},
                             {text.size(), {.font = FontStyle::Bold, .size = 9.2}}};
  const double inner = flow.width() - 16;
  const double maxHeight = flow.contentHeight() / 2;
  TextLayout& layout = flow.layout();
  const double lineHeight = layout.lineHeight(spans[0].style);
  const double lines = static_cast<double>(layout.wrap(text, spans, inner).size());
  // The lines are capped in whole lines at half the content height, plus 6 pt padding above and
  // below: 3 lines of 12 pt give 48.
  const double height = std::min(lines * lineHeight, std::floor(maxHeight / lineHeight) * lineHeight) + 12;
  flow.y += 6;
  flow.keep(height);
  flow.canvas().fillRect(flow.left(), flow.y, flow.width(), height, kBlueFill);
  flow.canvas().strokeRect(flow.left(), flow.y, flow.width(), height, 0.8, kBlue);
  writeText(flow, text, spans, flow.left() + 8, inner, flow.y + 6, TextAlign::Left, maxHeight);
  flow.y += height + 6;
}

void writeSignature(PageFlow& flow, const A4Document& document, const DocumentImages& images) {
  // A document that is not signable gets no signature block.
  if (!document.signable) return;
  constexpr double kWidth = 240;
  const DocumentIdentity& identity = document.structure;
  const double x = flow.right() - kWidth;
  const double maxHeight = flow.contentHeight() / 6;

  // A missing city prints a blank line to fill in by hand.
  const std::string place = "Fait à " +
                            (identity.villeSignature.empty() ? std::string("________") : identity.villeSignature) +
                            ", le " + document.dateDocument;
  const std::string function = identity.signataireFonction.empty() ? "Le Responsable" : identity.signataireFonction;
  std::string name = identity.signataireTitre;
  // Title and name are joined by one space; either may be empty.
  if (!identity.signataireNom.empty()) name += (name.empty() ? "" : " ") + identity.signataireNom;
  // An image is used only when its flag is set and a surface is present.
  cairo_surface_t* signature = identity.apposerSignature ? images.signature.get() : nullptr;
  cairo_surface_t* stamp = identity.apposerCachet ? images.stamp.get() : nullptr;
  const ImageBox signatureBox = fitImage(signature, 105, 64);
  const ImageBox stampBox = fitImage(stamp, 72, 72);
  // Whether any image is shown decides between the image row and blank room to sign by hand.
  const bool imported = signature || stamp;

  const TextStyle placeStyle{.size = 8.5, .color = kMuted};
  const TextStyle functionStyle{.font = FontStyle::Bold, .size = 10};
  const TextStyle importedStyle{.font = FontStyle::Italic, .size = 7, .color = kQuiet};
  const TextStyle blankStyle{.size = 8, .color = kGrey};
  const TextStyle nameStyle{.font = FontStyle::Bold, .size = 10, .color = kBlue};
  const double imagesHeight = std::max(signatureBox.height, stampBox.height);

  // Stacked from `top`; drawn on the second call.
  const auto stack = [&](double top, bool draw) {
    double y = top;
    const auto text = [&](std::string_view content, const TextStyle& style) {
      y += draw ? writeText(flow, content, style, x, kWidth, y, TextAlign::Center, maxHeight)
                : textHeight(flow, content, style, kWidth, maxHeight);
    };
    text(place, placeStyle);
    y += 5;
    text(function, functionStyle);
    y += 8;
    if (imported) {
      y += 2;
      // The 8 pt gap between images counts only when both are present.
      const double rowWidth = signatureBox.width + stampBox.width + (signature && stamp ? 8 : 0);
      double imageX = x + (kWidth - rowWidth) / 2;
      if (draw && signature) {
        flow.canvas().image(signature, imageX, y + (imagesHeight - signatureBox.height) / 2, signatureBox.width,
                            signatureBox.height);
      }
      if (signature) imageX += signatureBox.width + 8;
      if (draw && stamp) {
        flow.canvas().image(stamp, imageX, y + (imagesHeight - stampBox.height) / 2, stampBox.width, stampBox.height);
      }
      y += imagesHeight + 6;
      text("Signature importée", importedStyle);
      y += 4;
    } else {
      // Without images, space above and below the caption leaves room for a handwritten signature
      // and stamp.
      y += 18;
      text("Signature et cachet", blankStyle);
      y += 32;
    }
    if (!name.empty()) text(name, nameStyle);
    return y - top;
  };

  flow.y += 18;
  // Measured with the same steps as the drawing pass, so the block kept whole on one page matches
  // what is drawn at the same top.
  const double height = stack(flow.y, false);
  flow.keep(height);
  if (flow.canvas().drawing()) stack(flow.y, true);
  flow.y += height;
}

}  // namespace lexora::documents
