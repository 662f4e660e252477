/*
 * Renders a document into a PDF held in a string. A cairo PDF surface writes into the string
 * through appendBytes. The metadata is set before the drawing callback runs on a fresh context,
 * and the surface is finished before its status is checked.
 */
#include "documents/pdf_stream.h"

#include "core/dates.h"
#include "documents/pdf_images.h"

#include <cairo-pdf.h>
#include <glib.h>

#include <memory>
#include <optional>
#include <string_view>

namespace lexora::documents {

namespace {

struct ContextDestroy {
  void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  // Never fails, so cairo keeps writing every byte into the string.
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// JJ/MM/AAAA as the ISO date cairo takes, or nothing for another form.
std::optional<std::string> creationDate(std::string_view date) {
  const core::DateValidation checked = core::validateDate(date);
  // An invalid date gives nothing, and no creation date is then set.
  if (!checked.valid) return std::nullopt;
  return checked.iso + "T00:00:00Z";
}

}  // namespace

Result<std::string> drawPdf(const PageGeometry& geometry, const PdfMetadata& metadata,
                            const std::function<void(cairo_t*)>& draw) {
  std::string pdf;
  const std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(
      cairo_pdf_surface_create_for_stream(appendBytes, &pdf, geometry.widthPt, geometry.heightPt));
  // A title that is not valid UTF-8 is left out rather than passed to cairo.
  if (g_utf8_validate(metadata.title.data(), static_cast<gssize>(metadata.title.size()), nullptr)) {
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, metadata.title.c_str());
  }
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "TALMOR Lexora Pro");
  if (const auto created = creationDate(metadata.day)) {
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, created->c_str());
  }
  const std::unique_ptr<cairo_t, ContextDestroy> cairo(cairo_create(surface.get()));
  draw(cairo.get());
  // Finishing writes the last bytes into `pdf` and reports any deferred error, so the status check
  // must come after it.
  cairo_surface_finish(surface.get());
  if (cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return Error{
        std::string("Le PDF n'a pas pu être produit (") + cairo_status_to_string(cairo_status(cairo.get())) + ").",
        ErrorKind::Failure};
  }
  return pdf;
}

}  // namespace lexora::documents
