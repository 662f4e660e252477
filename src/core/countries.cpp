/*
 * Holds the fixed list of supported countries and looks countries up by code. A lookup falls back
 * to one default entry, so it always returns a country, and the option label is built from that
 * entry's fields.
 */
#include "core/countries.h"

#include <algorithm>

namespace lexora::core {

namespace {

// This is an index into the list below, so it must follow that list's order; otherwise the
// fallback silently becomes another country.
constexpr std::size_t kFallbackIndex = 2;  // République du Congo

}  // namespace

const std::vector<Country>& countries() {
  // Built once on first call; callers keep references into it, and those stay valid for the rest
  // of the program.
  static const std::vector<Country> kCountries = {
      {"Cameroun", "CM", "+237", "XAF", "FCFA"},
      {"République centrafricaine", "CF", "+236", "XAF", "FCFA"},
      {"République du Congo", "CG", "+242", "XAF", "FCFA"},
      {"Gabon", "GA", "+241", "XAF", "FCFA"},
      {"Tchad", "TD", "+235", "XAF", "FCFA"},
      {"Bénin", "BJ", "+229", "XOF", "FCFA"},
      {"Burkina Faso", "BF", "+226", "XOF", "FCFA"},
      {"Côte d'Ivoire", "CI", "+225", "XOF", "FCFA"},
      {"Mali", "ML", "+223", "XOF", "FCFA"},
      {"Niger", "NE", "+227", "XOF", "FCFA"},
      {"Sénégal", "SN", "+221", "XOF", "FCFA"},
      {"Togo", "TG", "+228", "XOF", "FCFA"},
      {"République démocratique du Congo", "CD", "+243", "CDF", "CDF"},
  };
  return kCountries;
}

const Country& countryByCode(std::string_view code) {
  const auto& list = countries();
  // Exact, case-sensitive match on the code, so "cg" gets the fallback entry rather than a match.
  const auto found = std::find_if(list.begin(), list.end(), [code](const Country& c) { return c.code == code; });
  return found != list.end() ? *found : list[kFallbackIndex];
}

std::string countryOptionLabel(const Country& country) {
  std::string label(country.nom);
  label.append(" (").append(country.indicatif).append(" — ").append(country.deviseAffichee).append(")");
  return label;
}

}  // namespace lexora::core
