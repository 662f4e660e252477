#pragma once

#include "core/schema.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace lexora::core {

// What lists, record sheets and documents show for a missing value.
inline constexpr std::string_view kMissingValue = "—";

// An amount for display: rounded to the whole unit (halves upward), digits
// grouped by three with blanks, then a blank and the currency label.
// A value that is not a JSON number counts 0: 1234567 -> "1 234 567 FCFA".
std::string formatAmount(const nlohmann::json& value, std::string_view currency = "FCFA");

// Whether a field holds an amount of the organisation's currency: every
// montant field, and calcule or entier fields whose key names money
// (reste_a_payer) unless it names a count, a rate or a duration.
bool isAmountField(std::string_view key, FieldType type);

// How a stored value reads in lists, record sheets and documents; a null
// stored value is a missing one and shows "—".
std::string displayValue(const FieldDefinition& field, const nlohmann::json& stored, std::string_view currency);

}  // namespace lexora::core
