#pragma once

#include "core/schema.h"

#include <optional>
#include <string_view>

namespace lexora::core {

// The `id` of a record text that needs neither parsing nor writing again: a
// flat JSON object written as the store writes records (no blank, members in
// name order, integers or shortest decimals, only the short escapes \" \\ \b
// \f \n \r \t) that checkRecordShape, checkRecordId and storedRecordVersion
// accept, with a non-empty text `id`. Such a text is exactly what parsing and
// writing it again would give. nullopt for any other text, which is not
// refused for that: the general path decides on it.
std::optional<std::string_view> plainRecordId(const ModuleDefinition& module, std::string_view text);

}  // namespace lexora::core
