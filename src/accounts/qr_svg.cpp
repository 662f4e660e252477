/*
 * Turns a text into a QR Code given as a data URI. qrVersionFor picks the smallest version whose
 * level-L data codewords fit the text. libqrencode encodes the cut text at that version. The dark
 * modules are drawn as one SVG path on a white square with a 4-module margin, and the whole SVG is
 * then percent-encoded into the URI. The encoder's result is held by a unique_ptr with QrFree, so
 * it is released on every return.
 */
#include "accounts/qr_svg.h"

#include <qrencode.h>

#include <array>
#include <memory>

namespace lexora::accounts {

namespace {

// Level-L data codewords of versions 1 to 8.
constexpr std::array<std::size_t, 8> kDataCodewords = {19, 34, 55, 80, 108, 136, 156, 194};

// Deleter for the unique_ptr in renderQrSvg, so QRcode_free runs however the function exits.
struct QrFree {
  void operator()(QRcode* code) const { QRcode_free(code); }
};

// As encodeURIComponent: everything but the unreserved marks is escaped.
std::string percentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size() * 2);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Tests each byte, so a UTF-8 character becomes one %XX per byte. For example '<' is 0x3C:
    // 0x3C >> 4 is 3 and 0x3C & 0x0F is C, giving "%3C".
    const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                      (byte >= '0' && byte <= '9') || std::string_view("-_.!~*'()").find(c) != std::string_view::npos;
    if (kept) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

}  // namespace

int qrVersionFor(std::size_t byteCount) {
  for (std::size_t index = 0; index < kDataCodewords.size(); ++index) {
    // Two codewords are added to the byte count. For example, 32 bytes need 34 codewords and get
    // version 2, while 33 bytes need 35 and move to version 3 with 55.
    if (kDataCodewords[index] >= byteCount + 2) return static_cast<int>(index) + 1;
  }
  // Beyond 192 bytes this still answers 8. renderQrSvg cuts the text to kQrMaxBytes first, so the
  // encoder is never given more than version 8 holds.
  return static_cast<int>(kDataCodewords.size());
}

Result<std::string> renderQrSvg(std::string_view text, int pixelSize) {
  const std::string_view data = text.substr(0, kQrMaxBytes);
  const int version = qrVersionFor(data.size());
  const std::unique_ptr<QRcode, QrFree> code(
      QRcode_encodeData(static_cast<int>(data.size()), reinterpret_cast<const unsigned char*>(data.data()),
                        version, QR_ECLEVEL_L));
  if (!code) return Error{"Impossible de générer le QR Code.", ErrorKind::Failure};

  const int width = code->width;
  // The symbol is 4 modules wider on each side for the quiet zone; version 1, 21 modules wide,
  // gives a viewBox of 29.
  const std::string side = std::to_string(width + 8);
  const std::string pixels = std::to_string(pixelSize);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + side + " " + side +
                    "\" width=\"" + pixels + "\" height=\"" + pixels +
                    "\" shape-rendering=\"crispEdges\"><rect width=\"" + side + "\" height=\"" + side +
                    "\" fill=\"#FFFFFF\"/><path fill=\"#111318\" d=\"";
  for (int row = 0; row < width; ++row) {
    for (int column = 0; column < width; ++column) {
      // Bit 0 of each module tells dark from light.
      if ((code->data[row * width + column] & 1) == 0) continue;
      // Coordinates are in modules, shifted by 4 for the margin; the viewBox then scales the
      // drawing to pixelSize pixels.
      svg += 'M' + std::to_string(column + 4) + ' ' + std::to_string(row + 4) + "h1v1h-1z";
    }
  }
  svg += "\"/></svg>";
  // The '#' of the colours and the quotes are not unreserved marks, so they are escaped and
  // survive inside the URI.
  return "data:image/svg+xml;charset=utf-8," + percentEncoded(svg);
}

}  // namespace lexora::accounts
