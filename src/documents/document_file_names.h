#pragma once

#include "documents/a4_document.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lexora::documents {

// The application's short code in lower case, as file names carry it ("lex").
std::string lowerShortCode();

// A module document's PDF: "<id>-<o>-<ms>.pdf" when saved or opened at
// `savedAtMs` (milliseconds since 1970 UTC), "<id>-<o>.pdf" when shared
// (nullopt); a blank form's name starts with "fiche-vierge-".
std::string moduleDocumentFileName(std::string_view moduleId, DocumentKind kind, Orientation orientation,
                                   std::optional<std::int64_t> savedAtMs);

// "Synthese-lex-<o>.pdf", whatever the action.
std::string synthesisFileName(Orientation orientation);

// "Journal-Audit-SHA256-lex-<o>.pdf", whatever the action.
std::string journalFileName(Orientation orientation);

// "Equipe-WiFi-lex-<o>.pdf", whatever the action.
std::string teamFileName(Orientation orientation);

}  // namespace lexora::documents
