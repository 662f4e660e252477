/*
 * Turns an A4Document into PDF bytes in two layout passes. The first pass runs with no drawing
 * surface and only counts pages. The second pass draws on the surface drawPdf supplies, and it is
 * given that count. Fonts are opened once per call, and the organisation images are decoded once,
 * then shared by both passes. The order of the block calls in layOut is the order in which the
 * blocks appear on the page.
 */
#include "documents/pdf_writer.h"

#include "documents/pdf_blocks.h"
#include "documents/pdf_fonts.h"
#include "documents/pdf_stream.h"

#include <string>

namespace lexora::documents {

namespace {

// Lays the whole document out on `cairo`, or only counts its pages when
// `cairo` is null. Returns the number of pages.
int layOut(cairo_t* cairo, const A4Document& document, const DocumentImages& images, PdfFonts& fonts, int pageCount) {
  TextLayout layout(fonts);
  PdfCanvas canvas(cairo, layout);
  const PageGeometry& geometry = pageGeometry(document.orientation);
  PageFlow flow(cairo, canvas, layout, {.pageWidth = geometry.widthPt, .pageHeight = geometry.heightPt},
                std::string(orientationFooterLabel(document.orientation)), pageCount);
  // Both passes run this same sequence with the same inputs, so the counting pass measures the
  // layout that the drawing pass then produces.
  writeStripe(flow);
  writeHeader(flow, document, images);
  writeDoubleRule(flow);
  writeTitle(flow, document);
  writePairs(flow, document);
  writeDocumentTable(flow, document);
  writeSections(flow, document);
  writeAmountInWords(flow, document);
  writeSignature(flow, document, images);
  return flow.finish();
}

}  // namespace

Result<std::string> renderPdf(const A4Document& document) {
  Result<PdfFonts> fonts = PdfFonts::open();
  // A font failure ends the call before any image is decoded or any page is laid out.
  if (!fonts) return fonts.failure();
  const DocumentIdentity& identity = document.structure;
  DocumentImages images;
  // Each image is decoded only when its identity flag asks for it, and it is decoded once here for
  // both passes.
  if (identity.afficherLogo) images.logo = decodeImage(identity.logoDataUrl);
  if (identity.apposerSignature) images.signature = decodeImage(identity.signatureDataUrl);
  if (identity.apposerCachet) images.stamp = decodeImage(identity.cachetDataUrl);

  // This is the counting pass: there is no surface and no known total yet, hence nullptr and 0.
  const int pageCount = layOut(nullptr, document, images, fonts.value(), 0);
  // The callback captures the locals by reference, and they stay alive for as long as drawPdf runs
  // inside this call.
  return drawPdf(pageGeometry(document.orientation), {.title = document.titre, .day = document.dateDocument},
                 [&](cairo_t* cairo) { layOut(cairo, document, images, fonts.value(), pageCount); });
}

}  // namespace lexora::documents
