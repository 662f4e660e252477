/*
 * Builds the WhatsApp link for one record. The module and record are looked up, and a record of
 * the other mode (training or real) is treated as missing. The summary is composed from the record
 * and the organisation structure, then wrapped in a link.
 */
#include "host/host_commands_whatsapp.h"

#include "core/json_members.h"
#include "core/schema.h"
#include "documents/record_summary.h"
#include "documents/whatsapp_link.h"
#include "store/settings.h"

#include <string>

namespace lexora::host {

Result<Json> recordWhatsAppLink(const CommandCall& call) {
  const std::string& moduleId = textArgument(call, "moduleId");
  const core::ModuleDefinition* module = core::moduleById(moduleId);
  if (module == nullptr) return Error{"Module inconnu : " + moduleId + "."};
  // A failed read returns its error; a read that finds nothing leads to the not-found reply below.
  auto record = call.services.store.readOne(module->table, textArgument(call, "id"));
  if (!record) return record.failure();
  const bool training = call.arguments.at("entrainement").get<bool>();
  if (!*record || core::flagMember(**record, "est_formation") != training) {
    return Error{"Enregistrement introuvable."};
  }
  auto settings = store::readStructure(call.services.store);
  if (!settings) return settings.failure();
  return Json(documents::whatsAppLink(documents::recordSummary(*module, **record, *settings)));
}

}  // namespace lexora::host
