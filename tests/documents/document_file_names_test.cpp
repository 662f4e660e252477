// The names PDF files are saved and shared under.

#include "documents/document_file_names.h"

#include <gtest/gtest.h>

#include <optional>

namespace lexora::documents {
namespace {

// Each case pairs a name built by the function under test with the name expected. A Vierge
// document gets a "fiche-vierge-" prefix, while Fiche and Liste do not. A missing stamp drops the
// last dash segment, so module4 with std::nullopt gives "module4-landscape.pdf".
TEST(DocumentFileNames, NamesByDocumentAndAction) {
  struct Case {
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {moduleDocumentFileName("module1", DocumentKind::Fiche, Orientation::Portrait, 1765650000123),
       "module1-portrait-1765650000123.pdf"},
      {moduleDocumentFileName("module4", DocumentKind::Liste, Orientation::Landscape, 42), "module4-landscape-42.pdf"},
      {moduleDocumentFileName("module4", DocumentKind::Liste, Orientation::Landscape, std::nullopt),
       "module4-landscape.pdf"},
      {moduleDocumentFileName("module2", DocumentKind::Vierge, Orientation::Landscape, 7),
       "fiche-vierge-module2-landscape-7.pdf"},
      {moduleDocumentFileName("module2", DocumentKind::Vierge, Orientation::Portrait, std::nullopt),
       "fiche-vierge-module2-portrait.pdf"},
      {synthesisFileName(Orientation::Portrait), "Synthese-lex-portrait.pdf"},
      {journalFileName(Orientation::Landscape), "Journal-Audit-SHA256-lex-landscape.pdf"},
      {teamFileName(Orientation::Portrait), "Equipe-WiFi-lex-portrait.pdf"},
  };
  // Comparing case by case lets a failure show which expected name differed.
  for (const Case& c : cases) EXPECT_EQ(c.name, c.expected);
  // This is the "lex" inside the synthesis, journal and team names above.
  EXPECT_EQ(lowerShortCode(), "lex");
}

}  // namespace
}  // namespace lexora::documents
