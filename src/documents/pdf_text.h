#pragma once

#include "documents/pdf_fonts.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace lexora::documents {

struct Color {
  double r = 0;
  double g = 0;
  double b = 0;
};

// "#RRGGBB" written as 0xRRGGBB.
constexpr Color rgb(std::uint32_t hex) {
  return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0};
}

inline constexpr Color kTextColor = rgb(0x111318);

struct TextStyle {
  FontStyle font = FontStyle::Regular;
  double size = 9;
  Color color = kTextColor;
  double lineSpacing = 1;  // times the face's own line height
};

// Part of a text set in one style, up to the byte offset `end` of the text.
struct StyleSpan {
  std::size_t end = 0;
  TextStyle style;
};

// One laid-out line: bytes [begin, end) of the text, without the spaces at
// which it was broken, and its width in points.
struct TextLine {
  std::size_t begin = 0;
  std::size_t end = 0;
  double width = 0;
};

// Measures and breaks text set in the embedded faces. Lines break at spaces
// and at line feeds, at the spaces inside an amount or before a colon only
// when nothing else fits; a word wider than the line is broken between two of
// its characters. The buffers are reused from one text to the next, so a table of
// thousands of cells allocates nothing per cell.
class TextLayout {
 public:
  explicit TextLayout(PdfFonts& fonts) : fonts_(fonts) {}

  double width(const TextStyle& style, std::string_view text);

  // Breaks `text`, set in `spans` (the last span reaches its end), into
  // lines at most `maxWidth` wide; an empty text still makes one line.
  const std::vector<TextLine>& wrap(std::string_view text, std::span<const StyleSpan> spans, double maxWidth);
  const std::vector<TextLine>& wrap(std::string_view text, const TextStyle& style, double maxWidth);

  // Height of one line of `style`, and the distance from its top to its
  // baseline.
  double lineHeight(const TextStyle& style) const { return fonts_.lineHeight() * style.size * style.lineSpacing; }
  double ascent(const TextStyle& style) const { return fonts_.ascent() * style.size; }

  PdfFonts& fonts() { return fonts_; }

 private:
  PdfFonts& fonts_;
  std::vector<TextLine> lines_;
};

// The next character of UTF-8 text at `offset`, moving `offset` past it; a
// malformed sequence reads as U+FFFD and moves one byte.
char32_t nextCharacter(std::string_view text, std::size_t& offset);

}  // namespace lexora::documents
