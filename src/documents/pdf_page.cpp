/*
 * Tracks the vertical position on the page and performs the page breaks. Each break notifies the
 * listener, draws the footer, flushes the canvas and shows the page; finish does the same for the
 * last page.
 */
#include "documents/pdf_page.h"

#include "documents/pdf_palette.h"

#include <utility>

namespace lexora::documents {

PageFlow::PageFlow(cairo_t* cairo, PdfCanvas& canvas, TextLayout& layout, const Frame& frame, std::string footerLabel,
                   int pageCount)
    : y(frame.margin),
      cairo_(cairo),
      canvas_(canvas),
      layout_(layout),
      frame_(frame),
      footerLabel_(std::move(footerLabel)),
      pageCount_(pageCount) {}

void PageFlow::keep(double height) {
  // atTop keeps a block taller than a page from breaking again and again.
  if (y + height > bottom() && !atTop()) newPage();
}

void PageFlow::newPage() {
  // The listener closes its frames before the footer is drawn and the canvas flushed, so they land
  // on this page.
  if (listener_) listener_->beforeBreak();
  footer();
  canvas_.flush();
  if (cairo_) cairo_show_page(cairo_);
  ++page_;
  y = top();
  if (listener_) listener_->afterBreak();
}

int PageFlow::finish() {
  footer();
  canvas_.flush();
  if (cairo_) cairo_show_page(cairo_);
  return page_;
}

// "A4 Portrait · Page 2 sur 5", right-aligned in the footer band, 8 below
// its top.
void PageFlow::footer() {
  // The footer is skipped when the canvas is not drawing, as in the counting pass.
  if (!canvas_.drawing()) return;
  const std::string text = footerLabel_ + " · Page " + std::to_string(page_) + " sur " + std::to_string(pageCount_);
  const TextStyle style{.size = 7.5, .color = kGrey};
  const StyleSpan span{text.size(), style};
  const TextLine line{0, text.size(), layout_.width(style, text)};
  canvas_.textLine(text, {&span, 1}, line, left(), width(), bottom() + 8, TextAlign::Right);
}

}  // namespace lexora::documents
