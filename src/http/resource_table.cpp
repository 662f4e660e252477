/*
 * Looks up the interface files carried in the executable and picks the Content-Type for a served
 * path. findResource scans the table for an exact path match, and mediaTypeFor lowers the path's
 * ASCII letters and tests each known ending in table order, falling back to the generic binary
 * type.
 */
#include "http/resource_table.h"

#include <algorithm>
#include <array>
#include <string>

namespace lexora::http {

namespace {

// Pairs a name ending, dot included, with the Content-Type value written for files that end with
// it.
struct MediaType {
  std::string_view ending;
  std::string_view type;
};

// What Vite puts in dist/ (pages, scripts, styles, icons, the Roboto files as
// .ttf), and the other kinds a build may come to hold.
constexpr std::array<MediaType, 19> kMediaTypes{{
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
    {".woff", "font/woff"},
    {".ttf", "font/ttf"},
    {".otf", "font/otf"},
    {".ico", "image/x-icon"},
    {".webp", "image/webp"},
    {".gif", "image/gif"},
    {".map", "application/json; charset=utf-8"},
    {".txt", "text/plain; charset=utf-8"},
    {".webmanifest", "application/manifest+json"},
}};

}  // namespace

// A linear scan with exact, case-sensitive comparison; with duplicate paths the first wins, and
// the pointer stays valid as long as the table's storage does.
const Resource* findResource(ResourceTable table, std::string_view path) {
  const auto found = std::find_if(table.begin(), table.end(),
                                  [&](const Resource& resource) { return resource.path == path; });
  return found == table.end() ? nullptr : &*found;
}

std::string_view mediaTypeFor(std::string_view path) {
  std::string lower(path);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    // Only A–Z are lowered and every other byte, UTF-8 included, is kept, so "/Logo.PNG" becomes
    // "/logo.png" and matches ".png".
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  for (const auto& media : kMediaTypes) {
    if (lower.ends_with(media.ending)) return media.type;
  }
  return "application/octet-stream";
}

}  // namespace lexora::http
