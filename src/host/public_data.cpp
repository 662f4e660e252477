/*
 * Turns the compiled-in profile, module definitions and country list into the JSON the interface
 * reads. Each field, indicator and document becomes an object with the keys the page uses. String
 * views are copied into owned strings for the Json values. Optional parts, such as a field without
 * an automatic rule or a computed formula, become null.
 */
#include "host/public_data.h"

#include "core/countries.h"
#include "core/list_rules.h"
#include "core/organisation_settings.h"
#include "core/profile.h"
#include "core/record_rules.h"
#include "documents/whatsapp_link.h"
#include "training/change_log.h"

#include <string>

namespace lexora::host {

namespace {

using Json = nlohmann::json;

// Copies each view into an owned string in a JSON array; an empty input gives [].
Json texts(const std::vector<std::string_view>& values) {
  Json list = Json::array();
  for (const auto value : values) list.push_back(std::string(value));
  return list;
}

// A code rule carries its prefix, e.g. {"code": "DOS"}; a today rule is the bare string
// "aujourdhui"; no rule gives null.
Json autoRuleJson(const core::FieldDefinition& field) {
  switch (field.autoRule) {
    case core::AutoRule::Code:
      return {{"code", std::string(field.codePrefix)}};
    case core::AutoRule::Today:
      return "aujourdhui";
    case core::AutoRule::None:
      break;
  }
  return nullptr;
}

// The computed field's formula, so the form recomputes it as the user types.
Json computedJson(const core::FieldDefinition& field) {
  // A field without a formula gives null; otherwise the two member names identify the fields it is
  // computed from.
  if (!field.calcule) return nullptr;
  return {{"minuend", std::string(field.calcule->minuend)},
          {"subtrahend", std::string(field.calcule->subtrahend)}};
}

// Its column's alignment goes with each field, so that no list re-derives it.
Json fieldJson(const core::FieldDefinition& field) {
  return {{"alignement", std::string(core::alignmentName(core::columnAlignment(field)))},
          {"calcule", computedJson(field)},
          {"cle", std::string(field.cle)},
          {"libelle", std::string(field.libelle)},
          {"type", std::string(core::fieldTypeName(field.type))},
          {"obligatoire", field.obligatoire},
          {"court", field.court},
          {"options", texts(field.options)},
          {"auto", autoRuleJson(field)}};
}

// A status count names the option it counts. A sum names the summed field and the cancelled status
// it excludes. CountAll falls through to {"type": "total"}.
Json formulaJson(const core::IndicatorDefinition& indicator) {
  switch (indicator.kind) {
    case core::IndicatorKind::CountStatus:
      return {{"type", "statut"}, {"option", std::string(indicator.statusOption)}};
    case core::IndicatorKind::SumAmount:
      return {{"type", "somme"},
              {"champ", std::string(indicator.sumField)},
              {"statutExclu", std::string(core::kCancelledStatus)}};
    case core::IndicatorKind::CountAll:
      break;
  }
  return {{"type", "total"}};
}

}  // namespace

// The maker's block and the change log for the current version go out with the profile, so the
// page shows them without another command.
Json profileJson() {
  const auto& profile = core::appProfile();
  return {{"nom", std::string(profile.nom)},
          {"finalite", std::string(profile.finalite)},
          {"identifiantPaquet", std::string(profile.identifiantPaquet)},
          {"version", std::string(profile.version)},
          {"codeCourt", std::string(profile.codeCourt)},
          {"editeur",
           {{"marque", std::string(core::makerBrand)},
            {"slogan", std::string(core::makerSlogan)},
            {"titreManager", std::string(core::managerTitle)},
            {"nomManager", std::string(core::managerName)},
            {"site", std::string(core::makerWebsite)},
            {"assistanceWhatsApp", documents::supportNumberForDisplay()}}},
          {"nouveautes", training::changeLogJson(profile.version)}};
}

// Each module carries its fields, columns, default sort, indicators and documents in one object;
// fields, indicators and documents keep their definition order.
Json moduleJson(const core::ModuleDefinition& module) {
  Json fields = Json::array();
  for (const auto& field : module.champs) fields.push_back(fieldJson(field));
  Json indicators = Json::array();
  for (const auto& indicator : module.indicateurs) {
    indicators.push_back({{"libelle", std::string(indicator.libelle)},
                          {"estMontant", indicator.estMontant},
                          {"formule", formulaJson(indicator)}});
  }
  Json documents = Json::array();
  for (const auto& document : module.documents) {
    documents.push_back({{"id", std::string(document.id)},
                         {"nom", std::string(document.nom)},
                         {"format", std::string(document.format)},
                         {"signable", document.signable}});
  }
  return {{"id", std::string(module.id)},
          {"nom", std::string(module.nom)},
          {"nomCourt", std::string(module.nomCourt)},
          {"icone", std::string(module.icone)},
          {"table", std::string(module.table)},
          {"objetCentral", std::string(module.objetCentral)},
          {"champs", std::move(fields)},
          {"colonnes", texts(module.colonnes)},
          {"triDefaut",
           {{"colonne", std::string(module.triDefaut.colonne)},
            {"sens", std::string(module.triDefaut.sens)}}},
          {"indicateurs", std::move(indicators)},
          {"documents", std::move(documents)}};
}

Json modulesJson() {
  Json list = Json::array();
  for (const auto& module : core::modules()) list.push_back(moduleJson(module));
  return list;
}

// mentionsDroite is the header text that countryHeader builds for the country.
Json countriesJson() {
  Json list = Json::array();
  for (const auto& country : core::countries()) {
    list.push_back({{"nom", std::string(country.nom)},
                    {"code", std::string(country.code)},
                    {"indicatif", std::string(country.indicatif)},
                    {"devise", std::string(country.devise)},
                    {"deviseAffichee", std::string(country.deviseAffichee)},
                    {"mentionsDroite", core::countryHeader(country)}});
  }
  return list;
}

}  // namespace lexora::host
