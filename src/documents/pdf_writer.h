#pragma once

#include "core/result.h"
#include "documents/a4_document.h"

#include <string>

namespace lexora::documents {

// The document as a PDF file (its bytes): A4 in the document's orientation,
// set in the embedded Roboto faces (subsets, text kept as text), every page
// footed "A4 Portrait · Page n sur N". Safe to call from several threads at
// once: each call opens its own fonts and surface. A bad organisation image
// is left out; only a failure of the drawing library itself fails.
Result<std::string> renderPdf(const A4Document& document);

}  // namespace lexora::documents
