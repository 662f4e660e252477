#include "documents/pdf_text.h"

#include "core/characters.h"

#include <optional>

namespace lexora::documents {

char32_t nextCharacter(std::string_view text, std::size_t& offset) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(offset);
  if (lead < 0x80) {
    ++offset;
    return lead;
  }
  std::size_t length = 0;
  char32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  }
  if (length == 0 || offset + length > text.size()) {
    ++offset;
    return 0xFFFD;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(offset + i) & 0xC0) != 0x80) {
      ++offset;
      return 0xFFFD;
    }
    code = (code << 6) | (byte(offset + i) & 0x3F);
  }
  offset += length;
  return code;
}

double TextLayout::width(const TextStyle& style, std::string_view text) {
  double ems = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    ems += fonts_.glyph(style.font, nextCharacter(text, offset)).advance;
  }
  return ems * style.size;
}

namespace {

// French typesetting keeps these with what precedes them, breaking there only
// when nothing else fits: the space before a colon or a separating middle dot,
// the groups of an amount ("250 000") and the amount's currency ("000 FCFA").
bool keepsTogether(char32_t before, char32_t after) {
  switch (after) {
    case ':':
    case ';':
    case '!':
    case '?':
    case U'\u00B7':  // ·
    case U'\u00BB':  // »
      return true;
    default:
      break;
  }
  if (before == U'\u00AB') return true;  // «
  return core::isAsciiDigit(before) && (core::isAsciiDigit(after) || (after >= 'A' && after <= 'Z') || after == U'\u20AC' || after == '$');
}

// A run of spaces a line may break at: where it starts, where the next line
// would resume, and the line's width before and after it.
struct BreakPoint {
  std::size_t begin = 0;
  std::size_t end = 0;
  double widthBefore = 0;
  double widthAfter = 0;
};

}  // namespace

const std::vector<TextLine>& TextLayout::wrap(std::string_view text, const TextStyle& style, double maxWidth) {
  const StyleSpan span{text.size(), style};
  return wrap(text, std::span<const StyleSpan>(&span, 1), maxWidth);
}

const std::vector<TextLine>& TextLayout::wrap(std::string_view text, std::span<const StyleSpan> spans,
                                              double maxWidth) {
  lines_.clear();
  std::size_t spanIndex = 0;
  std::size_t lineStart = 0;
  double width = 0;
  // The last breaks on the current line: an ordinary one, and one between
  // parts kept together, used only when the line has no ordinary one.
  std::optional<BreakPoint> loose;
  std::optional<BreakPoint> glued;
  // The run of spaces just read, and the character before it.
  bool afterSpace = false;
  std::size_t spacesBegin = 0;
  double widthBeforeSpaces = 0;
  char32_t beforeSpaces = 0;
  char32_t previous = 0;

  std::size_t offset = 0;
  while (offset < text.size()) {
    while (spanIndex + 1 < spans.size() && offset >= spans[spanIndex].end) ++spanIndex;
    const TextStyle& style = spans[spanIndex].style;
    const std::size_t at = offset;
    std::size_t next = offset;
    const char32_t code = nextCharacter(text, next);
    if (code == '\n') {
      lines_.push_back({lineStart, afterSpace ? spacesBegin : at, afterSpace ? widthBeforeSpaces : width});
      lineStart = next;
      width = 0;
      loose.reset();
      glued.reset();
      afterSpace = false;
      previous = 0;
      offset = next;
      continue;
    }
    if (code == '\r') {
      offset = next;
      continue;
    }
    const bool space = code == ' ' || code == '\t';
    const double advance = fonts_.glyph(style.font, space ? U' ' : code).advance * style.size;
    if (space) {
      if (!afterSpace) {
        spacesBegin = at;
        widthBeforeSpaces = width;
        beforeSpaces = previous;
      }
      width += advance;
      afterSpace = true;
      offset = next;
      continue;
    }
    if (afterSpace && spacesBegin > lineStart) {
      (keepsTogether(beforeSpaces, code) ? glued : loose) = BreakPoint{spacesBegin, at, widthBeforeSpaces, width};
    }
    afterSpace = false;
    if (width + advance > maxWidth && at > lineStart) {
      if (const std::optional<BreakPoint> point = loose ? loose : glued) {
        lines_.push_back({lineStart, point->begin, point->widthBefore});
        lineStart = point->end;
        width -= point->widthAfter;
        if (glued && glued->begin > lineStart) {
          glued->widthBefore -= point->widthAfter;
          glued->widthAfter -= point->widthAfter;
        } else {
          glued.reset();
        }
      } else {
        lines_.push_back({lineStart, at, width});
        lineStart = at;
        width = 0;
        glued.reset();
      }
      loose.reset();
      continue;  // measured again on the new line
    }
    previous = code;
    width += advance;
    offset = next;
  }
  lines_.push_back({lineStart, afterSpace ? spacesBegin : text.size(), afterSpace ? widthBeforeSpaces : width});
  return lines_;
}

}  // namespace lexora::documents
