/*
 * Looks up embedded interface files by exact path and picks a Content-Type from a file's ending.
 */
#include "lan/resource_table.h"

#include <algorithm>
#include <array>
#include <string>

namespace lexora::lan {

namespace {

struct MediaType {
  std::string_view ending;
  std::string_view type;
};

constexpr std::array<MediaType, 11> kMediaTypes{{
    {".html", "text/html; charset=utf-8"},
    {".js", "application/javascript; charset=utf-8"},
    {".mjs", "application/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".json", "application/json; charset=utf-8"},
    {".woff2", "font/woff2"},
    {".ico", "image/x-icon"},
}};

}  // namespace

const Resource* findResource(ResourceTable table, std::string_view path) {
  // A linear scan with an exact, case-sensitive match; the pointer returned points into the table.
  const auto found = std::find_if(table.begin(), table.end(),
                                  [&](const Resource& resource) { return resource.path == path; });
  return found == table.end() ? nullptr : &*found;
}

std::string_view mediaTypeFor(std::string_view path) {
  // An ASCII lowercase copy lets "LOGO.PNG" match ".png". No ending is a suffix of another, so the
  // order of kMediaTypes does not change the result.
  std::string lower(path);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  for (const auto& media : kMediaTypes) {
    if (lower.ends_with(media.ending)) return media.type;
  }
  // Any ending not in the table is sent as a generic byte stream.
  return "application/octet-stream";
}

}  // namespace lexora::lan
