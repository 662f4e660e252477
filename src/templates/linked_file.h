#pragma once

#include "core/result.h"
#include "core/schema.h"
#include "store/record_store.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace lexora::templates {

// The module-1 file a hearing, fee agreement or deed names in its file field
// ("DOS-LEX-2026-01 · M. Mabiala"): the file of the same mode whose reference
// stands in that text as a whole word. Nullopt for a record of another module,
// an empty field or no such file.
Result<std::optional<nlohmann::json>> linkedFileRecord(store::RecordStore& store, const core::ModuleDefinition& module,
                                                       const nlohmann::json& record);

}  // namespace lexora::templates
