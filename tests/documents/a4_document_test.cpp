#include "documents/a4_document.h"

#include <gtest/gtest.h>

namespace lexora::documents {
namespace {

using Json = nlohmann::json;

// Cells that align as their column travel as null, so a long list's JSON
// stays small; a cell of its own keeps its place.
TEST(DocumentJson, CellsAlignedAsTheirColumnAreLeftNull) {
  A4Document document;
  document.entetes = {"Réf.", "Montant", "Client"};
  document.lignes = {{"A", "1", "x"}, {"B", "2", "y"}};
  document.alignements = {Alignment::Center, Alignment::Right};  // the third column falls back to left
  document.densiteTableau = Density::Compact;
  const CellAlignment ref{Alignment::Center, VerticalAlignment::Middle, Density::Compact};
  const CellAlignment amount{Alignment::Right, VerticalAlignment::Middle, Density::Compact};
  const CellAlignment client{Alignment::Left, VerticalAlignment::Middle, Density::Compact};
  const CellAlignment own{Alignment::Right, VerticalAlignment::Top, Density::Compact};
  document.alignementsCellules = {{ref, amount, client}, {ref, amount, own}};

  const Json cells = documentToJson(document)["alignementsCellules"];
  EXPECT_EQ(cells, Json::parse(R"([null, [null, null, {"h": "right", "v": "top", "pad": "compact"}]])"));
}

}  // namespace
}  // namespace lexora::documents
