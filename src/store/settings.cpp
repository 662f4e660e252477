#include "store/settings.h"

#include "core/organisation_settings.h"

namespace lexora::store {

Result<nlohmann::json> readStructure(RecordStore& store) {
  auto stored = store.readValue("parametres", "structure");
  if (!stored) return stored.failure();
  return core::structureWithDefaults(stored->value_or(nlohmann::json()));
}

Status saveStructure(RecordStore& store, const nlohmann::json& structure, std::string_view user) {
  if (!structure.is_object()) return Error{"Paramètres invalides : un objet est attendu."};
  const auto name = structure.find("nomOrganisme");
  const std::string details = name != structure.end() && name->is_string() ? name->get<std::string>() : "";
  return store.writeValue("parametres", "structure", structure,
                          RecordStore::JournalNote{std::string(user), "MAJ_PARAMETRES", "structure",
                                                   details});
}

}  // namespace lexora::store
