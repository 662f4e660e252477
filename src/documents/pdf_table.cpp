/*
 * Lays a table out page by page onto the flow. Each row's cells are wrapped into flat line buffers
 * and the rows are placed one by one. When a row does not fit, the page's fragment is drawn, a
 * page break is taken and the heading is placed again. A page's fragment (its placed rows, cells
 * and lines) stays in TableWriter's vectors until drawFragment paints it in one batch of fills,
 * text and rules. Both passes lay the table out alike; drawing alone is skipped in the counting
 * pass.
 */
#include "documents/pdf_table.h"

#include "documents/pdf_palette.h"

#include <algorithm>
#include <cmath>

namespace lexora::documents {

namespace {

enum class RowKind { Heading, Body, Totals };

class TableWriter {
 public:
  // columns() is nonzero here, since writeTable returns early otherwise.
  TableWriter(PageFlow& flow, const TableStyle& style, const TableContent& content)
      : flow_(flow),
        layout_(flow.layout()),
        canvas_(flow.canvas()),
        style_(style),
        content_(content),
        left_(flow.left() + style.inset),
        width_(flow.width() - 2 * style.inset),
        columnWidth_(width_ / static_cast<double>(content.columns())) {}

  void write() {
    // The heading is capped at half a page, so a body row always has room below it.
    headingHeight_ = measure(RowKind::Heading, 0, flow_.contentHeight() / 2);
    // The heading row never stands alone at a page's foot.
    double first = 0;
    if (content_.rows() > 0)
      first = measure(RowKind::Body, 0, bodyLimit());
    else if (content_.hasTotals())
      first = measure(RowKind::Totals, 0, bodyLimit());
    // The heading and the first row (or the totals when there are no rows) must fit together, or
    // the table starts on the next page.
    flow_.keep(headingHeight_ + first);
    startFragment();
    for (std::size_t row = 0; row < content_.rows(); ++row) place(RowKind::Body, row);
    if (content_.hasTotals()) place(RowKind::Totals, 0);
    drawFragment();
  }

 private:
  struct Cell {
    std::size_t first;
    std::size_t count;
    CellPlacement placement;
  };

  // A row placed on the current page; its cells start at `firstCell`.
  struct PlacedRow {
    RowKind kind;
    std::size_t row;
    double top;
    double height;
    bool cut;
    std::size_t firstCell;
  };

  // The height left for a body row on a page that starts with the heading; a row capped at this
  // always fits on a fresh page.
  double bodyLimit() const { return flow_.contentHeight() - headingHeight_; }

  double measure(RowKind kind, std::size_t row, double limit) {
    // Lays the row out only to learn its height, then truncates both buffers back so nothing of it
    // remains.
    const std::size_t cells = cells_.size();
    const std::size_t lines = lines_.size();
    const double height = layoutRow(kind, row, limit);
    cells_.resize(cells);
    lines_.resize(lines);
    return height;
  }

  void place(RowKind kind, std::size_t row) {
    const std::size_t cells = cells_.size();
    const std::size_t lines = lines_.size();
    double height = layoutRow(kind, row, bodyLimit());
    // A row that does not fit rolls back its cells and lines, the current page is drawn, and the
    // row is laid out again after the repeated heading, where its capped height fits.
    if (flow_.y + height > flow_.bottom()) {
      cells_.resize(cells);
      lines_.resize(lines);
      drawFragment();
      flow_.newPage();
      startFragment();
      height = layoutRow(kind, row, bodyLimit());
    }
    push(kind, row, height);
  }

  void push(RowKind kind, std::size_t row, double height) {
    // firstCell points at the cells layoutRow just appended, one per column: with 3 columns and 9
    // cells already placed, the new row starts at 9. `cut` marks a row whose natural height
    // exceeded its cap.
    placed_.push_back({kind, row, flow_.y, height, naturalHeight_ > height, cells_.size() - content_.columns()});
    flow_.y += height;
  }

  void startFragment() {
    placed_.clear();
    cells_.clear();
    lines_.clear();
    fragmentTop_ = flow_.y;
    push(RowKind::Heading, 0, layoutRow(RowKind::Heading, 0, flow_.contentHeight() / 2));
  }

  TextStyle textStyle(RowKind kind) const {
    TextStyle style{.size = style_.fontSize};
    if (kind != RowKind::Body) style.font = FontStyle::Bold;
    if (kind == RowKind::Heading) style.color = kWhite;
    return style;
  }

  std::string_view text(RowKind kind, std::size_t row, std::size_t column) const {
    if (kind == RowKind::Heading) return content_.heading(column);
    if (kind == RowKind::Totals) return content_.total(column);
    return content_.cell(row, column);
  }

  CellPlacement placement(RowKind kind, std::size_t row, std::size_t column) const {
    if (kind == RowKind::Heading) return content_.headingPlacement(column);
    if (kind == RowKind::Totals) return content_.totalPlacement(column);
    return content_.cellPlacement(row, column);
  }

