#pragma once

#include "documents/pdf_images.h"

#include <cairo.h>

#include <memory>
#include <optional>
#include <string_view>

typedef struct _RsvgHandle RsvgHandle;

namespace lexora::documents {

enum class BrandImage { Logo, Signature, Stamp };

// The embedded SVG text of one of the maker's images.
std::string_view brandImageSvg(BrandImage image);

// A parsed SVG drawn as vectors into a cairo context.
class SvgImage {
 public:
  // Empty when the text does not parse as SVG or has no size.
  static std::optional<SvgImage> parse(std::string_view svg);

  // The largest size with the image's proportions that fits in the box.
  ImageBox fit(double boxWidth, double boxHeight) const;
  void draw(cairo_t* cairo, double x, double y, double width, double height) const;

 private:
  struct Unref {
    void operator()(RsvgHandle* handle) const;
  };
  using Handle = std::unique_ptr<RsvgHandle, Unref>;
  SvgImage(Handle handle, double width, double height);
  Handle handle_;
  double width_;
  double height_;
};

}  // namespace lexora::documents
