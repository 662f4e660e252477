#pragma once

#include "http/http_response.h"
#include "http/resource_table.h"

#include <string>
#include <string_view>

namespace lexora::team {

// Tells the interface it runs on a collaborator's device.
inline constexpr std::string_view kTeamHostMarker = R"(<meta name="talmor-wifi-host" content="1" />)";

// The entry page with the marker before every "</head>", or at its end when
// it has none.
std::string markedEntryPage(std::string_view page);

// What the local-network server answers to GET (or HEAD) of a path outside
// its routes: the marked entry page for "/", the join pages and every page of
// the single-page interface (no "." in the last segment); else the embedded
// file of that name, 404 when there is none or the name holds "..".
http::HttpResponse secondaryInterfaceFile(http::ResourceTable interface, std::string_view path);

}  // namespace lexora::team
