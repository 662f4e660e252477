#pragma once

#include "store/record_store.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace lexora::backup {

// A payload as texts: the row texts of each module table whose member is an
// array, in module order, and the `structure` when it is an object.
struct PayloadTexts {
  std::vector<store::RecordStore::ModuleRowTexts> tables;
  std::optional<nlohmann::json> structure;
};

// Splits a payload written as this program writes it (compact JSON, member
// names without escapes, each named once, rows that are flat objects)
// without building a JSON value per record; the rows themselves are checked
// by the store. nullopt for any other text, which is not refused for that:
// the general JSON parser then decides on it.
std::optional<PayloadTexts> splitPayload(std::string_view text);

}  // namespace lexora::backup
