/*
 * Turns a Base64 data URL into a cairo image surface. The URL is decoded to bytes, and the format
 * is chosen from the bytes' leading signature. The PNG, JPEG or WebP path checks the pixel size
 * against the bounds before any pixels are allocated. PNG goes through cairo's own reader, fed
 * from memory by a small cursor. JPEG and WebP are decoded by libjpeg and libwebp straight into
 * the surface's pixel buffer, which is flushed before and marked dirty after, and a decoded JPEG
 * also keeps its original bytes attached as MIME data. Any failure yields an empty surface rather
 * than an error.
 */
#include "documents/pdf_images.h"

#include <glib.h>
#include <webp/decode.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace lexora::documents {

namespace {

using Bytes = std::vector<unsigned char>;

// True only when `prefix` fits inside the bytes from `at` on, so short or empty input is never
// read past its end and an empty vector matches no signature.
bool startsWith(const Bytes& bytes, std::string_view prefix, std::size_t at = 0) {
  return bytes.size() >= at + prefix.size() && std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
}

// Each side is capped at 30000 before the product is taken, and the product at kMaxImagePixels:
// 8000 by 5000 (40,000,000) passes, 8000 by 5001 fails. Zero or negative sizes fail too.
bool pixelsWithinBounds(long width, long height) {
  return width > 0 && height > 0 && width <= 30000 && height <= 30000 &&
         static_cast<std::size_t>(width) * static_cast<std::size_t>(height) <= kMaxImagePixels;
}

// "data:<type>;base64,<data>" → the bytes, or nothing.
Bytes dataUrlBytes(std::string_view dataUrl) {
  // The length cap is the Base64 length of kMaxImageBytes plus 1024 characters for the header, so
  // an oversized URL is refused before any decoding.
  if (dataUrl.size() > kMaxImageBytes / 3 * 4 + 1024 || !dataUrl.starts_with("data:")) return {};
  const std::size_t comma = dataUrl.find(',');
  // ";base64" must appear in the header before the first comma; a data URL without it yields
  // nothing.
  if (comma == std::string_view::npos || dataUrl.substr(0, comma).find(";base64") == std::string_view::npos) {
    return {};
  }
  const std::string_view encoded = dataUrl.substr(comma + 1);
  // Every 4 characters decode to at most 3 bytes; the extra 3 give the incremental decoder room,
  // and the vector is then cut to what was written.
  Bytes bytes(encoded.size() / 4 * 3 + 3);
  gint state = 0;
  guint save = 0;
  const gsize written = g_base64_decode_step(encoded.data(), encoded.size(), bytes.data(), &state, &save);
  bytes.resize(written);
  return bytes;
}

struct PngReader {
  const Bytes& bytes;
  std::size_t offset = 0;
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
  auto& reader = *static_cast<PngReader*>(closure);
  // The offset only grows after this check, so it never passes the size and the subtraction cannot
  // wrap; a read beyond the end is reported to cairo as a read error.
  if (reader.bytes.size() - reader.offset < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader.bytes.data() + reader.offset, length);
  reader.offset += length;
  return CAIRO_STATUS_SUCCESS;
}

ImageSurface decodePng(const Bytes& bytes) {
  // The size sits in the IHDR chunk, first after the signature.
  if (bytes.size() < 24 || !startsWith(bytes, "IHDR", 12)) return {};
  // Reads a big-endian 32-bit value, so a width of 640 is stored as the bytes 00 00 02 80.
  const auto be32 = [&](std::size_t at) {
    return (long{bytes[at]} << 24) | (long{bytes[at + 1]} << 16) | (long{bytes[at + 2]} << 8) | long{bytes[at + 3]};
  };
  // The width and height are checked from the header before cairo allocates anything.
  if (!pixelsWithinBounds(be32(16), be32(20))) return {};
  PngReader reader{bytes};
  return ImageSurface(cairo_image_surface_create_from_png_stream(readPng, &reader));
}

struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg expects error_exit not to return, so it jumps back to the setjmp in decodeJpegInto;
// libjpeg's messages are silenced.
void onJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1); }
void onJpegMessage(j_common_ptr) {}

