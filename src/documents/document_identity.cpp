/*
 * Reads what a document prints of the organisation out of the settings JSON. The structure is
 * first merged over its defaults, then each member is read as text or as a flag into the identity,
 * and the levels are copied as a list.
 */
#include "documents/document_identity.h"

#include "core/json_members.h"
#include "core/organisation_settings.h"

namespace lexora::documents {

DocumentIdentity documentIdentity(const nlohmann::json& settings) {
  // Everything below reads this defaulted copy; at("niveaux") throws when the member is absent, so
  // it depends on the defaults supplying it.
  const nlohmann::json structure = core::structureWithDefaults(settings);
  using core::flagMember;
  using core::textMember;
  DocumentIdentity identity{.nomOrganisme = textMember(structure, "nomOrganisme"),
                            .mentionsDroite = textMember(structure, "mentionsDroite"),
                            .afficherLogo = flagMember(structure, "afficherLogo"),
                            .logoDataUrl = textMember(structure, "logoDataUrl"),
                            .apposerSignature = flagMember(structure, "apposerSignature"),
                            .signatureDataUrl = textMember(structure, "signatureDataUrl"),
                            .apposerCachet = flagMember(structure, "apposerCachet"),
                            .cachetDataUrl = textMember(structure, "cachetDataUrl"),
                            .villeSignature = textMember(structure, "villeSignature"),
                            .signataireFonction = textMember(structure, "signataireFonction"),
                            .signataireTitre = textMember(structure, "signataireTitre"),
                            .signataireNom = textMember(structure, "signataireNom"),
                            .devise = textMember(structure, "devise")};
  // Each level must be a JSON string, since get<std::string>() throws on any other type; levels
  // keep their order, and blank ones are kept here for the header to skip.
  for (const auto& level : structure.at("niveaux")) identity.niveaux.push_back(level.get<std::string>());
  return identity;
}

}  // namespace lexora::documents
