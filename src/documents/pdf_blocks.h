#pragma once

#include "documents/a4_document.h"
#include "documents/pdf_images.h"
#include "documents/pdf_page.h"

#include <cstddef>
#include <vector>

namespace lexora::documents {

// The organisation's images of one document, decoded once for both layout
// passes; each is empty when absent or unreadable.
struct DocumentImages {
  ImageSurface logo;
  ImageSurface signature;
  ImageSurface stamp;
};

// Table text size: landscape 8 from 8 columns on, else 8.5; portrait 8.2
// from 6 columns on, else 9.
double tableFontSize(Orientation orientation, std::size_t columns);

// Cell padding of the document's table by its density; portrait takes 0.5
// off the horizontal padding, never below 3.5.
struct TablePadding {
  double horizontal = 0;
  double vertical = 0;
};
TablePadding tablePadding(Orientation orientation, Density density);

// The pair grid's rows, as indexes into `pairs`: up to `columns` pairs a
// row; a full-width pair closes the row before it and stands alone.
std::vector<std::vector<std::size_t>> pairRows(const std::vector<DocumentPair>& pairs, std::size_t columns);

// The blocks of a document, each written at the flow's position and moving
// it past the block and the space that follows it.
void writeStripe(PageFlow& flow);
void writeHeader(PageFlow& flow, const A4Document& document, const DocumentImages& images);
void writeDoubleRule(PageFlow& flow);
void writeTitle(PageFlow& flow, const A4Document& document);
void writePairs(PageFlow& flow, const A4Document& document);
void writeDocumentTable(PageFlow& flow, const A4Document& document);
void writeSections(PageFlow& flow, const A4Document& document);
void writeAmountInWords(PageFlow& flow, const A4Document& document);
void writeSignature(PageFlow& flow, const A4Document& document, const DocumentImages& images);

}  // namespace lexora::documents
