/*
 * Builds the organisation record that the interface edits: defaults taken from one country, with
 * the stored record laid over them member by member. countryHeader writes the header text that the
 * defaults use, so both give the same wording.
 */
#include "core/organisation_settings.h"

#include <string>

namespace lexora::core {

std::string countryHeader(const Country& country) {
  return std::string(country.nom) + "\nDevise : " + std::string(country.deviseAffichee) + " (" +
         std::string(country.devise) + ")";
}

nlohmann::json defaultStructure() {
  const Country& country = countryByCode("CG");
  return {{"nomOrganisme", "Mon Entreprise"},
          {"niveaux", nlohmann::json::array()},
          {"paysCode", country.code},
          {"devise", country.deviseAffichee},
          {"mentionsDroite", countryHeader(country)},
          {"villeSignature", "Brazzaville"},
          {"signataireTitre", ""},
          {"signataireNom", ""},
          {"signataireFonction", "Le Responsable"},
          {"afficherLogo", false},
          {"apposerSignature", false},
          {"apposerCachet", false}};
}

// This is a shallow overlay: each stored member replaces the whole default value, a stored null
// included, and members the defaults lack are kept.
nlohmann::json structureWithDefaults(const nlohmann::json& stored) {
  nlohmann::json structure = defaultStructure();
  if (!stored.is_object()) return structure;
  for (const auto& [key, value] : stored.items()) structure[key] = value;
  return structure;
}

}  // namespace lexora::core
