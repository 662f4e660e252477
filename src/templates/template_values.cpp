/*
 * Resolves a template's placeholders into text for one record. Each name is folded by
 * placeholderKey, then placeholderValue picks a source by its form: a "?" question looks up the
 * answers, the "aujourdhui" forms use the context's date, "cabinet." reads the organisation
 * record, "dossier." reads the linked file through the first module's fields, and any other name
 * is a field of the record's own module. isKnownPlaceholder runs the same lookups on empty records
 * to tell whether a name could resolve for some record.
 */
#include "templates/template_values.h"

#include "core/amounts.h"
#include "core/countries.h"
#include "core/text.h"
#include "documents/amount_words.h"

#include <array>

namespace lexora::templates {

namespace {

// These prefixes are compared with folded keys, so they are lowercase and unaccented; a template's
// "Dossier." or "Cabinet." matches them too.
constexpr std::string_view kLinkedFilePrefix = "dossier.";
constexpr std::string_view kSettingsPrefix = "cabinet.";
constexpr std::string_view kInWordsSuffix = ".lettres";

// Indexed by month minus one in longDate.
constexpr auto kMonthNames = std::to_array<std::string_view>({"janvier", "février", "mars", "avril", "mai", "juin",
                                                              "juillet", "août", "septembre", "octobre",
                                                              "novembre", "décembre"});

// The names settingValue answers; isKnownPlaceholder checks this list instead of calling
// settingValue, so the two must name the same settings.
constexpr auto kSettingNames = std::to_array<std::string_view>(
    {"nom", "ville", "pays", "devise", "signataire", "fonction", "mentions"});

// Returns the first field in definition order whose key or label folds to the same key, so a
// template may name a field by either; nullptr when none does.
const core::FieldDefinition* fieldNamed(const core::ModuleDefinition& module, std::string_view key) {
  for (const core::FieldDefinition& field : module.champs) {
    if (placeholderKey(field.cle) == key || placeholderKey(field.libelle) == key) return &field;
  }
  return nullptr;
}

// A missing member, or one that is not a string, reads as empty text rather than failing.
std::string structureText(const nlohmann::json& structure, const char* member) {
  const auto found = structure.find(member);
  return found != structure.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Maps a setting name to a member of the organisation record, and nullopt for names outside the
// list; "pays" goes through the country table by its code.
std::optional<std::string> settingValue(const nlohmann::json& structure, std::string_view name) {
  if (name == "nom") return structureText(structure, "nomOrganisme");
  if (name == "ville") return structureText(structure, "villeSignature");
  if (name == "devise") return structureText(structure, "devise");
  if (name == "fonction") return structureText(structure, "signataireFonction");
  if (name == "mentions") return structureText(structure, "mentionsDroite");
  if (name == "pays") return std::string(core::countryByCode(structureText(structure, "paysCode")).nom);
  if (name == "signataire") {
    const std::string title = structureText(structure, "signataireTitre");
    const std::string person = structureText(structure, "signataireNom");
    // Joins with one space only when both parts exist: title T and name N give "T N", while an
    // empty title gives "N" alone.
    return title.empty() || person.empty() ? title + person : title + " " + person;
  }
  return std::nullopt;
}

// Null is empty, and a string is empty when it holds only blanks; any other JSON value, such as a
// number or a boolean, counts as text.
bool hasText(const nlohmann::json& value) {
  if (value.is_null()) return false;
  return !value.is_string() || !core::trimText(value.get_ref<const std::string&>()).empty();
}

// A field of one record, as displayed or, after ".lettres", in words.
std::optional<std::string> recordValue(const core::ModuleDefinition& module, const nlohmann::json& record,
                                       std::string_view key, std::string_view currency) {
  // For a key "x.lettres" the field "x" is looked up and words are asked for; the suffix is
  // allowed only on amount fields, so on any other field the result is nullopt.
  const bool inWords = key.ends_with(kInWordsSuffix);
  const core::FieldDefinition* field = fieldNamed(module, inWords ? key.substr(0, key.size() - kInWordsSuffix.size()) : key);
  if (field == nullptr) return std::nullopt;
  const bool amount = core::isAmountField(field->cle, field->type);
  if (inWords && !amount) return std::nullopt;
  const auto found = record.find(std::string(field->cle));
  // A field missing from the record is treated as null.
  const nlohmann::json value = found != record.end() ? *found : nlohmann::json();
  if (inWords) return documents::amountInWords(value, currency);
  // An empty non-amount field gives empty text without going through displayValue; amount fields
  // always go through it, or through amountInWords.
  if (!amount && !hasText(value)) return std::string();
  return core::displayValue(*field, value, currency);
}

// Linked files ("dossier.") are read with the first module's definition.
const core::ModuleDefinition& fileModule() { return core::modules().front(); }

}  // namespace

// Folds in order: trim, lowercase, strip accents, then drop straight and typographic apostrophes
// and squeeze each run of blanks into one space; "Aujourd’hui" gives "aujourdhui" and "Client   /
// X" gives "client / x".
std::string placeholderKey(std::string_view name) {
  const std::string folded = core::stripAccents(core::lowerCase(core::trimText(name)));
  std::string key;
  for (std::size_t at = 0; at < folded.size(); ++at) {
    const char c = folded[at];
    if (c == '\'') continue;
    // The typographic apostrophe takes three bytes in UTF-8; skipping two here plus the loop's
    // increment passes all three.
    if (folded.compare(at, 3, "’") == 0) {
      at += 2;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      // Leading blanks were trimmed away, so the key never starts with a space, and a run of
      // blanks adds a single one.
      if (!key.empty() && key.back() != ' ') key.push_back(' ');
      continue;
    }
    key.push_back(c);
  }
  return key;
}

// Only the exact form DD/MM/YYYY written with digits is rewritten; any other text comes back
// unchanged.
std::string longDate(std::string_view businessDate) {
  // Returns -1 on any non-digit, so the range checks below reject the date.
  const auto digits = [&](std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t at = from; at < from + count; ++at) {
      if (businessDate[at] < '0' || businessDate[at] > '9') return -1;
      value = value * 10 + (businessDate[at] - '0');
    }
    return value;
  };
  if (businessDate.size() != 10 || businessDate[2] != '/' || businessDate[5] != '/') return std::string(businessDate);
  const int day = digits(0, 2);
  const int month = digits(3, 2);
  // "01/12/2026" gives day 1 and month 12, hence "1er décembre 2026"; "1/12/2026" already failed
  // the length test and is returned as it is.
  if (day < 1 || month < 1 || month > 12 || digits(6, 4) < 0) return std::string(businessDate);
  return (day == 1 ? std::string("1er") : std::to_string(day)) + " " + std::string(kMonthNames[month - 1]) + " " +
         std::string(businessDate.substr(6));
}

// The question keeps its own case and accents, only trimmed, because answers are looked up by it
// as written; "?" followed only by blanks is not a question.
std::optional<std::string> placeholderQuestion(std::string_view name) {
  const std::string_view trimmed = core::trimText(name);
  if (!trimmed.starts_with('?')) return std::nullopt;
  const std::string_view question = core::trimText(trimmed.substr(1));
  if (question.empty()) return std::nullopt;
  return std::string(question);
}

std::optional<std::string> placeholderValue(const TemplateContext& context, std::string_view name) {
  // Questions are checked before any folding so their text reaches the answers map unchanged; an
  // unanswered question gives nullopt.
  if (const auto question = placeholderQuestion(name)) {
    const auto answer = context.answers.find(*question);
    if (answer == context.answers.end()) return std::nullopt;
    return answer->second;
  }
  const std::string key = placeholderKey(name);
  if (key == "aujourdhui") return context.today;
  if (key == "aujourdhui_long") return longDate(context.today);
  // The organisation's "devise" is the currency passed to amount display and to amounts in words.
  const std::string currency = structureText(context.structure, "devise");
  if (key.starts_with(kSettingsPrefix)) return settingValue(context.structure, std::string_view(key).substr(kSettingsPrefix.size()));
  if (key.starts_with(kLinkedFilePrefix)) {
    const std::string_view inFile = std::string_view(key).substr(kLinkedFilePrefix.size());
    // The field must exist in the first module even when no file is linked, so an unknown
    // "dossier." name stays nullopt rather than reading empty.
    if (!fieldNamed(fileModule(), inFile.ends_with(kInWordsSuffix) ? inFile.substr(0, inFile.size() - kInWordsSuffix.size()) : inFile)) {
      return std::nullopt;
    }
    // A known field of a file that is not found reads empty.
    if (!context.linkedFile) return std::string();
    return recordValue(fileModule(), *context.linkedFile, inFile, currency);
  }
  // Any name without a recognised prefix is a field of the record's own module.
  return recordValue(context.module, context.record, key, currency);
}

// Only the name's form and the module definitions decide here; no record, organisation or answer
// is consulted.
bool isKnownPlaceholder(std::string_view name) {
  if (placeholderQuestion(name)) return true;
  const std::string key = placeholderKey(name);
  if (key == "aujourdhui" || key == "aujourdhui_long") return true;
  if (key.starts_with(kSettingsPrefix)) {
    return std::ranges::find(kSettingNames, std::string_view(key).substr(kSettingsPrefix.size())) != kSettingNames.end();
  }
  // Giving the probe a linked file makes "dossier." names go through recordValue, which rejects
  // ".lettres" on a non-amount field; without it such a name would read as empty text and count as
  // known.
  const nlohmann::json empty = nlohmann::json::object();
  const TemplateContext probe{.module = fileModule(), .record = empty, .structure = {}, .today = {},
                              .linkedFile = empty, .answers = {}};
  if (key.starts_with(kLinkedFilePrefix)) return placeholderValue(probe, key).has_value();
  // The name is known when any module has a field answering it; a field absent from every module,
  // or ".lettres" on a non-amount field, is unknown.
  return std::ranges::any_of(core::modules(), [&](const core::ModuleDefinition& module) {
    return recordValue(module, empty, key, "").has_value();
  });
}

}  // namespace lexora::templates
