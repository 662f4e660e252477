/*
 * Draws on a cairo context in page points, with text batched: textLine only gathers positioned
 * glyphs in glyphs_ under the style in pending_, and flush emits them in one cairo_show_glyphs
 * call. Every shape, image, clip and restore call flushes first, so gathered text is painted
 * before what comes after it. currentFace_ and currentSize_ remember the font state already set on
 * cairo, so useStyle only sets what changed; after calls that can change cairo's font state the
 * face is cleared to force it again. With a null context every call returns at once, which lets
 * layout code only measure.
 */
#include "documents/pdf_canvas.h"

#include <algorithm>
#include <memory>

namespace lexora::documents {

namespace {

// Only font, size and colour are compared; spans differing in anything else still share one batch
// of glyphs.
bool sameStyle(const TextStyle& a, const TextStyle& b) {
  return a.font == b.font && a.size == b.size && a.color.r == b.color.r && a.color.g == b.color.g &&
         a.color.b == b.color.b;
}

}  // namespace

PdfCanvas::PdfCanvas(cairo_t* cairo, TextLayout& layout) : cairo_(cairo), layout_(layout) {
  if (!cairo_) return;
  // Advances as the font file gives them, the same as the layout measured.
  const std::unique_ptr<cairo_font_options_t, decltype(&cairo_font_options_destroy)> options(
      cairo_font_options_create(), &cairo_font_options_destroy);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cairo_, options.get());
}

void PdfCanvas::flush() {
  if (!cairo_ || glyphs_.empty()) return;
  // Face, size and colour are set just before drawing, because shape calls in between change the
  // source colour.
  useStyle(pending_);
  cairo_show_glyphs(cairo_, glyphs_.data(), static_cast<int>(glyphs_.size()));
  glyphs_.clear();
}

void PdfCanvas::fillRects(std::span<const Rect> rects, Color fill) {
  if (!cairo_ || rects.empty()) return;
  flush();
  cairo_set_source_rgb(cairo_, fill.r, fill.g, fill.b);
  // All rectangles go into one path and are filled by a single operation.
  for (const Rect& rect : rects) cairo_rectangle(cairo_, rect.x, rect.y, rect.width, rect.height);
  cairo_fill(cairo_);
}

void PdfCanvas::lines(std::span<const Segment> segments, double lineWidth, Color stroke) {
  if (!cairo_ || segments.empty()) return;
  flush();
  cairo_set_source_rgb(cairo_, stroke.r, stroke.g, stroke.b);
  cairo_set_line_width(cairo_, lineWidth);
  for (const Segment& segment : segments) {
    cairo_move_to(cairo_, segment.x1, segment.y1);
    cairo_line_to(cairo_, segment.x2, segment.y2);
  }
  // One stroke for every segment, so they share width and colour; each move_to keeps the segments
  // apart.
  cairo_stroke(cairo_);
}

void PdfCanvas::fillRect(double x, double y, double width, double height, Color fill) {
  if (!cairo_) return;
  flush();
  cairo_set_source_rgb(cairo_, fill.r, fill.g, fill.b);
  cairo_rectangle(cairo_, x, y, width, height);
  cairo_fill(cairo_);
}

void PdfCanvas::strokeRect(double x, double y, double width, double height, double lineWidth, Color stroke) {
  if (!cairo_) return;
  flush();
  cairo_set_source_rgb(cairo_, stroke.r, stroke.g, stroke.b);
  cairo_set_line_width(cairo_, lineWidth);
  cairo_rectangle(cairo_, x, y, width, height);
  cairo_stroke(cairo_);
}

void PdfCanvas::line(double x1, double y1, double x2, double y2, double lineWidth, Color stroke) {
  if (!cairo_) return;
  flush();
  cairo_set_source_rgb(cairo_, stroke.r, stroke.g, stroke.b);
  cairo_set_line_width(cairo_, lineWidth);
  cairo_move_to(cairo_, x1, y1);
  cairo_line_to(cairo_, x2, y2);
  cairo_stroke(cairo_);
}

