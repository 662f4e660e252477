#pragma once

#include "core/schema.h"
#include "core/timestamps.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace lexora::core {

// A reference code: prefix, "-", the local year, "-", the last four digits of
// the clock in milliseconds (DOS-2026-1234). Codes are not unique by design.
std::string proposedCode(std::string_view prefix, TimePoint now);

// The value a new record's form proposes for a field (its `auto` rule, or the
// form default: first option, today for a date, else empty).
nlohmann::json proposedValue(const FieldDefinition& field, TimePoint now);

// A number as JSON: an integer when it is whole, so stored amounts read 250000.
nlohmann::json numberJson(double value);

// The value of a computed field from the other values of the record.
double computedValue(const ComputedFormula& formula, const nlohmann::json& record);

// Recomputes every computed field of the module into the record.
void applyComputedFields(const ModuleDefinition& module, nlohmann::json& record);

// Records of this status, which only an import brings, count in totals of
// records but never in sums of money. The host hands it to the interface
// with each sum's formula.
inline constexpr std::string_view kCancelledStatus = "Annulée";

// The value of an indicator card over the given records.
double evaluateIndicator(const IndicatorDefinition& indicator,
                         const std::vector<nlohmann::json>& records);

}  // namespace lexora::core
