/*
 * Derives a module's form layout from its field definitions, in three parts. describeField gives
 * each field a label, hint, placeholder and estimated label width. placeFields gives each field a
 * width profile and weight for wide screens, packs the fields greedily into rows and assigns
 * percentage shares. phoneWidths gives each field a full, half or third width for phones. Keys and
 * labels are classified by keyword lists, and label widths are estimated per character in
 * hundredths of an em. formModelJson runs all three over module.champs and joins their results by
 * field index, so each must return one entry per field, in field order.
 */
#include "core/form_layout.h"

#include "core/amounts.h"
#include "core/characters.h"
#include "core/countries.h"
#include "core/text.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <utility>

namespace lexora::core {

namespace {

using nlohmann::json;

template <std::size_t N>
using Words = std::array<std::string_view, N>;

template <std::size_t N>
bool beginsWithAny(std::string_view text, const Words<N>& words) {
  return std::ranges::any_of(words, [text](std::string_view word) { return text.starts_with(word); });
}

// Bytes of non-ASCII characters count as letters: accented letters belong
// to the word around them.
bool isWordByte(char byte) {
  // Every byte of a multi-byte UTF-8 character counts as a letter, so a word boundary is only ever
  // an ASCII non-alphanumeric byte or an end of the text.
  const auto c = static_cast<unsigned char>(byte);
  return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool containsWord(std::string_view text, std::string_view word) {
  // Each hit needs a non-word byte, or the text's edge, on both sides; after a rejected hit the
  // search restarts one byte further on. Example: "age" is found in "age du patient" but not in
  // "voyage", where "y" is a word byte.
  for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const auto end = at + word.size();
    if ((at == 0 || !isWordByte(text[at - 1])) && (end == text.size() || !isWordByte(text[end]))) return true;
  }
  return false;
}

template <std::size_t N>
bool containsAnyWord(std::string_view text, const Words<N>& words) {
  return std::ranges::any_of(words, [text](std::string_view word) { return containsWord(text, word); });
}

std::size_t longestOption(const FieldDefinition& field) {
  std::size_t longest = 0;
  // Counts characters, not bytes, so accented options are not measured as longer than they read.
  for (const auto option : field.options) longest = std::max(longest, characterCount(option));
  return longest;
}

// A select whose longest option exceeds this loses half-width on phones and gets the genereux
// profile on wide screens.
constexpr std::size_t kLongOption = 24;

// --- Labels, hints and placeholders ------------------------------------------

bool isCurrencyCode(std::string_view text, std::string_view currency) {
  // Matches the module's currency or any supported country's ISO code or display label, so
  // "(FCFA)" or "(XAF)" in a label is never taken as its note.
  if (text == currency) return true;
  return std::ranges::any_of(
      countries(), [text](const Country& country) { return text == country.devise || text == country.deviseAffichee; });
}

// The first parenthesised note of a label that is not a currency code:
// "min" in "Durée (min)".
std::optional<std::string_view> parenthesisedNote(std::string_view libelle, std::string_view currency) {
  for (auto open = libelle.find('('); open != std::string_view::npos; open = libelle.find('(', open + 1)) {
    const auto close = libelle.find(')', open);
    // An unclosed parenthesis ends the search. Example: "Montant (FCFA) (HT)" skips FCFA and
    // returns HT; an empty "()" is skipped as well.
    if (close == std::string_view::npos) break;
    const std::string_view note = trimText(libelle.substr(open + 1, close - open - 1));
    if (!note.empty() && !isCurrencyCode(note, currency)) return note;
  }
  return std::nullopt;
}

// The text with its first letter in upper case (ASCII and Latin-1 letters,
// enough for the notes of French labels).
std::string capitalised(std::string_view text) {
  std::string out(text);
  // The only caller passes non-empty notes from parenthesisedNote, so out[0] exists.
  const auto first = static_cast<unsigned char>(out[0]);
  if (first >= 'a' && first <= 'z') {
    out[0] = static_cast<char>(first - 'a' + 'A');
  } else if (first == 0xC3 && out.size() > 1) {
    const auto second = static_cast<unsigned char>(out[1]);
    if (second >= 0xA0 && second <= 0xBE && second != 0xB7) out[1] = static_cast<char>(second - 0x20);
  }
  return out;
}

constexpr auto kTelephoneWords = std::to_array<std::string_view>({"telephone", "tel", "whatsapp"});

std::string hintFor(const FieldDefinition& field, bool amount, std::string_view currency) {
  // A label's own note wins over every other hint, so "Durée (min)" gives "Min"; currency notes
  // are skipped, so "Montant (FCFA)" falls through to the amount hint.
  if (const auto note = parenthesisedNote(field.libelle, currency)) return capitalised(*note);
  if (amount) return "Chiffres uniquement (espaces auto)";
  switch (field.type) {
    case FieldType::Calcule:
      return "Calcul automatique en temps réel";
    case FieldType::Select:
    case FieldType::Statut:
      return "Choisir une option";
    case FieldType::Textarea:
      return "Notes facultatives";
    default:
      return "Renseigner : " + lowerCase(field.libelle);
  }
}

std::string placeholderFor(const FieldDefinition& field, bool amount) {
  // Amounts are tested before entier, so an entier field whose key names money gets the amount
  // placeholder.
  if (amount) return "Ex. 25 000";
  if (field.type == FieldType::Entier) return "Ex. 1";
  if (containsAny(lowerCase(field.cle), kTelephoneWords)) return "Ex. " + std::string(kSampleTelephone);
  switch (field.type) {
    case FieldType::Textarea:
      return "Précisions ou notes (facultatif)";
    case FieldType::Texte:
      return "Saisir " + lowerCase(field.libelle);
    case FieldType::Date:
      return "JJ/MM/AAAA";
    default:
      // Drop-downs and read-only computed fields take no typing.
      return {};
  }
}

// --- Label width --------------------------------------------------------------

// Widths are kept in hundredths so that sums and thresholds are exact.
int characterWidth(std::string_view character) {
  // Widths are in hundredths of an em by character class: widest 90, narrow 31, capitals 66, m and
  // w 76, thin 41, any other ASCII character 54. For example, "Nom" weighs 66 + 54 + 76 = 196.
  static constexpr std::string_view kWidest = "MW@#%";
  static constexpr std::string_view kNarrow = "ilI1!.,;:'|[]() ";
  static constexpr std::string_view kThin = "frtj-/";
  static constexpr std::string_view kRound = "mw";
  if (character.size() == 1) {
    const char c = character[0];
    if (kWidest.find(c) != std::string_view::npos) return 90;
    // "I" is listed among the narrow characters, which wins over its being a capital.
    if (kNarrow.find(c) != std::string_view::npos) return 31;
    if (c >= 'A' && c <= 'Z') return 66;
    if (kRound.find(c) != std::string_view::npos) return 76;
    if (kThin.find(c) != std::string_view::npos) return 41;
    return 54;
  }
  // For multi-byte characters, typographic quotes count as narrow, a character that lowerCase
  // changes counts as a capital, and any other counts as an average letter.
  if (character == "\u2019" || character == "\u2018") return 31;
  if (lowerCase(character) != character) return 66;
  return 54;
}

int labelWidthHundredths(std::string_view label) {
  int width = 0;
  for (const auto character : splitCharacters(label)) width += characterWidth(character);
  return width;
}

// These are 9.6 em and 6.8 em, the widest decorated labels describeField still accepts for a half
// and a third phone column.
constexpr int kHalfWidthLimit = 960;
constexpr int kThirdWidthLimit = 680;

// --- Phone widths ------------------------------------------------------------

bool isShortText(const FieldDefinition& field, std::string_view key) {
  static constexpr auto kLongTextKeys = std::to_array<std::string_view>(
      {"nom_complet", "conducteur_nom", "client_nom", "patient_nom", "beneficiaire", "prestataire", "fournisseur",
       "adresse", "designation", "intitule", "objet", "motif", "marque_modele", "conditions", "observations",
       "commentaire", "description", "historique", "circonstances"});
  static constexpr auto kShortTextPrefixes = std::to_array<std::string_view>(
      {"code", "ref", "reference", "numero", "num", "matricule", "immatriculation", "plaque", "permis", "chassis",
       "telephone", "tel", "whatsapp", "heure", "creneau", "ville", "commune", "quartier", "lieu", "salle", "lot",
       "categorie", "serie", "session", "genre", "sexe", "civilite", "pin"});
  static constexpr auto kShortTextWords = std::to_array<std::string_view>(
      {"telephone", "tel", "whatsapp", "immatriculation", "permis", "heure", "code", "numero", "matricule"});
  // The checks run in this order. A key naming a long text is never short, even with a short
  // prefix. Otherwise any automatic rule makes the field short, then the prefixes and words are
  // tried, and the field's court flag decides last.
  if (containsAny(key, kLongTextKeys)) return false;
  if (field.autoRule != AutoRule::None) return true;
  if (beginsWithAny(key, kShortTextPrefixes) || containsAny(key, kShortTextWords)) return true;
  return field.court;
}

bool mayTakeHalfByType(const FieldDefinition& field, std::string_view key) {
  static constexpr auto kWideSelectKeys = std::to_array<std::string_view>(
      {"pays", "devise", "modalite", "mode_calcul", "type_contrat", "type_dossier", "nature_piece"});
  switch (field.type) {
    case FieldType::Date:
    case FieldType::Montant:
    case FieldType::Entier:
    case FieldType::Calcule:
    case FieldType::Statut:
      return true;
    case FieldType::Select:
      // A select takes half width only when its longest option is within kLongOption and its key
      // does not name a list known to be wide, such as pays or devise.
      return longestOption(field) <= kLongOption && !containsAny(key, kWideSelectKeys);
    case FieldType::Texte:
      return isShortText(field, key);
    case FieldType::Textarea:
      return false;
  }
  // Reached only for a type value outside those listed; the same holds for the fallbacks after the
  // other switches below.
  return false;
}

bool isWholeOrAmountType(FieldType type) {
  return type == FieldType::Entier || type == FieldType::Montant || type == FieldType::Calcule;
}

// --- Wide profiles -------------------------------------------------------------

bool isAsciiLowerOrDigitOrUnderscore(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// Keys of small numbers: counts, rates, durations, scores.
bool isCompactKey(std::string_view key) {
  static constexpr auto kCompactKeys = std::to_array<std::string_view>(
      {"age", "coefficient", "coef", "credit", "credits", "credits_ects", "credits_valides", "seuil", "seuil_alerte",
       "seuil_mini", "quantite", "quantite_stock", "qte", "effectif", "effectif_presents", "nouveaux_visiteurs",
       "taille_foyer", "duree", "duree_jours", "duree_minutes", "heures", "heures_prevues", "temps_compose", "note",
       "note_obtenue", "note_visee", "taux", "pourcent", "pourcentage", "rang", "etage", "places", "chambres", "pax",
       "score", "code_postal", "cp"});
  static constexpr auto kCountPrefixes = std::to_array<std::string_view>({"nb_", "nombre_"});
  // The list needs an exact match. A count prefix must be followed by at least one more character,
  // and each of those must be lowercase ASCII, a digit or an underscore. So "nb_enfants" is
  // compact, while "nb_" alone and "nb_élèves" are not.
  if (std::ranges::find(kCompactKeys, key) != kCompactKeys.end()) return true;
  return std::ranges::any_of(kCountPrefixes, [key](std::string_view prefix) {
    return key.size() > prefix.size() && key.starts_with(prefix) &&
           std::ranges::all_of(key.substr(prefix.size()), isAsciiLowerOrDigitOrUnderscore);
  });
}

// code, code_dossier, numero_acte; not codex nor numeros.
bool isReferenceKey(std::string_view key) {
  static constexpr auto kReferencePrefixes = std::to_array<std::string_view>(
      {"code", "ref", "reference", "numero", "num", "matricule"});
  return std::ranges::any_of(kReferencePrefixes, [key](std::string_view prefix) {
    return key.starts_with(prefix) && (key.size() == prefix.size() || key[prefix.size()] == '_');
  });
}

// Places and organisations: any of these keys gives a select or text field the genereux profile.
constexpr auto kPlaceKeys = std::to_array<std::string_view>(
    {"adresse", "rue", "avenue", "boulevard", "voie", "lieu", "emplacement", "etablissement", "universite", "centre",
     "organisme", "prestataire", "fournisseur", "grossiste", "bailleur", "compagnie", "hotel", "destination",
     "consulat", "departement", "ministere", "classe_therapeutique", "categorie", "rubrique", "poste", "volet", "bloc",
     "service", "guichet", "chapitre", "procedure", "itineraire", "trajet", "bien", "logement", "immeuble", "fonction",
     "signataire_fonction", "mutuelle", "entite"});

// --- Rows --------------------------------------------------------------------------

constexpr std::size_t kMaxFieldsPerRow = 4;
// This is both the weight a packed row may reach and the total that each row's shares are brought
// to.
constexpr int kFullRow = 100;
// A lone field this light, genereux or lighter, is not left alone on its row if rebalanceRows can
// help it.
constexpr int kLoneFieldMaxWeight = 30;
// A merged row may go a little past 100; rowShares scales it back to 100.
constexpr int kRebalancedRowMaxWeight = 115;
// The floor on any field's share of its row, in percent.
constexpr int kMinimumShare = 10;

using Row = std::vector<std::size_t>;  // indices into the placements

int rowWeight(const Row& row, const std::vector<WidePlacement>& placements) {
  return std::accumulate(row.begin(), row.end(), 0,
                         [&](int total, std::size_t index) { return total + placements[index].poidsBase; });
}

// Packs greedily in field order. A full-width field closes the current row and takes a row of its
// own. Any other field starts a new row when it would push the weight past 100, or when the row
// already has four fields. Example: weights 40, 30, 20, 20 pack as [40, 30, 20] and [20].
std::vector<Row> packRows(const std::vector<WidePlacement>& placements) {
  std::vector<Row> rows;
  Row current;
  const auto close = [&] {
    // std::exchange hands the row over and leaves current empty for the next one.
    if (!current.empty()) rows.push_back(std::exchange(current, {}));
  };
  for (std::size_t index = 0; index < placements.size(); ++index) {
    if (placements[index].profil == WidthProfile::PleineLargeur) {
      close();
      rows.push_back({index});
      continue;
    }
    if (rowWeight(current, placements) + placements[index].poidsBase > kFullRow || current.size() == kMaxFieldsPerRow) {
      close();
    }
    current.push_back(index);
  }
  close();
  return rows;
}

// A light field left alone on its row joins the row above, or takes the
// last field of that row as a companion.
void rebalanceRows(std::vector<Row>& rows, const std::vector<WidePlacement>& placements) {
  // Starts at the second row, since the first row has nothing above it to join.
  std::size_t r = 1;
  while (r < rows.size()) {
    Row& row = rows[r];
    Row& previous = rows[r - 1];
    const bool loneLight = row.size() == 1 && placements[row.front()].poidsBase <= kLoneFieldMaxWeight;
    // Full-width rows hold one field each, so the front field tells whether the row above can be
    // shared.
    const bool previousShared = placements[previous.front()].profil != WidthProfile::PleineLargeur;
    if (loneLight && previousShared) {
      // Continuing the 40, 30, 20, 20 example: the lone 20 joins the row above, since 90 + 20 =
      // 110 is within 115, giving one row of four.
      if (previous.size() < kMaxFieldsPerRow &&
          rowWeight(previous, placements) + placements[row.front()].poidsBase <= kRebalancedRowMaxWeight) {
        previous.push_back(row.front());
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(r));
        // There is no increment here, because the erase moved the next row to index r.
        continue;
      }
      // Otherwise the last field of a row of two or more moves down beside the lone one. That
      // field precedes the lone one in field order, so inserting it at the front keeps that order.
      if (previous.size() >= 2) {
        row.insert(row.begin(), previous.back());
        previous.pop_back();
      }
    }
    ++r;
  }
}

// Whole percentages of a row, totalling 100.
std::vector<int> rowShares(const std::vector<int>& weights) {
  if (weights.size() == 1) return {kFullRow};
  const int total = std::accumulate(weights.begin(), weights.end(), 0);
  if (total == kFullRow) return weights;
  // Each share is the floor of weight × 100 / total, but at least kMinimumShare, and the remainder
  // is kept for the rounding pass. A row whose weights already total 100 keeps them as its shares.
  std::vector<int> shares;
  std::vector<int> remainders;  // fractional parts, in units of 1/total
  for (const int weight : weights) {
    shares.push_back(std::max(kMinimumShare, weight * 100 / total));
    remainders.push_back(weight * 100 % total);
  }
  int sum = std::accumulate(shares.begin(), shares.end(), 0);
  if (sum < kFullRow) {
    std::vector<std::size_t> order(weights.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
      if (remainders[a] != remainders[b]) return remainders[a] > remainders[b];
      return weights[a] > weights[b];
    });
    // Missing points go out one at a time by largest remainder, with ties going to the heavier
    // field. For 40, 30, 20, 20 (total 110), the floors 36, 27, 18, 18 sum to 99 with remainders
    // 40, 30, 20, 20. So the first field gets the point, giving 37, 27, 18, 18.
    for (std::size_t k = 0; sum < kFullRow; ++k, ++sum) ++shares[order[k % order.size()]];
  }
  // The minimum-share floor can push the sum past 100; points then come off the largest share, and
  // no share is taken below the minimum.
  while (sum > kFullRow) {
    // max_element keeps the earlier of equal shares.
    const auto largest = std::ranges::max_element(shares);
    if (*largest <= kMinimumShare) break;
    --*largest;
    --sum;
  }
  return shares;
}

}  // namespace

