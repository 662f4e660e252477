#include "http/gzip_stream.h"

#include "core/characters.h"
#include "core/text.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

namespace lexora::http {

namespace {

// The fastest level: the first snapshot of a base is deflated whole while a
// device waits (10 000 rows in about 50 ms against 120 at the default level),
// for a body a sixth larger.
constexpr int kLevel = 1;

// A deflate stream without zlib's or gzip's own framing: the member's head
// and ending are written here, around pieces made apart.
class RawDeflater {
 public:
  RawDeflater() {
    if (deflateInit2(&stream_, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::runtime_error("deflateInit2");
    }
  }
  RawDeflater(const RawDeflater&) = delete;
  RawDeflater& operator=(const RawDeflater&) = delete;
  ~RawDeflater() { deflateEnd(&stream_); }

  // All of `text`, then a sync flush: the output ends on a byte boundary
  // with no final block.
  std::string deflateAll(std::string_view text) {
    std::string out;
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    std::size_t left = text.size();
    int flush = Z_NO_FLUSH;
    for (;;) {
      const auto step = static_cast<uInt>(std::min<std::size_t>(left, std::numeric_limits<uInt>::max()));
      stream_.avail_in = step;
      left -= step;
      if (left == 0) flush = Z_SYNC_FLUSH;
      do {
        const std::size_t used = out.size();
        const uLong room = deflateBound(&stream_, stream_.avail_in) + 16;
        out.resize(used + room);
        stream_.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        stream_.avail_out = static_cast<uInt>(room);
        deflate(&stream_, flush);
        out.resize(used + room - stream_.avail_out);
      } while (stream_.avail_out == 0 || stream_.avail_in > 0);
      if (flush == Z_SYNC_FLUSH) return out;
    }
  }

 private:
  z_stream stream_{};
};

std::uint32_t crcOf(std::string_view text) {
  uLong crc = crc32(0, nullptr, 0);
  while (!text.empty()) {
    const auto step = static_cast<uInt>(std::min<std::size_t>(text.size(), std::numeric_limits<uInt>::max()));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(text.data()), step);
    text.remove_prefix(step);
  }
  return static_cast<std::uint32_t>(crc);
}

void appendLittleEndian(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xff);
}

bool sameCoding(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return core::lowerAscii(x) == core::lowerAscii(y);
         });
}

// Whether a `q=` weight is above zero; a malformed one counts as one, as if
// it were absent.
bool weightAboveZero(std::string_view parameters) {
  while (!parameters.empty()) {
    const std::size_t end = parameters.find(';');
    const std::string_view parameter = core::trimText(parameters.substr(0, end));
    parameters = end == std::string_view::npos ? std::string_view() : parameters.substr(end + 1);
    if (parameter.size() < 2 || core::lowerAscii(parameter[0]) != 'q' || parameter[1] != '=') continue;
    const std::string_view value = parameter.substr(2);
    if (value.empty() || value[0] != '0') return true;
    return value.find_first_not_of("0.") != std::string_view::npos;
  }
  return true;
}

}  // namespace

TextSum followedBy(TextSum first, TextSum second) {
  return {.crc = static_cast<std::uint32_t>(
              crc32_combine(first.crc, second.crc, static_cast<z_off_t>(second.length))),
          .length = first.length + second.length};
}

DeflatedPiece deflatePiece(std::string_view text) {
  RawDeflater deflater;
  return {.bytes = deflater.deflateAll(text), .sum = {.crc = crcOf(text), .length = text.size()}};
}

void appendPiece(DeflatedPiece& whole, const DeflatedPiece& next) {
  whole.bytes += next.bytes;
  whole.sum = followedBy(whole.sum, next.sum);
}

std::string_view gzipHead() {
  // Magic, deflate, no flags, no time, no extra flags, unknown system.
  static constexpr char kHead[] = {'\x1f', '\x8b', '\x08', '\0', '\0', '\0', '\0', '\0', '\0', '\xff'};
  return {kHead, sizeof kHead};
}

std::string gzipEnding(TextSum sum) {
  // A final fixed-Huffman block holding only its end code.
  std::string ending = {'\x03', '\0'};
  appendLittleEndian(ending, sum.crc);
  appendLittleEndian(ending, static_cast<std::uint32_t>(sum.length));
  return ending;
}

bool acceptsGzip(std::string_view acceptEncoding) {
  std::optional<bool> gzip;
  std::optional<bool> any;
  while (!acceptEncoding.empty()) {
    const std::size_t end = acceptEncoding.find(',');
    const std::string_view element = acceptEncoding.substr(0, end);
    acceptEncoding = end == std::string_view::npos ? std::string_view() : acceptEncoding.substr(end + 1);
    const std::size_t semicolon = element.find(';');
    const std::string_view coding = core::trimText(element.substr(0, semicolon));
    const bool weighted = semicolon == std::string_view::npos || weightAboveZero(element.substr(semicolon + 1));
    if (sameCoding(coding, "gzip") || sameCoding(coding, "x-gzip")) {
      gzip = gzip.value_or(false) || weighted;
    } else if (coding == "*") {
      any = weighted;
    }
  }
  return gzip.value_or(any.value_or(false));
}

}  // namespace lexora::http
