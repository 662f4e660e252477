#pragma once

#include <span>
#include <string_view>

namespace lexora::http {

// One file of the built interface, carried inside the executable.
struct Resource {
  std::string_view path;  // from the interface root: "/index.html", "/assets/…"
  std::string_view bytes;
};

using ResourceTable = std::span<const Resource>;

// The resource at exactly that path, or nullptr.
const Resource* findResource(ResourceTable table, std::string_view path);

// The media type of a served file, from the ending of its name compared in
// lower case; "application/octet-stream" when the ending is not known.
std::string_view mediaTypeFor(std::string_view path);

}  // namespace lexora::http