FieldDescription describeField(const FieldDefinition& field, std::string_view currency) {
  const bool amount = isAmountField(field.cle, field.type);
  FieldDescription description;
  description.labelComplet = field.libelle;
  description.label = field.libelle;
  if (amount) description.label.append(" (").append(currency).append(")");
  if (field.obligatoire) description.label.append(" *");
  description.hint = hintFor(field, amount, currency);
  // The tooltip keeps the plain libelle, without the currency or the asterisk.
  description.tooltip = std::string(field.libelle) + " — " + description.hint;
  description.placeholder = placeholderFor(field, amount);

  // The label is measured after it is decorated, so the currency suffix and the asterisk count
  // toward the width limits.
  const int width = labelWidthHundredths(description.label);
  description.largeurEmEstimee = width / 100.0;
  description.compatibleDemiColonne = width <= kHalfWidthLimit && mayTakeHalfByType(field, lowerCase(field.cle));
  // Example: a required montant field "Montant" in FCFA reads "Montant (FCFA) *", which is 388 +
  // 357 + 85 = 830 hundredths (8.3 em). It may take a half column but not a third.
  description.compatibleTiersColonne =
      description.compatibleDemiColonne && isWholeOrAmountType(field.type) && width <= kThirdWidthLimit;
  return description;
}

