#include "documents/pdf_writer.h"

#include "documents/pdf_blocks.h"
#include "documents/pdf_fonts.h"

#include <cairo-pdf.h>
#include <glib.h>

#include <memory>
#include <optional>
#include <string>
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

// The document's own day (JJ/MM/AAAA) as the ISO date cairo takes, or
// nothing for a date of another form.
std::optional<std::string> creationDate(std::string_view date) {
  const auto digits = [&](std::size_t from, std::size_t count) {
    return date.substr(from, count).find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (date.size() != 10 || date[2] != '/' || date[5] != '/' || !digits(0, 2) || !digits(3, 2) || !digits(6, 4)) {
    return std::nullopt;
  }
  return std::string(date.substr(6, 4)) + "-" + std::string(date.substr(3, 2)) + "-" +
         std::string(date.substr(0, 2)) + "T00:00:00Z";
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
    // Dated by the document's day, not by the second it was drawn: the same
    // request gives the same bytes all day long, on the principal and for a
    // collaborator downloading it.
    if (const auto created = creationDate(document.dateDocument)) {
      cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, created->c_str());
    }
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