// Decodes into `surface` once the size is known; false on any error. Only
// plain data lives in this frame, since an error jumps out of libjpeg.
bool decodeJpegInto(const Bytes& bytes, ImageSurface& surface) {
  jpeg_decompress_struct info{};
  JpegFailure failure{};
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = onJpegError;
  failure.manager.output_message = onJpegMessage;
  // Reached again with a nonzero value when libjpeg fails later on. Only the decompressor is
  // destroyed here, because the surface belongs to the caller, which frees it.
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // The size is checked right after the header is read, before the surface is created.
  if (!pixelsWithinBounds(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_EXT_BGRX;  // cairo's RGB24 on a little-endian machine
  jpeg_start_decompress(&info);
  surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(info.output_width),
                                           static_cast<int>(info.output_height)));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  cairo_surface_flush(surface.get());
  unsigned char* pixels = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  while (info.output_scanline < info.output_height) {
    // Each scanline goes straight into its row of the surface (scanline times stride), with no
    // intermediate buffer.
    JSAMPROW row = pixels + static_cast<std::size_t>(info.output_scanline) * static_cast<std::size_t>(stride);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  cairo_surface_mark_dirty(surface.get());
  return true;
}

void releaseBytes(void* bytes) { delete static_cast<Bytes*>(bytes); }

// The bytes are taken by value so they can be moved into the MIME data without a copy.
ImageSurface decodeJpeg(Bytes bytes) {
  ImageSurface surface;
  if (!decodeJpegInto(bytes, surface)) return {};
  // The PDF then carries the JPEG file itself rather than its pixels.
  auto kept = std::make_unique<Bytes>(std::move(bytes));
  const unsigned char* data = kept->data();
  const unsigned long length = kept->size();
  // When cairo accepts the data it owns the buffer and frees it through releaseBytes when the
  // surface is destroyed. Otherwise the unique_ptr frees the buffer, and the surface is returned
  // without MIME data.
  if (cairo_surface_set_mime_data(surface.get(), CAIRO_MIME_TYPE_JPEG, data, length, releaseBytes, kept.get()) ==
      CAIRO_STATUS_SUCCESS) {
    kept.release();
  }
  return surface;
}

ImageSurface decodeWebp(const Bytes& bytes) {
  int width = 0;
  int height = 0;
  if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height) || !pixelsWithinBounds(width, height)) return {};
  ImageSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return {};
  cairo_surface_flush(surface.get());
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return {};
  config.output.colorspace = MODE_bgrA;  // premultiplied, as cairo's ARGB32
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = cairo_image_surface_get_data(surface.get());
  config.output.u.RGBA.stride = cairo_image_surface_get_stride(surface.get());
  // The output goes straight into the surface's buffer; the size is stride times height, the whole
  // buffer.
  config.output.u.RGBA.size = static_cast<std::size_t>(config.output.u.RGBA.stride) * static_cast<std::size_t>(height);
  const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
  // With external memory, this release leaves cairo's pixels in place.
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return {};
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

}  // namespace

ImageSurface decodeImage(std::string_view dataUrl) {
  Bytes bytes = dataUrlBytes(dataUrl);
  ImageSurface surface;
  // The format comes from the signature, not from the type declared in the URL; bytes that match
  // none leave the surface empty.
  if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) {
    surface = decodePng(bytes);
  } else if (startsWith(bytes, "\xFF\xD8\xFF")) {
    surface = decodeJpeg(std::move(bytes));
  } else if (startsWith(bytes, "RIFF") && startsWith(bytes, "WEBP", 8)) {
    surface = decodeWebp(bytes);
  }
  // cairo reports PNG failures as a surface in an error state rather than as null, so such a
  // surface is dropped here.
  if (surface && cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) surface.reset();
  return surface;
}

ImageBox fitImage(cairo_surface_t* image, double boxWidth, double boxHeight) {
  // Scales up as well as down. In a 200 by 100 box, a 400 by 100 image gives 200 by 50, and a 50
  // by 25 image gives 200 by 100. A surface with no size gives an empty box.
  if (!image) return {};
  const double width = cairo_image_surface_get_width(image);
  const double height = cairo_image_surface_get_height(image);
  if (width <= 0 || height <= 0) return {};
  const double scale = std::min(boxWidth / width, boxHeight / height);
  return {width * scale, height * scale};
}

}  // namespace lexora::documents
