/*
 * Turns stored field values into display text and decides which fields hold money. isAmountField
 * classifies a field by its type and by keyword lists matched against the lowercased key.
 * displayValue then picks one of three forms: formatAmount for money, a grouped whole number for
 * entier fields, or the value's own trimmed text, with kMissingValue for null or blank values.
 */
#include "core/amounts.h"

#include "core/characters.h"
#include "core/numbers.h"
#include "core/text.h"

#include <algorithm>
#include <array>

namespace lexora::core {

namespace {

// Keys that name a count, a rate, a duration or a score: never money.
constexpr auto kNotAmountWords = std::to_array<std::string_view>(
    {"pct", "pourcent", "taux", "nb_", "nombre_", "quantite", "qte", "duree", "mois", "jour", "heure", "age", "note",
     "score", "km", "kilometr", "annee"});

// Keys that name money.
constexpr auto kAmountWords = std::to_array<std::string_view>(
    {"montant", "solde", "total", "verse", "attendu", "arriere", "avance", "cout", "prix", "valeur", "recette",
     "charge", "benefice", "marge", "reste", "acompte", "tarif", "frais", "cotisation", "offrande", "dime", "loyer",
     "salaire", "caution", "plafond", "contrib", "part_proprietaire", "part_conducteur", "part_chauffeur",
     "part_controleur", "penalite", "amende"});

// A stored value as the interface writes it into text.
std::string valueText(const nlohmann::json& value) {
  // Strings come back exactly as stored; arrays and objects fall through to their JSON dump.
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return numberToText(value.get<double>());
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  return value.dump();
}

}  // namespace

std::string formatAmount(const nlohmann::json& value, std::string_view currency) {
  const double number = value.is_number() ? value.get<double>() : 0.0;
  std::string text = groupWholeNumber(roundHalfUp(number));
  text.append(" ").append(currency);
  return text;
}

bool isAmountField(std::string_view key, FieldType type) {
  if (type == FieldType::Montant) return true;
  const std::string lower = lowerAscii(key);
  // The exclusion list is checked first, so a key that names both a rate and money, such as one
  // holding taux beside frais, is not an amount.
  if (containsAny(lower, kNotAmountWords)) return false;
  // Apart from montant, only calcule and entier fields can count as amounts; a texte, date or
  // select field never does.
  return (type == FieldType::Calcule || type == FieldType::Entier) && containsAny(lower, kAmountWords);
}

std::string displayValue(const FieldDefinition& field, const nlohmann::json& stored, std::string_view currency) {
  // Amount fields return here before the missing-value test, so they never show the dash: a value
  // readNumber cannot read shows as 0 followed by the currency.
  if (isAmountField(field.cle, field.type)) return formatAmount(readNumber(stored).value_or(0.0), currency);
  if (stored.is_null() || (stored.is_string() && trimText(stored.get_ref<const std::string&>()).empty())) {
    return std::string(kMissingValue);
  }
  if (field.type == FieldType::Entier) {
    // An entier value that readNumber cannot read falls through and shows as its text.
    if (const auto number = readNumber(stored)) return groupWholeNumber(roundHalfUp(*number));
  }
  const std::string text = valueText(stored);
  const std::string_view trimmed = trimText(text);
  return trimmed.empty() ? std::string(kMissingValue) : std::string(trimmed);
}

}  // namespace lexora::core
