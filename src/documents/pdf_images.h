#pragma once

#include <cairo.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace lexora::documents {

struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using ImageSurface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

// Bounds of an organisation image: its data URL, and its decoded size.
inline constexpr std::size_t kMaxImageBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxImagePixels = 40'000'000;

// A PNG, JPEG or WebP image given as a Base64 data URL, decoded; empty when
// the text is not such an image, is damaged, or passes the bounds: a bad
// image is left out of a document, it never stops it.
ImageSurface decodeImage(std::string_view dataUrl);

struct ImageBox {
  double width = 0;
  double height = 0;
};

// The largest size of the image that fits in the box with its proportions.
ImageBox fitImage(cairo_surface_t* image, double boxWidth, double boxHeight);

}  // namespace lexora::documents
