// What the host hands the interface so that it re-derives no rule: column
// alignments, the status sums leave out, country headers.

#include "host/public_data.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <stdexcept>
#include <string>

namespace lexora::host {
namespace {

using Json = nlohmann::json;

// Finds a field by its cle in a module's champs; a missing key throws, which fails the test.
const Json& fieldNamed(const Json& module, const std::string& key) {
  for (const Json& field : module.at("champs")) {
    if (field.at("cle") == key) return field;
  }
  throw std::logic_error("no field " + key);
}

TEST(PublicData, EveryFieldCarriesItsColumnAlignment) {
  // Every field of every module must name one of the three alignments; the map below then pins
  // chosen fields, keyed by module index and field key.
  const Json modules = modulesJson();
  for (const Json& module : modules) {
    for (const Json& field : module.at("champs")) {
      EXPECT_TRUE(field.at("alignement") == "left" || field.at("alignement") == "right" ||
                  field.at("alignement") == "center")
          << field;
    }
  }
  const std::map<std::pair<int, std::string>, std::string> expected = {
      {{0, "code_dossier"}, "left"},      {{0, "date_ouverture"}, "center"}, {{0, "statut"}, "center"},
      {{1, "frais_deplacement"}, "right"}, {{2, "duree_minutes"}, "right"}, {{3, "montant_attendu"}, "right"},
      {{3, "reste_a_payer"}, "right"},     {{3, "client_dossier"}, "left"},  {{4, "nombre_pieces"}, "right"},
      {{4, "observations"}, "left"},
  };
  for (const auto& [place, alignment] : expected) {
    EXPECT_EQ(fieldNamed(modules.at(place.first), place.second).at("alignement"), alignment) << place.second;
  }
}

TEST(PublicData, SumsNameTheStatusTheyLeaveOut) {
  // Indicators of the module at index 3: the first sums montant_verse while leaving out records
  // whose status is Annulée, and the third counts one status option.
  const Json indicators = modulesJson().at(3).at("indicateurs");
  EXPECT_EQ(indicators.at(0).at("formule"),
            Json({{"type", "somme"}, {"champ", "montant_verse"}, {"statutExclu", "Annulée"}}));
  EXPECT_EQ(indicators.at(2).at("formule"), Json({{"type", "statut"}, {"option", "Provision reçue"}}));
}

TEST(PublicData, CountriesCarryTheHeaderTheyWrite) {
  const Json countries = countriesJson();
  // 13 countries; each header is the country name, a newline, then the currency and its code in
  // brackets.
  ASSERT_EQ(countries.size(), 13u);
  EXPECT_EQ(countries.at(0).at("mentionsDroite"), "Cameroun\nDevise : FCFA (XAF)");
  EXPECT_EQ(countries.at(10).at("mentionsDroite"), "Sénégal\nDevise : FCFA (XOF)");
  EXPECT_EQ(countries.at(12).at("mentionsDroite"), "République démocratique du Congo\nDevise : CDF (CDF)");
}

}  // namespace
}  // namespace lexora::host
