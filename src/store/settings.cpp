/*
 * Reads and stores the organisation record as the "structure" value of the parametres table
 * through RecordStore, filling in defaults on reading.
 */
#include "store/settings.h"

#include "core/json_members.h"
#include "core/organisation_settings.h"

namespace lexora::store {

Result<nlohmann::json> readStructure(RecordStore& store) {
  // A read failure is passed on. A missing value reaches structureWithDefaults as JSON null.
  auto stored = store.readValue("parametres", "structure");
  if (!stored) return stored.failure();
  return core::structureWithDefaults(stored->value_or(nlohmann::json()));
}

Status saveStructure(RecordStore& store, const nlohmann::json& structure, std::string_view user) {
  // A structure that fails its check is returned as that failure and nothing is written. The
  // journal details carry the nomOrganisme text.
  if (auto checked = core::checkStructure(structure); !checked) return checked;
  return store.writeValue("parametres", "structure", structure,
                          RecordStore::JournalNote{std::string(user), "MAJ_PARAMETRES", "structure",
                                                   core::textMember(structure, "nomOrganisme")});
}

}  // namespace lexora::store
