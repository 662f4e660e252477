/*
 * Settles how each cell of a list table is aligned and padded. sanitiseAlignment turns any JSON
 * into a global density plus bounded maps of column and cell overrides, and alignmentToJson writes
 * them back. resolveAlignment looks up the cell entry, then the column entry, then the defaults,
 * member by member. The set functions return edited copies through mergeInto, which applies the
 * same key and size rules as sanitising. densityMeasures and pdfCellSpace turn a density and a
 * vertical alignment into viewer padding and PDF spacing.
 */
#include "documents/table_alignment.h"

#include "core/characters.h"
#include "core/text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace lexora::documents {

namespace {

using nlohmann::json;
using OverrideMap = std::map<std::string, AlignmentOverride, std::less<>>;

// These are the candidate values wordMember tries, each matched by its name from the matching name
// function.
constexpr auto kHorizontals = std::to_array({Alignment::Left, Alignment::Center, Alignment::Right});
constexpr auto kVerticals = std::to_array({VerticalAlignment::Top, VerticalAlignment::Middle, VerticalAlignment::Bottom});
constexpr auto kDensities = std::to_array({Density::Compact, Density::Normal, Density::Confort});

// Field keys and type names are ASCII identifiers; only ASCII letters fold,
// as the interface folds them.
std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Only A–Z change; bytes outside ASCII, such as accented letters, pass through untouched.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool containsAny(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::ranges::any_of(words, [text](std::string_view word) { return text.find(word) != std::string_view::npos; });
}

bool startsWithAny(std::string_view text, std::initializer_list<std::string_view> prefixes) {
  return std::ranges::any_of(prefixes, [text](std::string_view prefix) { return text.starts_with(prefix); });
}

// Upper case is not tested because this runs on asciiLower output.
bool isWordCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The member `name` when it is a text naming one of `values`.
template <typename Value, std::size_t N, typename Name>
std::optional<Value> wordMember(const json& object, std::string_view name, const std::array<Value, N>& values,
                                Name valueName) {
  const auto found = object.find(name);
  // An absent or non-text member yields nothing, and so does a word that equals no value's name
  // exactly, case included.
  if (found == object.end() || !found->is_string()) return std::nullopt;
  const auto& word = found->get_ref<const std::string&>();
  for (const Value value : values) {
    if (valueName(value) == word) return value;
  }
  return std::nullopt;
}

AlignmentOverride sanitiseOverride(const json& value) {
  // A non-object gives an override with no members, which callers then treat as empty.
  if (!value.is_object()) return {};
  return {.h = wordMember(value, "h", kHorizontals, core::alignmentName),
          .v = wordMember(value, "v", kVerticals, verticalAlignmentName),
          .pad = wordMember(value, "pad", kDensities, densityName)};
}

bool acceptableKey(std::string_view key) { return !key.empty() && core::characterCount(key) <= kMaxKeyCharacters; }

// A JSON object's members are in ascending key order, so the entries kept
// past the bound are the first ones in that order.
OverrideMap sanitiseOverrides(const json& object, std::string_view name, std::size_t bound) {
  OverrideMap out;
  const auto found = object.find(name);
  if (found == object.end() || !found->is_object()) return out;
  for (const auto& [key, value] : found->items()) {
    // The bound is checked before each insertion, and rejected keys or empty overrides use no
    // slot. With bound 200 and 250 valid keys, the first 200 in key order are kept.
    if (out.size() >= bound) break;
    if (!acceptableKey(key)) continue;
    AlignmentOverride entry = sanitiseOverride(value);
    if (!entry.empty()) out.emplace(key, entry);
  }
  return out;
}

json overrideToJson(const AlignmentOverride& entry) {
  json out = json::object();
  // Only present members are written, so reading the JSON back gives the same override.
  if (entry.h) out["h"] = core::alignmentName(*entry.h);
  if (entry.v) out["v"] = verticalAlignmentName(*entry.v);
  if (entry.pad) out["pad"] = densityName(*entry.pad);
  return out;
}

json overridesToJson(const OverrideMap& entries) {
  json out = json::object();
  for (const auto& [key, entry] : entries) out[key] = overrideToJson(entry);
  return out;
}

const AlignmentOverride* entryAt(const OverrideMap& entries, std::string_view key) {
  const auto found = entries.find(key);
  // nullptr marks a missing entry; firstSet accepts nullptr for either level.
  return found == entries.end() ? nullptr : &found->second;
}

template <typename Member>
std::optional<Member> firstSet(const AlignmentOverride* cell, const AlignmentOverride* column,
                               std::optional<Member> AlignmentOverride::*member) {
  // The member pointer picks one member, so each member falls through on its own. For example, a
  // cell that sets only h and a column that sets v resolve to h from the cell and v from the
  // column.
  if (cell != nullptr && cell->*member) return cell->*member;
  if (column != nullptr && column->*member) return column->*member;
  return std::nullopt;
}

void mergeInto(OverrideMap& entries, std::string_view key, const AlignmentOverride& change, std::size_t bound) {
  if (!acceptableKey(key)) return;
  const auto found = entries.find(key);
  if (found == entries.end()) {
    // A new entry is added only when it has a member and the map is below its bound; an existing
    // entry is edited even when the map is full.
    if (!change.empty() && entries.size() < bound) entries.emplace(key, change);
    return;
  }
  AlignmentOverride& entry = found->second;
  // Only members present in the change are copied, so a change cannot clear a member that is
  // already set.
  if (change.h) entry.h = change.h;
  if (change.v) entry.v = change.v;
  if (change.pad) entry.pad = change.pad;
}

}  // namespace

