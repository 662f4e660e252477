/*
 * Builds the plain-text summary of one record. recordSummary walks the module's fields in order
 * and calls summaryLabel for each label and core::displayValue for each value. summaryLabel first
 * checks for a kilometre count. Otherwise it runs a fixed pipeline: remove parenthesised parts,
 * collapse blanks, drop trailing separators, drop one trailing small word, then collapse again.
 * The organisation name and currency come from the settings merged with their defaults.
 */
#include "documents/record_summary.h"

#include "core/amounts.h"
#include "core/organisation_settings.h"
#include "core/text.h"

#include <algorithm>
#include <array>

namespace lexora::documents {

namespace {

// dropTrailingSeparators removes one of these per pass and repeats until a pass removes nothing,
// so a chain such as "Client / - " is stripped down to "Client".
constexpr auto kTrailingSeparators = std::to_array<std::string_view>({"...", "…", "/", "&", "-", ",", ":", ";"});

// These are compared with the lower-cased last word; both the straight and the curly apostrophe
// forms of the elided articles are listed.
constexpr auto kSmallWords = std::to_array<std::string_view>(
    {"au", "aux", "de", "du", "des", "d'", "d’", "l'", "l’", "la", "le", "les", "et", "ou", "en", "pour", "par", "sur",
     "avec"});

// Keys of a price per kilometre rather than a count of kilometres.
constexpr auto kPriceWords = std::to_array<std::string_view>({"tarif", "prix", "cout", "montant"});

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool isAsciiAlphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether `word` appears in `text` between characters that are not ASCII
// letters or digits ("km", "km_parcourus", "Distance (km)").
bool containsWord(std::string_view text, std::string_view word) {
  // The search resumes one byte past each hit, so a later hit is still tried after an embedded one
  // fails. Example: "kms_km" fails at 0 because "s" follows, then matches at 4 between "_" and the
  // end.
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const bool startsWord = at == 0 || !isAsciiAlphanumeric(text[at - 1]);
    const std::size_t end = at + word.size();
    if (startsWord && (end == text.size() || !isAsciiAlphanumeric(text[end]))) return true;
  }
  return false;
}

bool isKilometreCount(std::string_view key, std::string_view libelle) {
  // Key and label are lower-cased and accent-stripped, so "Kilomètres" matches "kilometr". The
  // price words are looked for in the key only: "tarif_km" mentions km but is a price, so the
  // result is false.
  const std::string lowerKey = core::stripAccents(core::lowerCase(key));
  const std::string lowerLabel = core::stripAccents(core::lowerCase(libelle));
  const bool aboutKilometres = contains(lowerKey, "kilometr") || contains(lowerLabel, "kilometr") ||
                               containsWord(lowerKey, "km") || containsWord(lowerLabel, "km");
  return aboutKilometres && std::none_of(kPriceWords.begin(), kPriceWords.end(),
                                         [&](std::string_view word) { return contains(lowerKey, word); });
}

// Runs of blanks reduced to one, then trimmed.
std::string collapseSpaces(std::string_view text) {
  std::string out;
  for (char c : text) {
    // This skips a blank at the start and any blank after a blank; only the space character is
    // treated as a blank.
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(c);
  }
  // The loop leaves at most one trailing space, so a single pop is enough.
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Every "(...)" with the blanks before it; an unclosed "(" stays.
std::string withoutParentheses(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('(', at);
    const std::size_t close = open == std::string_view::npos ? open : text.find(')', open);
    // With no "(" or no ")" after it, the rest is copied as is. Example: "Durée (min) totale"
    // becomes "Durée" plus " totale", that is "Durée totale".
    if (close == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    at = close + 1;
  }
  out.append(text.substr(at));
  return out;
}

void dropTrailingSeparators(std::string& text) {
  // Spaces are trimmed before every check, so separators hidden behind blanks are still found.
  for (bool dropped = true; dropped;) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    dropped = false;
    for (const std::string_view separator : kTrailingSeparators) {
      if (text.ends_with(separator)) {
        text.resize(text.size() - separator.size());
        dropped = true;
        break;
      }
    }
  }
}

void dropTrailingSmallWord(std::string& text) {
  // Only the last word is tested, and only once. A one-word label has no space and is kept whole,
  // so "Client de" gives "Client" but "de" stays "de".
  const std::size_t space = text.rfind(' ');
  if (space == std::string::npos) return;
  const std::string lastWord = core::lowerCase(std::string_view(text).substr(space + 1));
  if (std::find(kSmallWords.begin(), kSmallWords.end(), lastWord) != kSmallWords.end()) text.resize(space);
}

bool hasValue(const nlohmann::json& value) {
  if (value.is_null()) return false;
  // Null and blank-only text count as no value; numbers, booleans and zero do count.
  return !value.is_string() || !core::trimText(value.get_ref<const std::string&>()).empty();
}

}  // namespace

std::string summaryLabel(std::string_view key, std::string_view libelle) {
  if (isKilometreCount(key, libelle)) return "Kilométrage";
  std::string label = collapseSpaces(withoutParentheses(libelle));
  dropTrailingSeparators(label);
  dropTrailingSmallWord(label);
  label = collapseSpaces(label);
  // When stripping leaves nothing, as with "(optionnel)", the label is returned as defined.
  return label.empty() ? std::string(libelle) : label;
}

std::string recordSummary(const core::ModuleDefinition& module, const nlohmann::json& record,
                          const nlohmann::json& settings) {
  // Merging with the defaults is what lets the next lines read "devise" and "nomOrganisme"
  // directly.
  const nlohmann::json structure = core::structureWithDefaults(settings);
  const std::string currency = structure.at("devise").get<std::string>();
  std::string summary = "*" + structure.at("nomOrganisme").get<std::string>() + " — " +
                        std::string(module.objetCentral) + "*";
  // A null value stands in for absent keys; hasValue rejects it, yet amount fields still pass it
  // to displayValue.
  const nlohmann::json missing;
  for (const core::FieldDefinition& field : module.champs) {
    const auto found = record.find(std::string(field.cle));
    const nlohmann::json& value = found != record.end() ? *found : missing;
    // Amount fields are listed even when absent or blank; every other field needs a value.
    if (!core::isAmountField(field.cle, field.type) && !hasValue(value)) continue;
    summary += "\n- " + summaryLabel(field.cle, field.libelle) + " : " + core::displayValue(field, value, currency);
  }
  return summary;
}

}  // namespace lexora::documents
