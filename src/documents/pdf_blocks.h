#pragma once

#include "documents/a4_document.h"
#include "documents/pdf_images.h"
#include "documents/pdf_page.h"

namespace lexora::documents {

// The organisation's images of one document, decoded once for both layout
// passes; each is empty when absent or unreadable.
struct DocumentImages {
  ImageSurface logo;
  ImageSurface signature;
  ImageSurface stamp;
};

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
