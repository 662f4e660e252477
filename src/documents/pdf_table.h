#pragma once

#include "documents/pdf_page.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace lexora::documents {

struct TableStyle {
  double fontSize = 9;
  double paddingHorizontal = 5;
  double paddingVertical = 4.8;
  double outerLineWidth = 0.9;    // top, bottom and outer vertical lines
  double headingLineWidth = 0.9;  // under the heading row
  double innerLineWidth = 0.65;
  Color outerLineColor = rgb(0x64748B);
  Color innerLineColor = rgb(0x94A3B8);
  std::optional<Color> bodyFill;  // of the body rows left unfilled
  double inset = 0;               // from the flow's left and right edges
};

// How one cell's text sits: its alignment, and the extra space above and
// below it inside the cell.
struct CellPlacement {
  TextAlign align = TextAlign::Left;
  double above = 0;
  double below = 0;
};

// What a table shows, read cell by cell, so a list of thousands of rows is
// never copied.
class TableContent {
 public:
  virtual ~TableContent() = default;
  virtual std::size_t columns() const = 0;
  virtual std::size_t rows() const = 0;
  virtual bool hasTotals() const { return false; }
  virtual std::string_view heading(std::size_t column) const = 0;
  virtual std::string_view cell(std::size_t row, std::size_t column) const = 0;
  virtual std::string_view total(std::size_t) const { return {}; }
  virtual CellPlacement headingPlacement(std::size_t) const { return {}; }
  virtual CellPlacement cellPlacement(std::size_t, std::size_t) const { return {}; }
  virtual CellPlacement totalPlacement(std::size_t) const { return {}; }
};

// Writes the table across the flow's width (less the inset) from the flow's position: equal columns, the
// heading row (bold, white on blue) repeated at the top of each page, rows
// never split (a row taller than a page is cut at the page's foot), every
// second body row filled, the totals row bold on grey.
void writeTable(PageFlow& flow, const TableStyle& style, const TableContent& content);

}  // namespace lexora::documents
