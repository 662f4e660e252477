/*
 * Turns module definitions and record values into the short texts, alignments, colours and widths
 * that the phone list and the record sheet show. Labels and statuses go through ordered rule
 * tables whose patterns are folded the same way as the text they test. The first matching rule
 * wins, and a text no rule knows is cut to its first word when that word is long enough.
 * phoneColumns and sheetWidths walk a module's columns or fields in their defined order. Each
 * column key must name a field of the module, or columnField throws std::logic_error.
 */
#include "core/list_rules.h"

#include "core/amounts.h"
#include "core/characters.h"
#include "core/numbers.h"
#include "core/text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

namespace lexora::core {

namespace {

using nlohmann::json;

// Lower case without accents: the tests below match "Réf." and "REF." alike.
std::string folded(std::string_view text) { return stripAccents(lowerCase(text)); }

bool startsWithAny(std::string_view text, const std::vector<std::string_view>& prefixes) {
  // The text must already be folded. Each prefix is folded here, so rule tables can keep accents
  // and capitals.
  return std::ranges::any_of(prefixes, [text](std::string_view prefix) { return text.starts_with(folded(prefix)); });
}

// The first word of a text cut at any of the separators, or the whole text.
std::string_view firstWord(std::string_view text, const std::vector<std::string_view>& separators) {
  std::size_t end = text.size();
  // A missing separator gives npos, which never wins the minimum, so with none present the whole
  // text comes back; e.g. "Domaine du droit" with {" "} gives "Domaine".
  for (const std::string_view separator : separators) end = std::min(end, text.find(separator));
  return text.substr(0, end);
}

// Labels and statuses of at most 12 characters stay; a longer one gives its
// first word when that word is a reasonable abbreviation, else stays whole.
std::string shortened(std::string_view text, const std::vector<std::string_view>& separators,
                      std::size_t shortestWord) {
  constexpr std::size_t kLongest = 12;
  // Lengths count characters through characterCount, not bytes. Traces: "Partie adverse" (14) with
  // shortestWord 3 gives "Partie"; "En instruction" with shortestWord 4 stays whole because "En"
  // has only 2; "Mise en état" (12) stays as it is.
  if (characterCount(text) <= kLongest) return std::string(text);
  const std::string_view word = firstWord(text, separators);
  const std::size_t length = characterCount(word);
  return std::string(length >= shortestWord && length <= kLongest ? word : text);
}

// Text and number values name a record; anything else is blank.
std::string scalarText(const json& value) {
  if (value.is_string()) return std::string(trimText(value.get_ref<const std::string&>()));
  if (value.is_number()) return numberToText(value.get<double>());
  // Booleans, null, arrays and objects give an empty text, which recordLabel skips as blank.
  return {};
}

// The label without its parenthesised parts and with single blanks.
std::string withoutParentheses(std::string_view label) {
  std::string out;
  int depth = 0;
  // Nested parentheses are counted, so "A (b (c) d) E" gives "A E". A ')' with no open '(' is
  // kept, and an unclosed '(' drops the rest. Only spaces are collapsed: leading and repeated ones
  // are dropped as they come, trailing ones below, so "Durée (min)" gives "Durée".
  for (const char c : label) {
    if (c == '(') {
      ++depth;
    } else if (c == ')' && depth > 0) {
      --depth;
    } else if (depth == 0 && !(c == ' ' && (out.empty() || out.back() == ' '))) {
      out.push_back(c);
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

struct LabelRule {
  std::vector<std::string_view> patterns;
  std::string_view shortLabel;
  // Folded when tested; left empty, the rule matches by its patterns alone.
  std::string_view anywhere = {};  // also matches when the text holds it at any place
};

// Columns name fields of their module; a column without one is a defect of
// the module definition.
const FieldDefinition& columnField(const ModuleDefinition& module, std::string_view key) {
  const FieldDefinition* field = module.field(key);
  if (field == nullptr) throw std::logic_error("column without a field: " + std::string(key));
  return *field;
}

json storedValue(const json& record, std::string_view key) {
  if (!record.is_object()) return nullptr;
  const auto found = record.find(key);
  // A missing key and a non-object record both give null; the value found is returned by value, as
  // a copy.
  return found == record.end() ? json() : *found;
}

}  // namespace

std::string recordLabel(const json& record) {
  static constexpr auto kLabelKeyPrefixes = std::to_array<std::string_view>({"numero", "reference", "code"});
  if (!record.is_object()) return {};
  // Key prefixes are compared as written, case-sensitive and unfolded, so a key such as "Code"
  // does not count. A candidate whose value holds only blanks is passed over for the next one,
  // then for id.
  for (const auto& [key, value] : record.items()) {
    const bool candidate = std::ranges::any_of(
        kLabelKeyPrefixes, [name = std::string_view(key)](std::string_view prefix) { return name.starts_with(prefix); });
    if (!candidate) continue;
    std::string text = scalarText(value);
    if (!text.empty()) return text;
  }
  // A numeric id is turned into text by numberToText; an absent or non-scalar id gives an empty
  // label.
  return scalarText(storedValue(record, "id"));
}

std::string_view alignmentName(Alignment alignment) {
  switch (alignment) {
    case Alignment::Left:
      return "left";
    case Alignment::Right:
      return "right";
    case Alignment::Center:
      return "center";
  }
  // Reached only for a value outside the enumerators.
  return "left";
}

Alignment columnAlignment(const FieldDefinition& field) {
  // The amount test comes first, so any field isAmountField accepts is right-aligned whatever its
  // type.
  if (isAmountField(field.cle, field.type) || field.type == FieldType::Entier) return Alignment::Right;
  if (field.type == FieldType::Statut || field.type == FieldType::Date) return Alignment::Center;
  return Alignment::Left;
}

std::string shortColumnLabel(const FieldDefinition& field) {
  static const std::vector<LabelRule> kRules = {
      {{"Statut"}, "Statut"},
      {{"Immatriculation"}, "Véhicule"},
      {{"Numéro", "N°", "Référence", "Réf."}, "Réf."},
      {{"Catégorie"}, "Cat."},
      {{"Conducteur"}, "Conducteur"},
      {{"Date"}, "Date"},
      {{"Montant réellement versé", "Versé"}, "Versé"},
      {{"Montant attendu", "Attendu"}, "Attendu"},
      {{"Reste à verser"}, "Arriéré", "arriéré"},
      {{"Solde"}, "Solde"},
      {{"Coût"}, "Coût"},
      {{"Montant", "Total"}, "Montant"},
      {{"Prix", "Valeur"}, "Prix"},
  };
  // Status fields skip the table whatever their label says.
  if (field.type == FieldType::Statut) return "Statut";
  const std::string label = withoutParentheses(field.libelle);
  const std::string key = folded(label);
  // Rule order matters: the two specific amount rules come before the generic Montant rule, which
  // would otherwise take "Montant attendu". Traces: "Réf. dossier" starts with the folded "Réf."
  // and gives "Réf."; "Durée (min)" loses its parentheses, matches nothing and stays "Durée";
  // "Tarif encaissé" matches nothing and is cut to "Tarif".
  for (const LabelRule& rule : kRules) {
    const bool holds = !rule.anywhere.empty() && key.find(folded(rule.anywhere)) != std::string::npos;
    if (holds || startsWithAny(key, rule.patterns)) return std::string(rule.shortLabel);
  }
  return shortened(label, {" "}, 3);
}

std::vector<PhoneColumn> phoneColumns(const ModuleDefinition& module) {
  const auto& listed = module.colonnes;
  if (listed.empty()) return {};
  std::optional<std::string_view> status;
  std::optional<std::string_view> amount;
  // Every column is looked up, so a key without a field throws even when it would not be shown.
  // The amount is never taken from index 0, the column that is always shown first.
  for (std::size_t k = 0; k < listed.size(); ++k) {
    const FieldDefinition& field = columnField(module, listed[k]);
    if (!status && field.type == FieldType::Statut) status = listed[k];
    if (!amount && k > 0 && isAmountField(field.cle, field.type)) amount = listed[k];
  }

  std::vector<std::string_view> taken{listed.front()};
  const auto isTaken = [&taken](std::string_view key) { return std::ranges::find(taken, key) != taken.end(); };
  // With a status, two places are filled before the status is added as the third; without one,
  // there are three ordinary places.
  const std::size_t places = status ? 2 : 3;
  for (const std::string_view key : listed) {
    if (taken.size() >= places) break;
    if (key != status && key != amount && !isTaken(key)) taken.push_back(key);
  }
  // Traces with columns [ref, date, client, fee, statut], fee an amount: two places, the ordinary
  // fill gives [ref, date], the amount replaces date, and the status is appended, giving [ref,
  // fee, statut]. Without the status column, [ref, date, client] becomes [ref, date, fee].
  if (amount) {
    // The first column always stands, so with two places or more the amount
    // replaces an ordinary column, never the first.
    if (taken.size() < places) {
      taken.push_back(*amount);
    } else {
      taken.back() = *amount;
    }
  }
  // A status that is itself the first column is already taken and is not added twice, which can
  // leave only two columns.
  if (status && taken.size() < 3 && !isTaken(*status)) taken.push_back(*status);

  std::vector<PhoneColumn> columns;
  for (const std::string_view key : taken) {
    const FieldDefinition& field = columnField(module, key);
    columns.push_back({.cle = key, .shortLabel = shortColumnLabel(field), .alignment = columnAlignment(field)});
  }
  return columns;
}

std::string shortStatusLabel(std::string_view status) {
  static const std::vector<LabelRule> kRules = {
      {{"conforme", "en règle"}, "Conforme"},
      {{"acquisition"}, "Acquisition"},
      {{"partiel"}, "Partiel"},
      {{"réparation", "garage", "immobilis", "maintenance"}, "Réparation"},
      {{"déclaré", "signalé"}, "Déclaré"},
      {{"versée", "contribution vers"}, "Versée"},
      {{"versé", "encaissé", "soldé"}, "Versé"},
      {{"clos", "clôturé", "archivé", "résolu", "terminé"}, "Clos"},
      {{"en service", "actif", "active", "exploitation"}, "Actif"},
      {{"attente", "à valider", "à prévoir"}, "En attente"},
      {{"en cours", "suivi"}, "En cours"},
      {{"retard", "impayé", "arriéré", "échu"}, "Retard"},
      {{"annulé", "rejeté", "suspendu", "résilié"}, "Annulé"},
      {{"payé", "réglé"}, "Payé"},
      {{"validé", "confirmé", "approuvé"}, "Validé"},
  };
  const std::string_view trimmed = trimText(status);
  if (trimmed.empty()) return std::string(kMissingValue);
  const std::string key = folded(trimmed);
  // Patterns match anywhere in the folded status and the first rule wins, so order settles
  // overlaps: "versée" is tested before "versé", and "Partiellement versé" gives "Partiel".
  // Traces: "En cours d'apurement" gives "En cours"; "Soldée" holds the folded "soldé" and gives
  // "Versé"; "Prêt à plaider" matches nothing and gives its first word, "Prêt".
  for (const LabelRule& rule : kRules) {
    const bool matches = std::ranges::any_of(
        rule.patterns, [&key](std::string_view pattern) { return key.find(folded(pattern)) != std::string::npos; });
    if (matches) return std::string(rule.shortLabel);
  }
  // Separators include the no-break space, en and em dashes and the slash. A first word must have
  // four characters to stand in for the whole, so "Signifié par huissier" gives "Signifié".
  return shortened(trimmed, {" ", "\t", "\u00A0", "-", "\u2013", "\u2014", "/"}, 4);
}

std::string_view statusColourName(StatusColour colour) {
  switch (colour) {
    case StatusColour::Green:
      return "green";
    case StatusColour::Orange:
      return "orange";
    case StatusColour::Red:
      return "red";
    case StatusColour::Grey:
      return "grey";
    case StatusColour::Blue:
      return "blue";
  }
  // Reached only for a value outside the enumerators.
  return "blue";
}

StatusColour statusColour(std::string_view status) {
  struct ColourRule {
    std::vector<std::string_view> words;
    StatusColour colour;
  };
  // Accented and plain spellings are both listed where a status may carry either.
  static const std::vector<ColourRule> kRules = {
      {{"pay", "valid", "term", "actif", "service", "confirm", "conform", "vers"}, StatusColour::Green},
      {{"attent", "cours", "bas", "planif", "garage", "répar", "repar", "partiel", "acquis", "déclar", "declar",
        "suivi"},
       StatusColour::Orange},
      {{"annul", "rejet", "retard", "suspend", "impay"}, StatusColour::Red},
      {{"archiv", "clos", "clôtur"}, StatusColour::Grey},
  };
  // Only lower-cased, not accent-stripped, which is why the tables list both spellings. Tables are
  // tried in order, the first whose words match wins, and Blue is the result when none does:
  // "Rendez-vous confirmé" is green, "En cours d'apurement" orange, "Archivé" grey and "Renvoyée"
  // blue.
  const std::string lower = lowerCase(status);
  for (const ColourRule& rule : kRules) {
    if (containsAny(lower, rule.words)) return rule.colour;
  }
  return StatusColour::Blue;
}

// Every value other than Full is named "half".
std::string_view sheetWidthName(SheetWidth width) { return width == SheetWidth::Full ? "full" : "half"; }

std::vector<SheetWidth> sheetWidths(const ModuleDefinition& module, const json& record, std::string_view currency) {
  // Measured on the value as displayValue shows it with the currency, so a currency label can push
  // a short amount past the limit.
  constexpr std::size_t kLongestHalfText = 26;
  std::vector<SheetWidth> widths(module.champs.size(), SheetWidth::Full);
  std::optional<std::size_t> waiting;  // a half-width item looking for a partner
  for (std::size_t k = 0; k < module.champs.size(); ++k) {
    const FieldDefinition& field = module.champs[k];
    const bool half = field.type != FieldType::Textarea &&
                      characterCount(displayValue(field, storedValue(record, field.cle), currency)) <= kLongestHalfText;
    // A field that cannot be half clears the waiting index, so halves pair only with a neighbour.
    // Trace: short, textarea, short, short, short gives full, full, half, half, full. The first
    // short loses its partner to the textarea, and the last is left alone.
    if (!half) {
      waiting.reset();
    } else if (waiting) {
      widths[*waiting] = SheetWidth::Half;
      widths[k] = SheetWidth::Half;
      waiting.reset();
    } else {
      waiting = k;
    }
  }
  return widths;
}

}  // namespace lexora::core
