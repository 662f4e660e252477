/*
 * Derives the values the host writes into records itself: proposed values for a new record's
 * fields, computed fields and indicator totals. Members are read through readNumber, so a missing
 * or unreadable member counts as 0. Computed results are written back through numberJson, so whole
 * amounts stay integers.
 */
#include "core/record_rules.h"

#include "core/dates.h"
#include "core/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace lexora::core {

namespace {

std::string_view statusText(const nlohmann::json& record) {
  const auto found = record.find("statut");
  if (found == record.end() || !found->is_string()) return {};
  return found->get_ref<const std::string&>();
}

double numberOrZero(const nlohmann::json& record, std::string_view key) {
  const auto found = record.find(key);
  if (found == record.end()) return 0;
  const auto number = readNumber(*found);
  return number && std::isfinite(*number) ? *number : 0;
}

}  // namespace

std::string proposedCode(std::string_view prefix, TimePoint now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  // localtime_r fills the caller's tm, so concurrent calls share no static buffer; the year taken
  // is the local one.
  localtime_r(&seconds, &local);
  const auto millis = now.time_since_epoch().count();
  char text[64];
  // Only the last four digits of the tick count are kept, zero-padded: a count ending in 81234
  // gives "-1234", and one ending in 0007 gives "-0007".
  std::snprintf(text, sizeof text, "-%04d-%04lld", local.tm_year + 1900,
                static_cast<long long>(millis % 10000));
  return std::string(prefix) + text;
}

nlohmann::json proposedValue(const FieldDefinition& field, TimePoint now) {
  switch (field.autoRule) {
    case AutoRule::Code:
      return proposedCode(field.codePrefix, now);
    case AutoRule::Today:
      return businessDate(now);
    case AutoRule::None:
      break;
  }
  // This is reached only when the field has no auto rule, so a Code or Today rule wins over the
  // field's type.
  if ((field.type == FieldType::Select || field.type == FieldType::Statut) &&
      !field.options.empty()) {
    return std::string(field.options.front());
  }
  if (field.type == FieldType::Date) return businessDate(now);
  return "";
}

nlohmann::json numberJson(double value) {
  // 9e15 stays under 2^53, where every whole double is exact and fits int64. So 250000.0 becomes
  // 250000 and -0.0 becomes 0, while 2.5 and 1e16 stay doubles.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15) {
    return static_cast<std::int64_t>(value);
  }
  return value;
}

double computedValue(const ComputedFormula& formula, const nlohmann::json& record) {
  return std::max(0.0, numberOrZero(record, formula.minuend) - numberOrZero(record, formula.subtrahend));
}

void applyComputedFields(const ModuleDefinition& module, nlohmann::json& record) {
  for (const auto& field : module.champs) {
    // Fields are taken in champs order, so a formula that reads an earlier computed field sees its
    // freshly computed value.
    if (field.calcule) record[std::string(field.cle)] = numberJson(computedValue(*field.calcule, record));
  }
}

double evaluateIndicator(const IndicatorDefinition& indicator,
                         const std::vector<nlohmann::json>& records) {
  switch (indicator.kind) {
    case IndicatorKind::CountAll:
      return static_cast<double>(records.size());
    case IndicatorKind::CountStatus:
      return static_cast<double>(std::count_if(records.begin(), records.end(), [&](const auto& r) {
        // A missing or non-text statut reads as empty text, and matches only an empty
        // statusOption.
        return statusText(r) == indicator.statusOption;
      }));
    case IndicatorKind::SumAmount: {
      double sum = 0;
      for (const auto& record : records) {
        if (statusText(record) != kCancelledStatus) sum += numberOrZero(record, indicator.sumField);
      }
      return sum;
    }
  }
  return 0;
}

}  // namespace lexora::core