std::string_view verticalAlignmentName(VerticalAlignment alignment) {
  switch (alignment) {
    case VerticalAlignment::Top:
      return "top";
    case VerticalAlignment::Middle:
      return "middle";
    case VerticalAlignment::Bottom:
      return "bottom";
  }
  // This is reached only by a value outside the enumerators, which falls back to the middle name.
  return "middle";
}

std::string_view densityName(Density density) {
  switch (density) {
    case Density::Compact:
      return "compact";
    case Density::Normal:
      return "normal";
    case Density::Confort:
      return "confort";
  }
  return "normal";
}

std::string cellKey(std::string_view rowId, std::string_view fieldKey) {
  std::string key;
  // The 2 reserves room for the "::" separator.
  key.reserve(rowId.size() + 2 + fieldKey.size());
  key.append(rowId).append("::").append(fieldKey);
  return key;
}

TableAlignmentSettings sanitiseAlignment(const json& value) {
  if (!value.is_object()) return {};
  // A missing or unrecognised density falls back to Normal; each map is sanitised with its own
  // entry bound.
  return {.densiteGlobale = wordMember(value, "densiteGlobale", kDensities, densityName).value_or(Density::Normal),
          .colonnes = sanitiseOverrides(value, "colonnes", kMaxColumnEntries),
          .cellules = sanitiseOverrides(value, "cellules", kMaxCellEntries)};
}

json alignmentToJson(const TableAlignmentSettings& settings) {
  return {{"densiteGlobale", densityName(settings.densiteGlobale)},
          {"colonnes", overridesToJson(settings.colonnes)},
          {"cellules", overridesToJson(settings.cellules)}};
}

json cellAlignmentToJson(const CellAlignment& alignment) {
  return {{"h", core::alignmentName(alignment.h)},
          {"v", verticalAlignmentName(alignment.v)},
          {"pad", densityName(alignment.pad)}};
}

Alignment defaultHorizontal(std::string_view fieldKey, std::string_view fieldType) {
  const std::string type = asciiLower(fieldType);
  const std::string key = asciiLower(fieldKey);
  bool numeric = false;
  // Stored numeric types always align right.
  if (type == "montant" || type == "decimal" || type == "entier") {
    numeric = true;
  } else if (type == "calcule") {
    // A computed field is right-aligned only when its key contains one of these parts anywhere, so
    // "note_finale" is numeric.
    numeric = containsAny(key, {"total", "reste", "valeur", "montant", "cout", "recette", "solde", "net", "brut",
                                "prix", "part", "ecart", "arriere", "avance", "moyenne", "note", "taux", "qte",
                                "quantite", "nb", "nombre"});
  } else {
    // Other types turn right on a price-like part, as in "prix_unitaire" with a text type.
    numeric = containsAny(key, {"montant", "prix", "total", "reste", "solde", "tarif", "cout", "recette", "salaire",
                                "frais", "ecolage", "acompte", "versement", "qte", "quantite", "moyenne"});
  }
  if (numeric) return Alignment::Right;

  const std::string_view trimmed = core::trimText(key);
  // "id" alone or followed by a non-word character counts: "id_client" is centred, while "idee" is
  // not.
  const bool wordId = trimmed.starts_with("id") && (trimmed.size() == 2 || !isWordCharacter(trimmed[2]));
  // The prefixes are tested on the trimmed key, and "date", "statut" and "etat" anywhere in the
  // key also centre it, as in "date_naissance".
  if (type == "date" || type == "statut" || wordId ||
      startsWithAny(trimmed, {"code", "ref", "reference", "numero", "num", "matricule", "immatriculation",
                              "prefixe", "identifiant"}) ||
      containsAny(key, {"date", "statut", "etat"})) {
    return Alignment::Center;
  }
  return Alignment::Left;
}