void PdfCanvas::useStyle(const TextStyle& style) {
  cairo_font_face_t* face = layout_.fonts().cairoFace(style.font);
  if (face != currentFace_) {
    cairo_set_font_face(cairo_, face);
    currentFace_ = face;
    // Clearing the size forces it to be set again with the new face.
    currentSize_ = 0;
  }
  if (style.size != currentSize_) {
    cairo_set_font_size(cairo_, style.size);
    currentSize_ = style.size;
  }
  // The colour is set on every call, since fills and strokes replace the source between batches.
  cairo_set_source_rgb(cairo_, style.color.r, style.color.g, style.color.b);
}

void PdfCanvas::textLine(std::string_view text, std::span<const StyleSpan> spans, const TextLine& line, double x,
                         double boxWidth, double top, TextAlign align) {
  // An empty line draws nothing; spans must not be empty, as the first span's style is read below.
  if (!cairo_ || line.begin >= line.end) return;
  double pen = x;
  // With x 10, boxWidth 200 and line.width 50, Right starts the pen at 160 and Center at 85.
  if (align == TextAlign::Right) pen = x + boxWidth - line.width;
  if (align == TextAlign::Center) pen = x + (boxWidth - line.width) / 2;
  // The baseline comes from the first span's style, so all spans of the line share one baseline.
  const double baseline = top + layout_.ascent(spans.front().style);
  PdfFonts& fonts = layout_.fonts();
  std::size_t offset = line.begin;
  for (const StyleSpan& span : spans) {
    // Spans are ordered by end offset; each covers from the current offset up to its end, cut at
    // the line's end, and spans already passed are skipped.
    const std::size_t end = std::min(span.end, line.end);
    if (offset >= end) continue;
    // Batches continue across textLine calls while the style stays the same.
    if (!glyphs_.empty() && !sameStyle(pending_, span.style)) flush();
    pending_ = span.style;
    while (offset < end) {
      char32_t code = nextCharacter(text, offset);
      // A tab is drawn as a space glyph with the space's advance.
      if (code == '\t') code = ' ';
      const GlyphMetrics& glyph = fonts.glyph(span.style.font, code);
      glyphs_.push_back({glyph.index, pen, baseline});
      // Advances are in ems, so a 0.5 em glyph at size 10 moves the pen 5 points.
      pen += glyph.advance * span.style.size;
    }
  }
}

void PdfCanvas::svg(const SvgImage* svg, double x, double y, double width, double height) {
  if (!cairo_ || !svg) return;
  flush();
  svg->draw(cairo_, x, y, width, height);
  // The face cairo holds after the SVG is drawn is not known here, so the cache is cleared and the
  // next useStyle sets it again.
  currentFace_ = nullptr;
}

void PdfCanvas::image(cairo_surface_t* image, double x, double y, double width, double height) {
  if (!cairo_ || !image) return;
  flush();
  const double pixelsWide = cairo_image_surface_get_width(image);
  const double pixelsHigh = cairo_image_surface_get_height(image);
  // A surface reporting no pixels draws nothing.
  if (pixelsWide <= 0 || pixelsHigh <= 0) return;
  // Save and restore keep the translation and scale to this image: 200 pixels drawn into 100
  // points scale by 0.5.
  cairo_save(cairo_);
  cairo_translate(cairo_, x, y);
  cairo_scale(cairo_, width / pixelsWide, height / pixelsHigh);
  cairo_set_source_surface(cairo_, image, 0, 0);
  cairo_paint(cairo_);
  cairo_restore(cairo_);
  currentFace_ = nullptr;
}

void PdfCanvas::clip(double x, double y, double width, double height) {
  if (!cairo_) return;
  flush();
  // The state is saved before clipping; the matching restore() removes the clip and anything set
  // since.
  cairo_save(cairo_);
  cairo_rectangle(cairo_, x, y, width, height);
  cairo_clip(cairo_);
}

void PdfCanvas::restore() {
  if (!cairo_) return;
  flush();
  cairo_restore(cairo_);
  // Restoring can bring back an older font face, so the cache is cleared.
  currentFace_ = nullptr;
}

}  // namespace lexora::documents