  // Breaks every cell of the row into lines, appended to lines_ and cells_,
  // and returns the row's height, at most `limit`.
  double layoutRow(RowKind kind, std::size_t row, double limit) {
    const TextStyle style = textStyle(kind);
    const double lineHeight = layout_.lineHeight(style);
    // The inner width is kept at least 1 point, even for very narrow columns.
    const double inner = std::max(1.0, columnWidth_ - 2 * style_.paddingHorizontal);
    double height = 0;
    for (std::size_t column = 0; column < content_.columns(); ++column) {
      const std::vector<TextLine>& wrapped = layout_.wrap(text(kind, row, column), style, inner);
      const CellPlacement where = placement(kind, row, column);
      cells_.push_back({lines_.size(), wrapped.size(), where});
      // wrap returns TextLayout's reused buffer, so its lines are copied out before the next cell
      // overwrites them.
      lines_.insert(lines_.end(), wrapped.begin(), wrapped.end());
      // With padding 4.8, no extra space and three lines of height 11, a cell needs 9.6 + 33 =
      // 42.6; the row takes the height of its tallest cell.
      height = std::max(height, 2 * style_.paddingVertical + where.above + where.below +
                                    lineHeight * static_cast<double>(wrapped.size()));
    }
    naturalHeight_ = height;
    return std::min(height, limit);
  }

  // The page's part of the table: fills, then text, then rules, each as few
  // drawing operations as possible.
  void drawFragment() {
    if (!canvas_.drawing() || placed_.empty()) return;
    rects_.clear();
    for (const PlacedRow& placed : placed_) {
      // Body rows with odd indexes get the light fill, counted from the table's first row rather
      // than from the page.
      if (placed.kind == RowKind::Body && placed.row % 2 == 1)
        rects_.push_back({left_, placed.top, width_, placed.height});
    }
    canvas_.fillRects(rects_, kLightFill);
    if (style_.bodyFill) {
      rects_.clear();
      for (const PlacedRow& placed : placed_) {
        if (placed.kind == RowKind::Body && placed.row % 2 == 0) {
          rects_.push_back({left_, placed.top, width_, placed.height});
        }
      }
      canvas_.fillRects(rects_, *style_.bodyFill);
    }
    for (const PlacedRow& placed : placed_) {
      if (placed.kind == RowKind::Heading) canvas_.fillRect(left_, placed.top, width_, placed.height, kBlue);
      if (placed.kind == RowKind::Totals) canvas_.fillRect(left_, placed.top, width_, placed.height, kTotalsFill);
    }
    for (const PlacedRow& placed : placed_) drawText(placed);

    const double right = left_ + width_;
    const double bottom = flow_.y;
    segments_.clear();
    // Starts at 2 because placed_[0] is the heading, and the rule at placed_[1]'s top is drawn
    // below with the heading width.
    for (std::size_t i = 2; i < placed_.size(); ++i)
      segments_.push_back({left_, placed_[i].top, right, placed_[i].top});
    for (std::size_t column = 1; column < content_.columns(); ++column) {
      const double x = left_ + columnWidth_ * static_cast<double>(column);
      // Column lines run from the fragment's top down to the flow's position after the last row.
      segments_.push_back({x, fragmentTop_, x, bottom});
    }
    canvas_.lines(segments_, style_.innerLineWidth, style_.innerLineColor);
    if (placed_.size() > 1) {
      canvas_.line(left_, placed_[1].top, right, placed_[1].top, style_.headingLineWidth, style_.innerLineColor);
    }
    const Segment outer[] = {{left_, fragmentTop_, right, fragmentTop_},
                             {left_, bottom, right, bottom},
                             {left_, fragmentTop_, left_, bottom},
                             {right, fragmentTop_, right, bottom}};
    canvas_.lines(outer, style_.outerLineWidth, style_.outerLineColor);
  }

  void drawText(const PlacedRow& placed) {
    const TextStyle style = textStyle(placed.kind);
    const double lineHeight = layout_.lineHeight(style);
    // A cut row is clipped to its box, so a line straddling the row's foot is cut off.
    if (placed.cut) canvas_.clip(left_, placed.top, width_, placed.height);
    for (std::size_t column = 0; column < content_.columns(); ++column) {
      const Cell& cell = cells_[placed.firstCell + column];
      const std::string_view content = text(placed.kind, placed.row, column);
      const StyleSpan span{content.size(), style};
      const double x = left_ + columnWidth_ * static_cast<double>(column) + style_.paddingHorizontal;
      double lineTop = placed.top + style_.paddingVertical + cell.placement.above;
      // Lines whose top falls below the row's bottom are skipped. Each line is drawn from the
      // whole cell text by its byte range.
      for (std::size_t i = 0; i < cell.count && lineTop < placed.top + placed.height; ++i, lineTop += lineHeight) {
        canvas_.textLine(content, {&span, 1}, lines_[cell.first + i], x, columnWidth_ - 2 * style_.paddingHorizontal,
                         lineTop, cell.placement.align);
      }
    }
    if (placed.cut) canvas_.restore();
  }

  PageFlow& flow_;
  TextLayout& layout_;
  PdfCanvas& canvas_;
  const TableStyle& style_;
  const TableContent& content_;
  double left_;
  double width_;
  double columnWidth_;
  // The height of the last row laid out before its cap, read by push.
  double naturalHeight_ = 0;
  double headingHeight_ = 0;
  double fragmentTop_ = 0;
  std::vector<PlacedRow> placed_;
  std::vector<TextLine> lines_;
  std::vector<Cell> cells_;
  std::vector<Rect> rects_;
  std::vector<Segment> segments_;
};

}  // namespace

void writeTable(PageFlow& flow, const TableStyle& style, const TableContent& content) {
  // A table with no columns draws nothing, which also avoids dividing by zero for the column
  // width.
  if (content.columns() == 0) return;
  TableWriter(flow, style, content).write();
}

}  // namespace lexora::documents
