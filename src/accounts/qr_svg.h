#pragma once

#include "core/result.h"

#include <string>
#include <string_view>

namespace lexora::accounts {

// The longest text a symbol holds: version 8 at level L in byte mode.
inline constexpr std::size_t kQrMaxBytes = 192;

// The smallest version from 1 to 8 whose level-L data codewords hold
// `byteCount` bytes in byte mode (count + 2 codewords), or 8 beyond that.
int qrVersionFor(std::size_t byteCount);

// The text as a QR Code (byte mode, level L, version qrVersionFor, a longer
// text cut to its first kQrMaxBytes bytes) drawn as an SVG of `pixelSize`
// pixels with a 4-module quiet zone, given as a
// "data:image/svg+xml;charset=utf-8," URI. Fails only when the encoder does
// (out of memory).
Result<std::string> renderQrSvg(std::string_view text, int pixelSize = 220);

}  // namespace lexora::accounts