CellAlignment resolveAlignment(const TableAlignmentSettings& settings, std::string_view rowId,
                               std::string_view fieldKey, std::string_view fieldType) {
  // The cell key is built from the row id, so headings are looked up under kHeaderRowId.
  const AlignmentOverride* cell = entryAt(settings.cellules, cellKey(rowId, fieldKey));
  const AlignmentOverride* column = entryAt(settings.colonnes, fieldKey);
  const auto h = firstSet(cell, column, &AlignmentOverride::h);
  // The field-based default applies only when neither level sets h; v falls back to Middle, and
  // pad to the table's global density.
  return {.h = h ? *h : defaultHorizontal(fieldKey, fieldType),
          .v = firstSet(cell, column, &AlignmentOverride::v).value_or(VerticalAlignment::Middle),
          .pad = firstSet(cell, column, &AlignmentOverride::pad).value_or(settings.densiteGlobale)};
}

std::size_t overrideCount(const TableAlignmentSettings& settings) {
  // A non-normal density counts as one override, so untouched settings give 0.
  return settings.cellules.size() + settings.colonnes.size() + (settings.densiteGlobale != Density::Normal ? 1 : 0);
}

// The settings arrive by value, so the caller's copy is never changed and the edited copy is
// returned.
TableAlignmentSettings setCellOverride(TableAlignmentSettings settings, std::string_view rowId,
                                       std::string_view fieldKey, const AlignmentOverride& change) {
  mergeInto(settings.cellules, cellKey(rowId, fieldKey), change, kMaxCellEntries);
  return settings;
}

TableAlignmentSettings setColumnOverride(TableAlignmentSettings settings, std::string_view fieldKey,
                                         const AlignmentOverride& change) {
  mergeInto(settings.colonnes, fieldKey, change, kMaxColumnEntries);
  return settings;
}

TableAlignmentSettings setDensity(TableAlignmentSettings settings, Density density) {
  settings.densiteGlobale = density;
  return settings;
}

const DensityMeasures& densityMeasures(Density density) {
  // The fields in order are viewer CSS padding, PDF horizontal padding, PDF vertical padding and
  // PDF vertical unit.
  static constexpr DensityMeasures kCompact{"6px 9px", 3.5, 3, 1.5};
  static constexpr DensityMeasures kNormal{"10px 12px", 5, 4.8, 2.5};
  static constexpr DensityMeasures kConfort{"14px 16px", 7.5, 7.2, 4};
  switch (density) {
    case Density::Compact:
      return kCompact;
    case Density::Confort:
      return kConfort;
    case Density::Normal:
      break;
  }
  return kNormal;
}

PdfCellSpace pdfCellSpace(VerticalAlignment v, Density pad) {
  const double unit = densityMeasures(pad).pdfVerticalUnit;
  switch (v) {
    case VerticalAlignment::Top:
      // Top puts two units below the text and Bottom puts them above it; with Normal's unit of
      // 2.5, Top gives 0 above and 5 below.
      return {.above = 0, .below = 2 * unit};
    case VerticalAlignment::Bottom:
      return {.above = 2 * unit, .below = 0};
    case VerticalAlignment::Middle:
      break;
  }
  // For Middle, only Confort adds one unit on each side (4 above, 4 below); the other densities
  // add nothing.
  return pad == Density::Confort ? PdfCellSpace{.above = unit, .below = unit} : PdfCellSpace{};
}

}  // namespace lexora::documents
