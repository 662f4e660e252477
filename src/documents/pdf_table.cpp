#include "documents/pdf_table.h"

#include <algorithm>
#include <cmath>

namespace lexora::documents {

namespace {

constexpr Color kBlue = rgb(0x1D3F91);
constexpr Color kStripeFill = rgb(0xF8FAFC);
constexpr Color kTotalsFill = rgb(0xE4E7EC);
constexpr Color kWhite = rgb(0xFFFFFF);

enum class RowKind { Heading, Body, Totals };

class TableWriter {
 public:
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
    const std::size_t rows = content_.rows();
    headingHeight_ = layoutRow(RowKind::Heading, 0, flow_.contentHeight() / 2);
    // The heading row never stands alone at a page's foot.
    double first = 0;
    if (rows > 0) first = layoutRow(RowKind::Body, 0, bodyLimit());
    else if (content_.hasTotals()) first = layoutRow(RowKind::Totals, 0, bodyLimit());
    flow_.keep(headingHeight_ + first);
    startFragment();
    for (std::size_t row = 0; row < rows; ++row) place(RowKind::Body, row);
    if (content_.hasTotals()) place(RowKind::Totals, 0);
    closeFragment();
  }

 private:
  double bodyLimit() const { return flow_.contentHeight() - headingHeight_; }

  void place(RowKind kind, std::size_t row) {
    double height = layoutRow(kind, row, bodyLimit());
    if (flow_.y + height > flow_.bottom()) {
      closeFragment();
      flow_.newPage();
      startFragment();
      height = layoutRow(kind, row, bodyLimit());
    }
    drawRow(kind, row, height);
  }

  void startFragment() {
    fragmentTop_ = flow_.y;
    layoutRow(RowKind::Heading, 0, flow_.contentHeight() / 2);
    drawRow(RowKind::Heading, 0, headingHeight_);
  }

  void closeFragment() {
    canvas_.line(left_, flow_.y, (left_ + width_), flow_.y, style_.outerLineWidth, style_.outerLineColor);
    canvas_.line(left_, fragmentTop_, left_, flow_.y, style_.outerLineWidth, style_.outerLineColor);
    canvas_.line((left_ + width_), fragmentTop_, (left_ + width_), flow_.y, style_.outerLineWidth, style_.outerLineColor);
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

  // Breaks every cell of the row into lines (kept in lines_, cells_ says
  // which are whose) and returns the row's height, at most `limit`.
  double layoutRow(RowKind kind, std::size_t row, double limit) {
    const TextStyle style = textStyle(kind);
    const double lineHeight = layout_.lineHeight(style);
    const double inner = std::max(1.0, columnWidth_ - 2 * style_.paddingHorizontal);
    lines_.clear();
    cells_.clear();
    double height = 0;
    for (std::size_t column = 0; column < content_.columns(); ++column) {
      const std::vector<TextLine>& wrapped = layout_.wrap(text(kind, row, column), style, inner);
      const CellPlacement where = placement(kind, row, column);
      cells_.push_back({lines_.size(), wrapped.size(), where});
      lines_.insert(lines_.end(), wrapped.begin(), wrapped.end());
      height = std::max(height, 2 * style_.paddingVertical + where.above + where.below +
                                    lineHeight * static_cast<double>(wrapped.size()));
    }
    naturalHeight_ = height;
    return std::min(height, limit);
  }

  void drawRow(RowKind kind, std::size_t row, double height) {
    const double top = flow_.y;
    if (canvas_.drawing()) {
      if (kind == RowKind::Heading) canvas_.fillRect(left_, top, width_, height, kBlue);
      if (kind == RowKind::Totals) canvas_.fillRect(left_, top, width_, height, kTotalsFill);
      if (kind == RowKind::Body && row % 2 == 1) {
        canvas_.fillRect(left_, top, width_, height, kStripeFill);
      } else if (kind == RowKind::Body && style_.bodyFill) {
        canvas_.fillRect(left_, top, width_, height, *style_.bodyFill);
      }
      if (kind == RowKind::Heading) {
        canvas_.line(left_, top, (left_ + width_), top, style_.outerLineWidth, style_.outerLineColor);
      } else {
        const double width = afterHeading_ ? style_.headingLineWidth : style_.innerLineWidth;
        canvas_.line(left_, top, (left_ + width_), top, width, style_.innerLineColor);
      }
      for (std::size_t column = 1; column < content_.columns(); ++column) {
        const double x = left_ + columnWidth_ * static_cast<double>(column);
        canvas_.line(x, top, x, top + height, style_.innerLineWidth, style_.innerLineColor);
      }
      drawText(kind, row, top, height);
    }
    afterHeading_ = kind == RowKind::Heading;
    flow_.y = top + height;
  }

  void drawText(RowKind kind, std::size_t row, double top, double height) {
    const TextStyle style = textStyle(kind);
    const double lineHeight = layout_.lineHeight(style);
    const bool cut = naturalHeight_ > height;
    if (cut) canvas_.clip(left_, top, width_, height);
    for (std::size_t column = 0; column < cells_.size(); ++column) {
      const Cell& cell = cells_[column];
      const std::string_view content = text(kind, row, column);
      const StyleSpan span{content.size(), style};
      const double x = left_ + columnWidth_ * static_cast<double>(column) + style_.paddingHorizontal;
      double lineTop = top + style_.paddingVertical + cell.placement.above;
      for (std::size_t i = 0; i < cell.count && lineTop < top + height; ++i, lineTop += lineHeight) {
        canvas_.textLine(content, {&span, 1}, lines_[cell.first + i], x, columnWidth_ - 2 * style_.paddingHorizontal,
                         lineTop, cell.placement.align);
      }
    }
    if (cut) canvas_.restore();
  }

  struct Cell {
    std::size_t first;
    std::size_t count;
    CellPlacement placement;
  };

  PageFlow& flow_;
  TextLayout& layout_;
  PdfCanvas& canvas_;
  const TableStyle& style_;
  const TableContent& content_;
  double left_;
  double width_;
  double columnWidth_;
  double naturalHeight_ = 0;
  double headingHeight_ = 0;
  double fragmentTop_ = 0;
  bool afterHeading_ = false;
  std::vector<TextLine> lines_;
  std::vector<Cell> cells_;
};

}  // namespace

void writeTable(PageFlow& flow, const TableStyle& style, const TableContent& content) {
  if (content.columns() == 0) return;
  TableWriter(flow, style, content).write();
}

}  // namespace lexora::documents
