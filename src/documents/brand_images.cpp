/*
 * Wraps a librsvg handle so that an SVG is parsed once, sized into a box with its proportions
 * kept, and drawn as vectors into a cairo context. g_object_unref releases the handle when the
 * SvgImage goes.
 */
#include "documents/brand_images.h"

#include <librsvg/rsvg.h>

#include <algorithm>

namespace lexora::documents {

void SvgImage::Unref::operator()(RsvgHandle* handle) const { g_object_unref(handle); }

std::optional<SvgImage> SvgImage::parse(std::string_view svg) {
  GError* error = nullptr;
  Handle handle(rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error));
  if (error != nullptr) g_error_free(error);
  if (!handle) return std::nullopt;
  double width = 0;
  double height = 0;
  // An intrinsic size that cannot be found, or is not positive, is refused; this keeps the
  // divisions in fit away from zero.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height) || width <= 0 || height <= 0) {
    return std::nullopt;
  }
  return SvgImage(std::move(handle), width, height);
}

SvgImage::SvgImage(Handle handle, double width, double height)
    : handle_(std::move(handle)), width_(width), height_(height) {}

ImageBox SvgImage::fit(double boxWidth, double boxHeight) const {
  // For example, 200×100 in a 50×50 box gives scale 0.25, so the result is 50×25.
  const double scale = std::min(boxWidth / width_, boxHeight / height_);
  return {width_ * scale, height_ * scale};
}

void SvgImage::draw(cairo_t* cairo, double x, double y, double width, double height) const {
  const RsvgRectangle viewport{x, y, width, height};
  GError* error = nullptr;
  cairo_save(cairo);
  rsvg_handle_render_document(handle_.get(), cairo, &viewport, &error);
  cairo_restore(cairo);
  if (error != nullptr) g_error_free(error);
}

}  // namespace lexora::documents