// Measures the label as given, with no currency or asterisk added.
double estimatedLabelWidth(std::string_view label) { return labelWidthHundredths(label) / 100.0; }

std::string_view widthProfileName(WidthProfile profile) {
  switch (profile) {
    case WidthProfile::PleineLargeur:
      return "pleine_largeur";
    case WidthProfile::Etendu:
      return "etendu";
    case WidthProfile::Genereux:
      return "genereux";
    case WidthProfile::Modere:
      return "modere";
    case WidthProfile::Compact:
      return "compact";
  }
  return "genereux";
}

// Weights are percentages of a row: a full-width field fills a row alone, and ten compact fields'
// worth would fit in 100, though packRows caps a row at four fields.
int baseWeight(WidthProfile profile) {
  switch (profile) {
    case WidthProfile::PleineLargeur:
      return 100;
    case WidthProfile::Etendu:
      return 40;
    case WidthProfile::Genereux:
      return 30;
    case WidthProfile::Modere:
      return 20;
    case WidthProfile::Compact:
      return 10;
  }
  return 30;
}

WidthProfile widthProfile(const FieldDefinition& field) {
  static constexpr auto kFullWidthKeys = std::to_array<std::string_view>(
      {"observation", "commentaire", "remarque", "notelong", "noteslong", "descriptionlong", "description_long",
       "protocole", "programmedetail", "programme_detail", "consignes", "bibliographie"});
  static constexpr auto kMeasuredKeys = std::to_array<std::string_view>(
      {"kilometr", "compteur", "annee", "surface", "superficie", "montant", "prix", "cout", "valeur", "budget", "solde",
       "reste", "verse", "attendu", "salaire", "loyer", "taxe"});
  static constexpr auto kPersonKeys = std::to_array<std::string_view>(
      {"nom_complet", "nom_prenom", "client_nom", "patient_nom", "conducteur_nom", "nom_patient", "nom_client",
       "nom_fidele", "nom_organisme", "nom_structure", "signataire_nom", "chauffeur", "beneficiaire", "employe",
       "salarie", "fidele", "responsable", "prescripteur", "enseignant", "designation", "intitule", "libelle", "motif",
       "sujet", "theme", "objet", "formation", "matiere", "medicament", "article", "prestation", "evenement", "email",
       "courriel"});
  static constexpr auto kShortKeys = std::to_array<std::string_view>(
      {"ville", "commune", "localite", "quartier", "cellule", "pays", "zone", "telephone", "tel", "whatsapp", "date",
       "statut", "etat", "mode_", "sens", "type_", "session", "serie", "niveau", "salle", "amphi", "rayon", "creneau",
       "plaque", "immatriculation", "lot", "code", "ref", "reference", "numero", "num", "matricule", "civilite", "sexe",
       "genre", "pin", "identifiant", "kilometr", "surface", "superficie"});
  static constexpr auto kAgeWords = std::to_array<std::string_view>({"âge", "age"});
  static constexpr auto kPlaceLabelWords = std::to_array<std::string_view>(
      {"ville", "commune", "localité", "téléphone"});

  const std::string key = lowerCase(field.cle);
  const std::string label = lowerCase(field.libelle);
  // The first matching rule wins, so order matters. The rules are tried as: textarea or long-note
  // keys, then compact counts and ages, then entier fields that do not measure something, then
  // fixed-size types, references and selects, and last the text rules.
  if (field.type == FieldType::Textarea || containsAny(key, kFullWidthKeys)) return WidthProfile::PleineLargeur;
  if (isCompactKey(key) || containsAnyWord(label, kAgeWords)) return WidthProfile::Compact;
  // An entier kilometrage escapes this rule through "kilometr"; it then reaches kShortKeys below
  // and ends up modere.
  if (field.type == FieldType::Entier && !containsAny(key, kMeasuredKeys)) return WidthProfile::Compact;
  switch (field.type) {
    case FieldType::Date:
    case FieldType::Montant:
    case FieldType::Calcule:
    case FieldType::Statut:
      return WidthProfile::Modere;
    default:
      break;
  }
  if (isReferenceKey(key)) return WidthProfile::Modere;
  if (field.type == FieldType::Select) {
    return longestOption(field) > kLongOption || containsAny(key, kPlaceKeys) ? WidthProfile::Genereux
                                                                              : WidthProfile::Modere;
  }
  // Person and subject keys are tried before place and short keys, so a key matching several lists
  // gets the wider etendu profile.
  if (containsAny(key, kPersonKeys) || label.find("nom complet") != std::string::npos) return WidthProfile::Etendu;
  if (containsAny(key, kPlaceKeys) || containsWord(label, "adresse")) return WidthProfile::Genereux;
  if (containsAny(key, kShortKeys) || containsAnyWord(label, kPlaceLabelWords)) return WidthProfile::Modere;
  if (field.court) return WidthProfile::Modere;
  return WidthProfile::Genereux;
}

