#pragma once

#include "documents/pdf_canvas.h"

#include <cairo.h>

#include <string>

namespace lexora::documents {

// The page being filled, from top to bottom, and the page breaks. Laid out
// twice: first without drawing to count the pages, then drawing, so every
// footer carries the true page count.
class PageFlow {
 public:
  struct Frame {
    double pageWidth = 0;
    double pageHeight = 0;
    double margin = 28;        // left, top and right
    double bottomMargin = 42;  // holds the footer
  };

  PageFlow(cairo_t* cairo, PdfCanvas& canvas, TextLayout& layout, const Frame& frame, std::string footerLabel,
           int pageCount);

  PdfCanvas& canvas() { return canvas_; }
  TextLayout& layout() { return layout_; }

  double left() const { return frame_.margin; }
  double width() const { return frame_.pageWidth - 2 * frame_.margin; }
  double right() const { return left() + width(); }
  double top() const { return frame_.margin; }
  double bottom() const { return frame_.pageHeight - frame_.bottomMargin; }
  double contentHeight() const { return bottom() - top(); }

  // Told around each page break, so a framed block can close its frame on
  // one page and open it again on the next.
  struct BreakListener {
    virtual ~BreakListener() = default;
    virtual void beforeBreak() = 0;
    virtual void afterBreak() = 0;
  };
  void listen(BreakListener* listener) { listener_ = listener; }

  double y = 0;
  int page() const { return page_; }
  bool atTop() const { return y <= top(); }

  // Starts a new page when a block this tall does not fit in what is left
  // of the current one (a block taller than a whole page starts at a top).
  void keep(double height);
  void newPage();
  // The last page's footer; returns the number of pages.
  int finish();

 private:
  void footer();

  cairo_t* cairo_;
  PdfCanvas& canvas_;
  TextLayout& layout_;
  Frame frame_;
  std::string footerLabel_;
  int pageCount_;
  int page_ = 1;
  BreakListener* listener_ = nullptr;
};

}  // namespace lexora::documents
