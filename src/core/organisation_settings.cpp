#include "core/organisation_settings.h"

#include <algorithm>
#include <array>
#include <string>

namespace lexora::core {

namespace {

enum class SettingType { Text, Flag, TextList };

struct SettingMember {
  std::string_view name;
  SettingType type;
};

constexpr auto kMembers = std::to_array<SettingMember>({
    {"nomOrganisme", SettingType::Text},      {"niveaux", SettingType::TextList},
    {"paysCode", SettingType::Text},          {"devise", SettingType::Text},
    {"mentionsDroite", SettingType::Text},    {"villeSignature", SettingType::Text},
    {"signataireTitre", SettingType::Text},   {"signataireNom", SettingType::Text},
    {"signataireFonction", SettingType::Text}, {"afficherLogo", SettingType::Flag},
    {"logoDataUrl", SettingType::Text},       {"apposerSignature", SettingType::Flag},
    {"signatureDataUrl", SettingType::Text},  {"apposerCachet", SettingType::Flag},
    {"cachetDataUrl", SettingType::Text},
});

bool hasType(const nlohmann::json& value, SettingType type) {
  switch (type) {
    case SettingType::Text:
      return value.is_string();
    case SettingType::Flag:
      return value.is_boolean();
    case SettingType::TextList:
      return value.is_array() && std::all_of(value.begin(), value.end(),
                                             [](const nlohmann::json& item) { return item.is_string(); });
  }
  return false;
}

std::string_view typeName(SettingType type) {
  switch (type) {
    case SettingType::Text:
      return "un texte";
    case SettingType::Flag:
      return "un booléen";
    case SettingType::TextList:
      return "une liste de textes";
  }
  return "";
}

// The member of that name, or nullptr when the record does not define it.
const SettingMember* memberNamed(std::string_view name) {
  const auto found = std::ranges::find(kMembers, name, &SettingMember::name);
  return found == kMembers.end() ? nullptr : &*found;
}

}  // namespace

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

nlohmann::json structureWithDefaults(const nlohmann::json& stored) {
  nlohmann::json structure = defaultStructure();
  if (!stored.is_object()) return structure;
  for (const auto& [key, value] : stored.items()) {
    const SettingMember* member = memberNamed(key);
    if (member == nullptr || hasType(value, member->type)) structure[key] = value;
  }
  return structure;
}

Status checkStructure(const nlohmann::json& structure) {
  if (!structure.is_object()) return Error{"Paramètres invalides : un objet est attendu."};
  for (const auto& member : kMembers) {
    const auto found = structure.find(member.name);
    if (found != structure.end() && !hasType(*found, member.type)) {
      return Error{"Paramètres invalides : « " + std::string(member.name) + " » doit être " +
                   std::string(typeName(member.type)) + "."};
    }
  }
  return Done{};
}

}  // namespace lexora::core
