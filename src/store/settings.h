#pragma once

#include "core/result.h"
#include "store/record_store.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace lexora::store {

// The organisation record as stored, laid over the defaults.
Result<nlohmann::json> readStructure(RecordStore& store);

// Stores the organisation record with its MAJ_PARAMETRES journal entry;
// refuses one whose fields are not of their type (core::checkStructure).
Status saveStructure(RecordStore& store, const nlohmann::json& structure, std::string_view user);

}  // namespace lexora::store
