#include "documents/pdf_writer.h"

#include "documents/pdf_blocks.h"
#include "documents/pdf_fonts.h"

#include <cairo-pdf.h>
#include <glib.h>

#include <memory>
#include <string_view>

namespace lexora::documents {

namespace {

struct SurfaceDestroy {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDestroy {
  void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Lays the whole document out on `cairo`, or only counts its pages when
// `cairo` is null. Returns the number of pages.
int layOut(cairo_t* cairo, const A4Document& document, const DocumentImages& images, PdfFonts& fonts, int pageCount) {
  TextLayout layout(fonts);
  PdfCanvas canvas(cairo, layout);
  const PageGeometry& geometry = pageGeometry(document.orientation);
  PageFlow flow(cairo, canvas, layout, {.pageWidth = geometry.widthPt, .pageHeight = geometry.heightPt},
                std::string(orientationFooterLabel(document.orientation)), pageCount);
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
  if (!fonts) return fonts.failure();
  const DocumentIdentity& identity = document.structure;
  DocumentImages images;
  if (identity.afficherLogo) images.logo = decodeImage(identity.logoDataUrl);
  if (identity.apposerSignature) images.signature = decodeImage(identity.signatureDataUrl);
  if (identity.apposerCachet) images.stamp = decodeImage(identity.cachetDataUrl);

  const int pageCount = layOut(nullptr, document, images, fonts.value(), 0);

  std::string pdf;
  const PageGeometry& geometry = pageGeometry(document.orientation);
  {
    const std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
        cairo_pdf_surface_create_for_stream(appendBytes, &pdf, geometry.widthPt, geometry.heightPt));
    if (g_utf8_validate(document.titre.data(), static_cast<gssize>(document.titre.size()), nullptr)) {
      cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, document.titre.c_str());
    }
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "TALMOR Lexora Pro");
    const std::unique_ptr<cairo_t, ContextDestroy> cairo(cairo_create(surface.get()));
    layOut(cairo.get(), document, images, fonts.value(), pageCount);
    cairo_surface_finish(surface.get());
    if (cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
      return Error{
          std::string("Le PDF n'a pas pu être produit (") + cairo_status_to_string(cairo_status(cairo.get())) + ").",
          ErrorKind::Failure};
    }
  }
  return pdf;
}

}  // namespace lexora::documents
