/*
 * Looks up the static module definitions: fields by key, the status field, modules by id or by
 * table, and the stored names of field types. Every lookup is a linear scan that returns the first
 * match, or nullptr when there is none.
 */
#include "core/schema.h"

#include <algorithm>

namespace lexora::core {

std::string_view fieldTypeName(FieldType type) {
  switch (type) {
    case FieldType::Texte:
      return "texte";
    case FieldType::Date:
      return "date";
    case FieldType::Select:
      return "select";
    case FieldType::Statut:
      return "statut";
    case FieldType::Montant:
      return "montant";
    case FieldType::Entier:
      return "entier";
    case FieldType::Textarea:
      return "textarea";
    case FieldType::Calcule:
      return "calcule";
  }
  // This is reached only by a value outside the enumeration, which then reads as texte.
  return "texte";
}

const FieldDefinition* ModuleDefinition::field(std::string_view key) const {
  const auto found = std::ranges::find(champs, key, &FieldDefinition::cle);
  // The pointer addresses an element of champs, so it stays valid only as long as the module does.
  return found == champs.end() ? nullptr : &*found;
}

const FieldDefinition* ModuleDefinition::statusField() const {
  const auto found = std::ranges::find(champs, FieldType::Statut, &FieldDefinition::type);
  return found == champs.end() ? nullptr : &*found;
}

const ModuleDefinition* moduleById(std::string_view id) {
  const auto& all = modules();
  const auto found = std::ranges::find(all, id, &ModuleDefinition::id);
  return found == all.end() ? nullptr : &*found;
}

const ModuleDefinition* moduleByTable(std::string_view table) {
  const auto& all = modules();
  const auto found = std::ranges::find(all, table, &ModuleDefinition::table);
  return found == all.end() ? nullptr : &*found;
}

bool isModuleTable(std::string_view table) { return moduleByTable(table) != nullptr; }

}  // namespace lexora::core
