#pragma once

#include "documents/pdf_text.h"

#include <cairo.h>

#include <span>
#include <string_view>
#include <vector>

namespace lexora::documents {

enum class TextAlign { Left, Center, Right };

// Drawing on the pages of a cairo PDF surface, in points from the top left of
// the page. Without a cairo context every call does nothing, so the same
// layout code first counts the pages, then draws them.
class PdfCanvas {
 public:
  PdfCanvas(cairo_t* cairo, TextLayout& layout) : cairo_(cairo), layout_(layout) {}

  bool drawing() const { return cairo_ != nullptr; }

  void fillRect(double x, double y, double width, double height, Color fill);
  void strokeRect(double x, double y, double width, double height, double lineWidth, Color stroke);
  void line(double x1, double y1, double x2, double y2, double lineWidth, Color stroke);

  // One laid-out line of `text` whose top is at `top`, placed in the box
  // [x, x + boxWidth) as `align` says.
  void textLine(std::string_view text, std::span<const StyleSpan> spans, const TextLine& line, double x,
                double boxWidth, double top, TextAlign align);

  // `image` scaled to the given box (callers keep its proportions).
  void image(cairo_surface_t* image, double x, double y, double width, double height);

  // Keeps what follows inside the rectangle until restore().
  void clip(double x, double y, double width, double height);
  void restore();

 private:
  void useStyle(const TextStyle& style);

  cairo_t* cairo_;
  TextLayout& layout_;
  std::vector<cairo_glyph_t> glyphs_;
  const cairo_font_face_t* currentFace_ = nullptr;
  double currentSize_ = 0;
};

}  // namespace lexora::documents
