#pragma once

#include "core/result.h"
#include "documents/a4_document.h"

#include <cairo.h>

#include <functional>
#include <string>

namespace lexora::documents {

// What a PDF says of itself besides its pages.
struct PdfMetadata {
  std::string title;  // left out when it is not UTF-8
  // The document's own day (JJ/MM/AAAA), written as its creation date, so
  // that the same request gives the same bytes all day long, on the
  // principal and for a collaborator downloading it; left out when it has
  // another form, and cairo writes the second it was drawn.
  std::string day;
};

// A PDF made in memory: `draw` lays every page out on the context it is
// given. An error when cairo reports one.
Result<std::string> drawPdf(const PageGeometry& geometry, const PdfMetadata& metadata,
                            const std::function<void(cairo_t*)>& draw);

}  // namespace lexora::documents
