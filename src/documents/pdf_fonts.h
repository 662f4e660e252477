#pragma once

#include "core/result.h"
#include "documents/pdf_font_data.h"

#include <cairo.h>

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

namespace lexora::documents {

// A face's glyph for one character: its index in the face and its advance in
// ems.
struct GlyphMetrics {
  unsigned long index = 0;
  double advance = 0;
};

// The embedded Roboto faces opened for one rendering: each rendering opens
// its own (about a millisecond), so renderings on several threads
// share nothing. The bytes themselves are the program's, never a copy.
class PdfFonts {
 public:
  static Result<PdfFonts> open();

  PdfFonts(PdfFonts&&) noexcept;
  PdfFonts& operator=(PdfFonts&&) noexcept;
  ~PdfFonts();

  // The face for cairo; it stays valid while this object lives.
  cairo_font_face_t* cairoFace(FontStyle style) const;

  // Characters without a glyph take the face's missing glyph.
  const GlyphMetrics& glyph(FontStyle style, char32_t code);

  // Of the regular face, in ems: distance from a line's top to its baseline,
  // and the height of one line.
  double ascent() const { return ascent_; }
  double lineHeight() const { return lineHeight_; }

 private:
  struct Face;
  PdfFonts();

  std::array<std::unique_ptr<Face>, kFontStyleCount> faces_;
  double ascent_ = 0;
  double lineHeight_ = 0;
};

}  // namespace lexora::documents