std::vector<WidePlacement> placeFields(const std::vector<FieldDefinition>& fields) {
  std::vector<WidePlacement> placements;
  placements.reserve(fields.size());
  for (const FieldDefinition& field : fields) {
    const WidthProfile profile = widthProfile(field);
    placements.push_back({.cle = field.cle, .profil = profile, .poidsBase = baseWeight(profile)});
  }
  // Profiles and weights come first; rows are then packed and rebalanced as indices, and each
  // field's row index and share are written back, so placements stay in field order.
  std::vector<Row> rows = packRows(placements);
  rebalanceRows(rows, placements);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::vector<int> weights;
    for (const std::size_t index : rows[r]) weights.push_back(placements[index].poidsBase);
    const std::vector<int> shares = rowShares(weights);
    for (std::size_t k = 0; k < rows[r].size(); ++k) {
      placements[rows[r][k]].ligneIndex = static_cast<int>(r);
      placements[rows[r][k]].pourcentage = shares[k];
    }
  }
  return placements;
}

std::string_view phoneWidthName(PhoneWidth width) {
  switch (width) {
    case PhoneWidth::Full:
      return "full";
    case PhoneWidth::Half:
      return "half";
    case PhoneWidth::Third:
      return "third";
  }
  return "full";
}

std::vector<PhoneWidth> phoneWidths(const std::vector<FieldDefinition>& fields, std::string_view currency) {
  std::vector<FieldDescription> descriptions;
  descriptions.reserve(fields.size());
  for (const FieldDefinition& field : fields) descriptions.push_back(describeField(field, currency));

  std::vector<PhoneWidth> widths(fields.size(), PhoneWidth::Full);
  // True for three consecutive fields from i that are all third-compatible and of i's type; false
  // when fewer than three fields remain.
  const auto thirdsFrom = [&](std::size_t i) {
    if (i + 3 > fields.size()) return false;
    for (std::size_t k = i; k < i + 3; ++k) {
      if (!descriptions[k].compatibleTiersColonne || fields[k].type != fields[i].type) return false;
    }
    return true;
  };
  std::optional<std::size_t> waiting;  // a half-width field looking for a partner
  std::size_t i = 0;
  while (i < fields.size()) {
    // Thirds start only when no half-width field is waiting, so a pending field gets its chance to
    // pair before the scan jumps ahead.
    if (!waiting && thirdsFrom(i)) {
      std::fill_n(widths.begin() + static_cast<std::ptrdiff_t>(i), 3, PhoneWidth::Third);
      i += 3;
      continue;
    }
    if (descriptions[i].compatibleDemiColonne) {
      if (waiting) {
        widths[*waiting] = PhoneWidth::Half;
        widths[i] = PhoneWidth::Half;
        waiting.reset();
      } else {
        // Example: with three half-compatible fields in a row, the first two pair as halves and
        // the third waits; if nothing after it can pair, it stays Full.
        waiting = i;
      }
    } else {
      // Full is the default: the waiting field and this one keep it.
      waiting.reset();
    }
    ++i;
  }
  return widths;
}

