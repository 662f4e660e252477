/*
 * Serves the embedded interface to collaborators' browsers: page routes get index.html marked with
 * kTeamHostMarker, and other paths get the embedded file of that name.
 */
#include "team/team_interface.h"

namespace lexora::team {

namespace {

constexpr std::string_view kEntryPage = "/index.html";
constexpr std::string_view kJoinPage = "/rejoindre-equipe";
constexpr std::string_view kHeadEnd = "</head>";

bool isEntryPath(std::string_view path) {
  if (path == "/" || path == kJoinPage) return true;
  if (path.starts_with(kJoinPage) && path.substr(kJoinPage.size()).starts_with("/")) return true;
  // When the path has no '/', rfind gives npos and npos + 1 wraps to 0, so the whole path is the
  // last segment; "/projets/42" serves the entry page, "/app.js" a file.
  return path.substr(path.rfind('/') + 1).find('.') == std::string_view::npos;
}

http::HttpResponse entryPage(http::ResourceTable interface) {
  const http::Resource* page = findResource(interface, kEntryPage);
  if (page == nullptr) return {.status = 404, .body = "index.html introuvable"};
  return {.status = 200, .contentType = "text/html; charset=utf-8", .body = markedEntryPage(page->bytes)};
}

}  // namespace

std::string markedEntryPage(std::string_view page) {
  std::string marked;
  marked.reserve(page.size() + kTeamHostMarker.size());
  bool found = false;
  // Each pass searches what remains from its start, so every "</head>" gets the marker just before
  // it, as in "<head>" followed by the marker, then "</head>".
  for (auto at = page.find(kHeadEnd); at != std::string_view::npos; at = page.find(kHeadEnd)) {
    marked.append(page.substr(0, at)).append(kTeamHostMarker).append(kHeadEnd);
    page.remove_prefix(at + kHeadEnd.size());
    found = true;
  }
  marked.append(page);
  if (!found) marked.append(kTeamHostMarker);
  return marked;
}

http::HttpResponse secondaryInterfaceFile(http::ResourceTable interface, std::string_view path) {
  if (isEntryPath(path)) return entryPage(interface);
  std::string_view name = path;
  while (name.starts_with('/')) name.remove_prefix(1);
  // Any "..", even inside a name such as "a..b", is refused.
  if (name.find("..") != std::string_view::npos) return http::plainStatus(404);
  const http::Resource* file = findResource(interface, "/" + std::string(name));
  if (file == nullptr) return http::plainStatus(404);
  return {.status = 200, .contentType = std::string(http::mediaTypeFor(file->path)), .body = std::string(file->bytes)};
}

}  // namespace lexora::team
