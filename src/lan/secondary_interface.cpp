/*
 * Serves the browser interface to devices on the network. Paths that look like pages get
 * index.html with a marker placed in its head. Other paths are looked up in the resource table by
 * name. Paths containing ".." and names that are not in the table get 404.
 */
#include "lan/secondary_interface.h"

namespace lexora::lan {

namespace {

constexpr std::string_view kEntryPage = "/index.html";
constexpr std::string_view kJoinPage = "/rejoindre-equipe";
constexpr std::string_view kHeadEnd = "</head>";

bool isEntryPath(std::string_view path) {
  // The join page and any path below it, such as "/rejoindre-equipe/abc", are pages.
  if (path == "/" || path == kJoinPage) return true;
  if (path.starts_with(kJoinPage) && path.substr(kJoinPage.size()).starts_with("/")) return true;
  // So is any path whose last segment has no dot: "/equipe/membres" gets the entry page, "/app.js"
  // does not. With no slash at all, npos + 1 wraps to 0 and the whole path is checked.
  return path.substr(path.rfind('/') + 1).find('.') == std::string_view::npos;
}

HttpResponse entryPage(ResourceTable interface) {
  const Resource* page = findResource(interface, kEntryPage);
  if (page == nullptr) return {.status = 404, .body = "index.html introuvable"};
  return {.status = 200, .contentType = "text/html; charset=utf-8", .body = markedEntryPage(page->bytes)};
}

}  // namespace

std::string markedEntryPage(std::string_view page) {
  std::string marked;
  marked.reserve(page.size() + kWifiHostMarker.size());
  bool found = false;
  // The marker goes before every "</head>": "<head></head><body>" becomes "<head>", the marker,
  // then "</head><body>".
  for (auto at = page.find(kHeadEnd); at != std::string_view::npos; at = page.find(kHeadEnd)) {
    marked.append(page.substr(0, at)).append(kWifiHostMarker).append(kHeadEnd);
    page.remove_prefix(at + kHeadEnd.size());
    found = true;
  }
  marked.append(page);
  // A page without a head still carries the marker, at its end.
  if (!found) marked.append(kWifiHostMarker);
  return marked;
}

HttpResponse secondaryInterfaceFile(ResourceTable interface, std::string_view path) {
  if (isEntryPath(path)) return entryPage(interface);
  std::string_view name = path;
  while (name.starts_with('/')) name.remove_prefix(1);
  // Leading slashes are stripped first, so "//app.js" looks up "/app.js"; any ".." is refused
  // outright.
  if (name.find("..") != std::string_view::npos) return plainStatus(404);
  const Resource* file = findResource(interface, "/" + std::string(name));
  if (file == nullptr) return plainStatus(404);
  return {.status = 200, .contentType = std::string(mediaTypeFor(file->path)), .body = std::string(file->bytes)};
}

}  // namespace lexora::lan
