#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lexora::core {

struct Country {
  std::string_view nom;
  std::string_view code;            // ISO 3166 alpha-2
  std::string_view indicatif;       // dialling code, "+242"
  std::string_view devise;          // ISO 4217 code
  std::string_view deviseAffichee;  // label printed after amounts
};

// The supported countries, in the order of the drop-downs.
const std::vector<Country>& countries();

// The country with this code; "République du Congo" for any other code.
const Country& countryByCode(std::string_view code);

// "Gabon (+241 — FCFA)": how a country shows in drop-downs.
std::string countryOptionLabel(const Country& country);

}  // namespace lexora::core
