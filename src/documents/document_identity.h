#pragma once

#include "documents/a4_document.h"

#include <nlohmann/json.hpp>

namespace lexora::documents {

// What a document prints of the organisation record (`structure`), read over
// its defaults, so a missing or mistyped member prints its default.
DocumentIdentity documentIdentity(const nlohmann::json& settings);

}  // namespace lexora::documents
