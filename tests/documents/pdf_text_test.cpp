#include "documents/pdf_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace lexora::documents {
namespace {

struct KeptTogether {
  std::string_view text;
  std::string_view together;  // never split when it fits on a line
};

std::string withoutSpaces(std::string_view text) {
  std::string kept;
  for (const char c : text) {
    if (c != ' ') kept += c;
  }
  return kept;
}

// Every width from a few characters to the whole text: the kept parts stay
// on one line, and no character is lost or repeated.
TEST(TextLayout, AmountsCurrenciesAndFrenchPunctuationStayTogether) {
  auto fonts = PdfFonts::open();
  ASSERT_TRUE(fonts.ok()) << fonts.error();
  TextLayout layout(fonts.value());
  const TextStyle style{.size = 8.2};
  const KeptTogether cases[] = {
      {"Total encaissé : 650 000 FCFA · Reste à recouvrer : 250 000 FCFA · Honoraires : 3", "250 000 FCFA ·"},
      {"Total encaissé : 650 000 FCFA · Reste à recouvrer : 250 000 FCFA · Honoraires : 3", "recouvrer :"},
      {"Consultations (Avis oral donné) : 1 · Total consultations : 3", "donné) :"},
      {"Frais de justice réglés en espèces 1 250 000 € à la signature", "1 250 000 €"},
      {"Le client déclare « accepter » les conditions", "« accepter »"},
  };
  for (const KeptTogether& example : cases) {
    const std::size_t from = example.text.find(example.together);
    ASSERT_NE(from, std::string_view::npos) << example.text;
    const std::size_t to = from + example.together.size();
    const double keptWidth = layout.width(style, example.together);
    for (double maxWidth = keptWidth + 1; maxWidth < layout.width(style, example.text) + 2; maxWidth += 1.5) {
      std::string joined;
      for (const TextLine& line : layout.wrap(example.text, style, maxWidth)) {
        const bool inside = line.begin > from && line.begin < to;
        EXPECT_FALSE(inside) << example.text << " at " << maxWidth << ": a line starts with "
                             << example.text.substr(line.begin, line.end - line.begin);
        EXPECT_LE(line.width, maxWidth + 0.01);
        joined += example.text.substr(line.begin, line.end - line.begin);
      }
      EXPECT_EQ(withoutSpaces(joined), withoutSpaces(example.text)) << maxWidth;
    }
  }
}

// Kept parts still break when nothing else fits, at their space rather than
// inside a group of digits.
TEST(TextLayout, KeptPartsWiderThanTheLineBreakAtTheirSpace) {
  auto fonts = PdfFonts::open();
  ASSERT_TRUE(fonts.ok()) << fonts.error();
  TextLayout layout(fonts.value());
  const TextStyle style{.size = 9};
  const std::string_view text = "1 250 000 FCFA";
  const auto& lines = layout.wrap(text, style, layout.width(style, "1 250 000") + 1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(text.substr(lines[0].begin, lines[0].end - lines[0].begin), "1 250 000");
  EXPECT_EQ(text.substr(lines[1].begin, lines[1].end - lines[1].begin), "FCFA");
}

}  // namespace
}  // namespace lexora::documents
