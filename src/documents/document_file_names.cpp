/*
 * Builds the PDF file names: a module document's name from its module id, the orientation's name
 * and an optional millisecond stamp, and the fixed synthesis, journal and team names, which carry
 * the profile's short code in lower case.
 */
#include "documents/document_file_names.h"

#include "core/profile.h"
#include "core/text.h"

namespace lexora::documents {

std::string lowerShortCode() { return core::lowerCase(core::appProfile().codeCourt); }

std::string moduleDocumentFileName(std::string_view moduleId, DocumentKind kind, Orientation orientation,
                                   std::optional<std::int64_t> savedAtMs) {
  // Only the blank form gets a prefix; a record sheet and a list of the same module and
  // orientation get the same name and differ only by the stamp.
  std::string name = kind == DocumentKind::Vierge ? "fiche-vierge-" : "";
  name.append(moduleId).append("-").append(orientationName(orientation));
  if (savedAtMs) name.append("-").append(std::to_string(*savedAtMs));
  return name + ".pdf";
}

std::string synthesisFileName(Orientation orientation) {
  return "Synthese-" + lowerShortCode() + "-" + std::string(orientationName(orientation)) + ".pdf";
}

std::string journalFileName(Orientation orientation) {
  return "Journal-Audit-SHA256-" + lowerShortCode() + "-" + std::string(orientationName(orientation)) + ".pdf";
}

std::string teamFileName(Orientation orientation) {
  return "Equipe-WiFi-" + lowerShortCode() + "-" + std::string(orientationName(orientation)) + ".pdf";
}

}  // namespace lexora::documents
