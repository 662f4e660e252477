#pragma once

#include "core/schema.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace lexora::documents {

// A field's label as a summary line shows it: parenthesised parts, trailing
// separators and one trailing small word removed ("Durée (min)" -> "Durée",
// "Client / " -> "Client"); a kilometre count reads "Kilométrage"; when
// nothing is left, the label as defined.
std::string summaryLabel(std::string_view key, std::string_view libelle);

// The plain-text description of one record shared through WhatsApp: a bold
// first line "*<organisation> — <central object>*", then "- <label> : <value>"
// for every amount field and every field with a value, in definition order,
// lines joined by a line feed. `settings` is the organisation record, laid
// over its defaults here; a record that is not an object has no values.
std::string recordSummary(const core::ModuleDefinition& module, const nlohmann::json& record,
                          const nlohmann::json& settings);

}  // namespace lexora::documents
