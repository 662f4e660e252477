#include "core/record_checks.h"

#include "core/numbers.h"

#include <cmath>
#include <string>

namespace lexora::core {

namespace {

// How a member is named to the user: its label when the module has it.
std::string memberName(const ModuleDefinition& module, std::string_view key) {
  const FieldDefinition* field = module.field(key);
  return "« " + std::string(field != nullptr ? field->libelle : key) + " »";
}

bool withinNumberBound(double number) { return std::isfinite(number) && std::fabs(number) < kMaxRecordNumber; }

Status checkValue(const ModuleDefinition& module, std::string_view key, const nlohmann::json& value) {
  const auto refused = [&](std::string_view what) {
    return Error{"le champ " + memberName(module, key) + " " + std::string(what)};
  };
  if (value.is_object() || value.is_array() || value.is_binary()) {
    return refused("doit être un texte, un nombre, un booléen ou vide (ni liste ni objet).");
  }
  if (value.is_string()) {
    if (value.get_ref<const std::string&>().size() > kMaxRecordTextBytes) {
      return refused("dépasse " + std::to_string(kMaxRecordTextBytes / 1024) + " Ko.");
    }
    if (!isNumberField(module.field(key))) return Done{};
  }
  if (value.is_number() || value.is_string()) {
    const auto number = readNumber(value);
    // A computed field is worked out from bounded operands, and may reach
    // twice the bound (the agreed fee minus a negative payment): it need only
    // be a finite number. A number too large for a double reads as nothing;
    // a text that is not a number is kept as typed.
    const FieldDefinition* field = module.field(key);
    const bool computed = field != nullptr && field->calcule.has_value();
    if ((value.is_number() && !number) || (number && !computed && !withinNumberBound(*number))) {
      return refused("doit rester inférieur à 1 000 000 000 000 000 en valeur absolue.");
    }
  }
  return Done{};
}

}  // namespace

bool isNumberField(const FieldDefinition* field) {
  return field != nullptr && (field->type == FieldType::Montant || field->type == FieldType::Entier ||
                              field->type == FieldType::Calcule);
}

Status checkRecordShape(const ModuleDefinition& module, const nlohmann::json& record) {
  if (!record.is_object()) return Error{"un objet est attendu."};
  if (record.size() > kMaxRecordMembers) {
    return Error{"trop de champs (" + std::to_string(kMaxRecordMembers) + " au plus)."};
  }
  std::size_t bytes = 0;
  for (const auto& [key, value] : record.items()) {
    if (key.size() > kMaxRecordKeyBytes) {
      return Error{"nom de champ trop long (" + std::to_string(kMaxRecordKeyBytes) + " caractères au plus)."};
    }
    // Counted as written: the name, its quotes and colon, the value.
    bytes += key.size() + 4 + (value.is_string() ? value.get_ref<const std::string&>().size() : 24);
    if (key == kRecordVersionKey) continue;
    if (auto checked = checkValue(module, key, value); !checked) return checked;
  }
  if (bytes > kMaxRecordBytes) return Error{"la fiche dépasse " + std::to_string(kMaxRecordBytes / (1024 * 1024)) + " Mo."};
  return Done{};
}

Status checkRecordId(std::string_view id) {
  if (id.size() > kMaxRecordIdBytes) {
    return Error{"identifiant trop long (" + std::to_string(kMaxRecordIdBytes) + " caractères au plus)."};
  }
  return Done{};
}

std::optional<std::int64_t> storedRecordVersion(const nlohmann::json& record) {
  const auto found = record.find(kRecordVersionKey);
  if (found == record.end() || found->is_null()) return 0;
  std::int64_t version = 0;
  if (found->is_number_unsigned()) {
    const auto number = found->get<std::uint64_t>();
    if (number >= static_cast<std::uint64_t>(kMaxRecordVersion)) return std::nullopt;
    version = static_cast<std::int64_t>(number);
  } else if (found->is_number_integer()) {
    version = found->get<std::int64_t>();
  } else if (found->is_number_float()) {
    // Compared as doubles first: converting 1e300 to an integer is undefined.
    const double number = found->get<double>();
    if (!(number >= 1 && number < static_cast<double>(kMaxRecordVersion)) || number != std::trunc(number)) {
      return std::nullopt;
    }
    version = static_cast<std::int64_t>(number);
  } else {
    return std::nullopt;
  }
  if (version < 1 || version >= kMaxRecordVersion) return std::nullopt;
  return version;
}

}  // namespace lexora::core
