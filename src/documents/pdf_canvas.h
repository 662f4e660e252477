#pragma once

#include "documents/brand_images.h"
#include "documents/pdf_text.h"

#include <cairo.h>

#include <span>
#include <string_view>
#include <vector>

namespace lexora::documents {

enum class TextAlign { Left, Center, Right };

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct Segment {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
};

// Drawing on the pages of a cairo PDF surface, in points from the top left of
// the page. Without a cairo context every call does nothing, so the same
// layout code first counts the pages, then draws them.
class PdfCanvas {
 public:
  // Text of one style is gathered and drawn in one call, and many rectangles
  // or segments make one path: a page of a long table is then a handful of
  // PDF operations rather than thousands.
  PdfCanvas(cairo_t* cairo, TextLayout& layout);

  bool drawing() const { return cairo_ != nullptr; }

  void fillRect(double x, double y, double width, double height, Color fill);
  void strokeRect(double x, double y, double width, double height, double lineWidth, Color stroke);
  void line(double x1, double y1, double x2, double y2, double lineWidth, Color stroke);
  void fillRects(std::span<const Rect> rects, Color fill);
  void lines(std::span<const Segment> segments, double lineWidth, Color stroke);

  // One laid-out line of `text` whose top is at `top`, placed in the box
  // [x, x + boxWidth) as `align` says.
  void textLine(std::string_view text, std::span<const StyleSpan> spans, const TextLine& line, double x,
                double boxWidth, double top, TextAlign align);

  // `image` scaled to the given box (callers keep its proportions).
  void image(cairo_surface_t* image, double x, double y, double width, double height);

  // `svg` drawn as vectors into the given box (callers keep its proportions).
  void svg(const SvgImage* svg, double x, double y, double width, double height);

  // Keeps what follows inside the rectangle until restore().
  void clip(double x, double y, double width, double height);
  void restore();

  // Draws the text gathered so far; before a page ends.
  void flush();

 private:
  void useStyle(const TextStyle& style);

  cairo_t* cairo_;
  TextLayout& layout_;
  std::vector<cairo_glyph_t> glyphs_;
  TextStyle pending_;
  const cairo_font_face_t* currentFace_ = nullptr;
  double currentSize_ = 0;
};

}  // namespace lexora::documents