json formModelJson(const ModuleDefinition& module, std::string_view currency) {
  const std::vector<WidePlacement> placements = placeFields(module.champs);
  const std::vector<PhoneWidth> widths = phoneWidths(module.champs, currency);
  json fields = json::array();
  for (std::size_t k = 0; k < module.champs.size(); ++k) {
    // describeField runs again here, since phoneWidths keeps its descriptions to itself; index k
    // matches the field across placements and widths.
    const FieldDescription description = describeField(module.champs[k], currency);
    fields.push_back({
        {"cle", module.champs[k].cle},
        {"label", description.label},
        {"labelComplet", description.labelComplet},
        {"placeholder", description.placeholder},
        {"hint", description.hint},
        {"tooltip", description.tooltip},
        {"largeurEmEstimee", description.largeurEmEstimee},
        {"compatibleDemiColonne", description.compatibleDemiColonne},
        {"compatibleTiersColonne", description.compatibleTiersColonne},
        {"profil", widthProfileName(placements[k].profil)},
        {"poidsBase", placements[k].poidsBase},
        {"ligneIndex", placements[k].ligneIndex},
        {"pourcentage", placements[k].pourcentage},
        {"largeurTelephone", phoneWidthName(widths[k])},
    });
  }
  return {{"module", module.id}, {"devise", currency}, {"champs", std::move(fields)}};
}

}  // namespace lexora::core
