#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lexora::http {

// What a gzip trailer says of the text compressed: its CRC-32 and length.
struct TextSum {
  std::uint32_t crc = 0;
  std::uint64_t length = 0;
};

// The sum of `first` followed by `second`, without reading either text again.
TextSum followedBy(TextSum first, TextSum second);

// Raw deflate of one text, flushed to a byte boundary and not final: pieces
// compressed apart and laid end to end make one deflate stream, so a body
// built of shared parts is compressed once per part, not once per answer.
struct DeflatedPiece {
  std::string bytes;
  TextSum sum;
};

DeflatedPiece deflatePiece(std::string_view text);

// Appends `next` to `whole`: bytes laid end to end, sums combined.
void appendPiece(DeflatedPiece& whole, const DeflatedPiece& next);

// The head of a gzip member (no name, no time), before its pieces.
std::string_view gzipHead();

// What ends a gzip member after its pieces: the final empty block, then the
// CRC-32 and length of everything they hold.
std::string gzipEnding(TextSum sum);

// Whether an Accept-Encoding value lets the answer be gzip: `gzip` (or
// `x-gzip`, or `*` when gzip is not named) with a weight above zero.
bool acceptsGzip(std::string_view acceptEncoding);

}  // namespace lexora::http
