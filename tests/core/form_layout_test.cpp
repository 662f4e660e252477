/*
 * Checks the form layout rules. widthProfile sorts each field into one of five width profiles.
 * placeFields packs fields in form order into wide-screen rows and turns profile weights into
 * percentages summing to 100 per row. describeField builds a field's label, hint, placeholder and
 * estimated width for a currency, and phoneWidths pairs or groups fields into half and third
 * lines. formModelJson merges these per field, so its output is checked against the same figures,
 * using the five modules from moduleNamed and hand-built fields.
 */
#include "core/form_layout.h"
#include "core/module_lookup.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace lexora::core {
namespace {

using nlohmann::json;

// Throws instead of returning null, so a mistyped key fails the test at once rather than being
// dereferenced.
const FieldDefinition& fieldNamed(std::string_view moduleId, std::string_view key) {
  const FieldDefinition* field = moduleNamed(moduleId).field(key);
  if (field == nullptr) throw std::logic_error("unknown field " + std::string(key));
  return *field;
}

// --- Wide layout ---------------------------------------------------------------

using Share = std::pair<std::string_view, int>;
using Rows = std::vector<std::vector<Share>>;

// Rebuilds rows from placements, which must come in form order with ligneIndex starting at 0 and
// rising by one; an index equal to the row count opens a new row, and any other jump is reported
// against the field's key.
Rows rowsOf(const std::vector<WidePlacement>& placements) {
  Rows rows;
  for (const WidePlacement& placement : placements) {
    if (placement.ligneIndex == static_cast<int>(rows.size())) rows.emplace_back();
    EXPECT_EQ(placement.ligneIndex, static_cast<int>(rows.size()) - 1) << placement.cle << " breaks form order";
    rows.back().emplace_back(placement.cle, placement.pourcentage);
  }
  return rows;
}

TEST(WideLayout, GivesTheFiveFormsTheirRows) {
  // Every expected row adds up to 100. Module3's first row weighs 20 + 20 + 30 + 20 = 90, giving
  // 22.2, 22.2, 33.3 and 22.2. These are rounded down to 22, 22, 33 and 22, and the one point left
  // goes to the largest remainder, so the third field gets 34.
  const std::vector<std::pair<std::string_view, Rows>> cases = {
      {"module1",
       {{{"code_dossier", 20}, {"date_ouverture", 20}, {"client_nom", 40}, {"telephone_client", 20}},
        {{"matiere_droit", 20}, {"partie_adverse", 30}, {"juridiction_saisie", 30}, {"statut", 20}},
        {{"observations", 100}}}},
      {"module2",
       {{{"code_audience", 25}, {"date_audience", 25}, {"dossier_ref", 25}, {"juridiction_chambre", 25}},
        {{"nature_audience", 25}, {"date_echeance_delai", 25}, {"frais_deplacement", 25}, {"statut", 25}},
        {{"observations", 100}}}},
      // The second row weighs 20, 10, 20, 20: the two points left after
      // rounding down go to the first and third fields.
      {"module3",
       {{{"code_consultation", 22}, {"date_consultation", 22}, {"consultant_nom", 34}, {"telephone_consultant", 22}},
        {{"domaine_question", 29}, {"duree_minutes", 14}, {"montant_verse", 29}, {"statut", 28}},
        {{"observations", 100}}}},
      // Packing leaves statut alone; reste_a_payer moves down beside it.
      {"module4",
       {{{"code_convention", 22}, {"date_convention", 22}, {"client_dossier", 34}, {"mode_reglement", 22}},
        {{"frais_actes", 34}, {"montant_attendu", 33}, {"montant_verse", 33}},
        {{"reste_a_payer", 50}, {"statut", 50}},
        {{"observations", 100}}}},
      {"module5",
       {{{"code_acte", 20}, {"date_acte", 20}, {"dossier_concerne", 30}, {"nature_acte", 30}},
        {{"destinataire_greffe", 40}, {"nombre_pieces", 20}, {"statut", 40}},
        {{"observations", 100}}}},
  };
  for (const auto& [id, expected] : cases) {
    SCOPED_TRACE(std::string(id));
    EXPECT_EQ(rowsOf(placeFields(moduleNamed(id).champs)), expected);
  }
}

TEST(WideLayout, ReportsProfileAndBaseWeight) {
  const auto placements = placeFields(moduleNamed("module3").champs);
  // Weights per profile as reported here: compact 10, modere 20, genereux 30, pleine_largeur 100;
  // etendu weighs 40 in the packing cases further down.
  const std::vector<std::pair<std::string_view, int>> expected = {
      {"modere", 20},  {"modere", 20}, {"genereux", 30}, {"modere", 20},          {"modere", 20},
      {"compact", 10}, {"modere", 20}, {"modere", 20},   {"pleine_largeur", 100},
  };
  ASSERT_EQ(placements.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(widthProfileName(placements[k].profil), expected[k].first) << placements[k].cle;
    EXPECT_EQ(placements[k].poidsBase, expected[k].second) << placements[k].cle;
  }
}

TEST(WideLayout, ChoosesProfilesByTheFirstRuleThatApplies) {
  struct Case {
    FieldDefinition field;
    std::string_view profile;
  };
  // Cases come in pairs that differ in one detail to pin a boundary. Plain text with no telling
  // key or label is genereux (memo, garage), and the court flag lowers it to modere. Age counts in
  // the label with or without accent, but not inside garage. nb_ is compact while nombre_ alone is
  // not, and a numero_ prefix turns client_nom from etendu into modere while codex_ does not. A
  // longest select option of 25 characters gives genereux and one of 24 gives modere.
  const Case cases[] = {
      {{.cle = "resume", .libelle = "Résumé", .type = FieldType::Textarea}, "pleine_largeur"},
      {{.cle = "Commentaires_Libres", .libelle = "Notes", .type = FieldType::Texte}, "pleine_largeur"},
      {{.cle = "programme_detail", .libelle = "Programme", .type = FieldType::Select}, "pleine_largeur"},
      {{.cle = "note", .libelle = "Note", .type = FieldType::Montant}, "compact"},
      {{.cle = "nb_enfants", .libelle = "Enfants", .type = FieldType::Texte}, "compact"},
      {{.cle = "nombre_", .libelle = "Nombre", .type = FieldType::Texte}, "genereux"},
      {{.cle = "tranche", .libelle = "Âge du client", .type = FieldType::Texte}, "compact"},
      {{.cle = "tranche", .libelle = "Classe d'age", .type = FieldType::Texte}, "compact"},
      {{.cle = "garage", .libelle = "Garage", .type = FieldType::Texte}, "genereux"},
      {{.cle = "pieces", .libelle = "Pièces", .type = FieldType::Entier}, "compact"},
      {{.cle = "loyer_mensuel", .libelle = "Loyer", .type = FieldType::Entier}, "genereux"},
      {{.cle = "kilometrage", .libelle = "Kilométrage", .type = FieldType::Entier}, "modere"},
      {{.cle = "objet_paiement", .libelle = "Versement", .type = FieldType::Calcule}, "modere"},
      {{.cle = "ref_designation", .libelle = "Désignation", .type = FieldType::Texte}, "modere"},
      {{.cle = "numero_client_nom", .libelle = "Client", .type = FieldType::Texte}, "modere"},
      {{.cle = "codex_client_nom", .libelle = "Client", .type = FieldType::Texte}, "etendu"},
      {{.cle = "lieu_audience", .libelle = "Lieu", .type = FieldType::Select, .options = {"Brazzaville"}}, "genereux"},
      {{.cle = "choix", .libelle = "Choix", .type = FieldType::Select, .options = {"Une option de vingt-cinq c"}},
       "genereux"},
      // Options are measured in characters: 25 then 24 accented letters and blanks.
      {{.cle = "choix",
        .libelle = "Choix",
        .type = FieldType::Select,
        .options = {"Court", "Éàéèêëîïôöùûü çœ ÉÀÈÙÂÊÎÔ"}},
       "genereux"},
      {{.cle = "choix",
        .libelle = "Choix",
        .type = FieldType::Select,
        .options = {"Éàéèêëîïôöùûü çœ ÉÀÈÙÂÊÎ", "Court"}},
       "modere"},
      {{.cle = "email", .libelle = "E-mail", .type = FieldType::Texte}, "etendu"},
      {{.cle = "temoin", .libelle = "Nom complet du témoin", .type = FieldType::Texte}, "etendu"},
      {{.cle = "adresse_client", .libelle = "Domicile", .type = FieldType::Texte}, "genereux"},
      {{.cle = "domicile", .libelle = "Adresse du domicile", .type = FieldType::Texte}, "genereux"},
      {{.cle = "ville_naissance", .libelle = "Naissance", .type = FieldType::Texte}, "modere"},
      {{.cle = "fixe", .libelle = "Téléphone fixe", .type = FieldType::Texte}, "modere"},
      {{.cle = "memo", .libelle = "Mémo", .type = FieldType::Texte, .court = true}, "modere"},
      {{.cle = "memo", .libelle = "Mémo", .type = FieldType::Texte}, "genereux"},
  };
  // widthProfileName gives the names used in the form model, such as "pleine_largeur".
  for (const Case& c : cases) {
    EXPECT_EQ(widthProfileName(widthProfile(c.field)), c.profile) << c.field.cle << " / " << c.field.libelle;
  }
}

// Returns a field that widthProfile puts into the requested profile, one sample per profile; the
// switch handles every enumerator, so the throw is reached only for a value outside the enum.
FieldDefinition fieldWithProfile(std::string_view key, WidthProfile profile) {
  switch (profile) {
    case WidthProfile::PleineLargeur:
      return {.cle = key, .libelle = "Notes", .type = FieldType::Textarea};
    case WidthProfile::Etendu:
      return {.cle = key, .libelle = "Nom complet", .type = FieldType::Texte};
    case WidthProfile::Genereux:
      return {.cle = key, .libelle = "Divers", .type = FieldType::Texte};
    case WidthProfile::Modere:
      return {.cle = key, .libelle = "Jour", .type = FieldType::Date};
    case WidthProfile::Compact:
      return {.cle = key, .libelle = "Nombre", .type = FieldType::Entier};
  }
  throw std::logic_error("unknown profile");
}

// Fields champ_a, champ_b... with the given profiles, in that order.
std::vector<FieldDefinition> fieldsWithProfiles(const std::vector<WidthProfile>& profiles) {
  // Seven keys cap the number of profiles a case may ask for.
  static const std::string_view kKeys[] = {"champ_a", "champ_b", "champ_c", "champ_d", "champ_e", "champ_f", "champ_g"};
  std::vector<FieldDefinition> fields;
  for (std::size_t k = 0; k < profiles.size(); ++k) {
    FieldDefinition field = fieldWithProfile(kKeys[k], profiles[k]);
    // Confirms each sample still lands in its profile, so a change to the profile rules shows up
    // here rather than as a puzzling row layout.
    EXPECT_EQ(widthProfile(field), profiles[k]) << k;
    fields.push_back(field);
  }
  return fields;
}

TEST(WideLayout, PacksRebalancesAndRounds) {
  using enum WidthProfile;
  struct Case {
    std::string_view name;
    std::vector<WidthProfile> profiles;
    Rows expected;
  };
  // Weights are compact 10, modere 20, genereux 30, etendu 40 and full width 100. In the move-down
  // case, 40 + 40 + 10 = 90 leaves no room for 30, so d opens a row and c joins it: 80 splits
  // 50/50 and 40 splits 25/75. Five compacts weigh only 50, yet the fifth opens a row. a, b and c
  // share 30 as 33.3 each, with the spare point going to a, and d moves down beside e. A lone
  // etendu after three genereux (90 + 40 = 130) neither moves up nor pulls c down.
  const Case cases[] = {
      {"a single field stands alone at 100", {Compact}, {{{"champ_a", 100}}}},
      {"nothing to place", {}, {}},
      // 40 + 40 + 30 exceeds 100, so c opens a row, then joins the row above
      // (110 <= 115); the missing point goes to the earlier of a and b.
      {"a light lone field moves up",
       {Etendu, Etendu, Genereux},
       {{{"champ_a", 37}, {"champ_b", 36}, {"champ_c", 27}}}},
      // 90 + 30 = 120 is too much: c, last of the row above, moves down beside d.
      {"the previous row's last field moves down",
       {Etendu, Etendu, Compact, Genereux},
       {{{"champ_a", 50}, {"champ_b", 50}}, {{"champ_c", 25}, {"champ_d", 75}}}},
      {"a lone field under a full-width row stays alone",
       {PleineLargeur, Compact},
       {{{"champ_a", 100}}, {{"champ_b", 100}}}},
      {"a full-width field closes the row before it",
       {Modere, PleineLargeur, Modere},
       {{{"champ_a", 100}}, {{"champ_b", 100}}, {{"champ_c", 100}}}},
      {"a fifth light field opens a row and moves down a companion",
       {Compact, Compact, Compact, Compact, Compact},
       {{{"champ_a", 34}, {"champ_b", 33}, {"champ_c", 33}}, {{"champ_d", 50}, {"champ_e", 50}}}},
      // Equal fractional parts: the larger weight first, then the earlier field.
      {"rounding favours the heavier field",
       {Compact, Compact, Etendu},
       {{{"champ_a", 17}, {"champ_b", 16}, {"champ_c", 67}}}},
      {"a lone heavy field keeps its row",
       {Genereux, Genereux, Genereux, Etendu},
       {{{"champ_a", 34}, {"champ_b", 33}, {"champ_c", 33}}, {{"champ_d", 100}}}},
  };
  // In the rounding case, 10 + 10 + 40 = 60 gives 16.67, 16.67 and 66.67, which round down to 16,
  // 16 and 66; the two spare points go first to c as the heavier field, then to a as the earlier
  // one.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(rowsOf(placeFields(fieldsWithProfiles(c.profiles))), c.expected);
  }
}

// --- Descriptions ----------------------------------------------------------------

TEST(FieldDescriptions, GiveLabelsHintsAndPlaceholders) {
  // Each case names a module field and a currency; label, hint and placeholder are checked
  // literally, while labelComplet and tooltip are checked as built from the field's own libelle.
  struct Case {
    std::string_view module, key, currency, label, hint, placeholder;
  };
  // The label shortens the libelle, inserts the currency for amounts and ends with " *" for
  // required fields. Amounts get the same hint and placeholder in FCFA and CDF, and selects get an
  // empty placeholder. Other hints read "Renseigner : " plus the short label in lower case, and
  // dates show JJ/MM/AAAA.
  const Case cases[] = {
      {"module2", "frais_deplacement", "FCFA", "Frais palais (FCFA) *", "Chiffres uniquement (espaces auto)",
       "Ex. 25 000"},
      {"module3", "montant_verse", "FCFA", "Tarif encaissé (FCFA) *", "Chiffres uniquement (espaces auto)",
       "Ex. 25 000"},
      {"module3", "montant_verse", "CDF", "Tarif encaissé (CDF) *", "Chiffres uniquement (espaces auto)", "Ex. 25 000"},
      // A computed amount: the amount rules come first.
      {"module4", "reste_a_payer", "FCFA", "Reste d'honoraires (FCFA)", "Chiffres uniquement (espaces auto)",
       "Ex. 25 000"},
      {"module3", "duree_minutes", "FCFA", "Durée (min) *", "Min", "Ex. 1"},
      {"module1", "code_dossier", "FCFA", "Réf. dossier *", "Renseigner : réf. dossier", "Saisir réf. dossier"},
      {"module1", "telephone_client", "FCFA", "Tél. WhatsApp *", "Renseigner : tél. whatsapp", "Ex. +242 06 123 45 67"},
      {"module1", "date_ouverture", "FCFA", "Date ouverture *", "Renseigner : date ouverture", "JJ/MM/AAAA"},
      {"module1", "matiere_droit", "FCFA", "Domaine du droit *", "Choisir une option", ""},
      {"module1", "statut", "FCFA", "Statut *", "Choisir une option", ""},
      {"module1", "observations", "FCFA", "Faits & prétentions", "Notes facultatives",
       "Précisions ou notes (facultatif)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.module) + " " + std::string(c.key) + " " + std::string(c.currency));
    const FieldDefinition& field = fieldNamed(c.module, c.key);
    const FieldDescription description = describeField(field, c.currency);
    EXPECT_EQ(description.label, c.label);
    EXPECT_EQ(description.labelComplet, field.libelle);
    EXPECT_EQ(description.hint, c.hint);
    EXPECT_EQ(description.tooltip, std::string(field.libelle) + " — " + std::string(c.hint));
    EXPECT_EQ(description.placeholder, c.placeholder);
  }
}

TEST(FieldDescriptions, HintsFromParenthesesSkipCurrencyCodes) {
  struct Case {
    FieldDefinition field;
    std::string_view hint;
  };
  // A parenthesised part of the libelle becomes the hint, with its first letter raised to a
  // capital, É included. A currency code in parentheses is passed over even when it is not the
  // requested CDF, and when nothing else remains, the type's default hint applies.
  const Case cases[] = {
      {{.cle = "surface", .libelle = "Surface (mètres carrés)", .type = FieldType::Texte}, "Mètres carrés"},
      {{.cle = "surface", .libelle = "Surface (écrite)", .type = FieldType::Texte}, "Écrite"},
      {{.cle = "montant_du", .libelle = "Montant dû (FCFA)", .type = FieldType::Montant},
       "Chiffres uniquement (espaces auto)"},
      {{.cle = "montant_du", .libelle = "Montant dû (XAF) (TTC)", .type = FieldType::Montant}, "TTC"},
      {{.cle = "duree_totale", .libelle = "Durée totale", .type = FieldType::Calcule},
       "Calcul automatique en temps réel"},
  };
  for (const Case& c : cases) EXPECT_EQ(describeField(c.field, "CDF").hint, c.hint) << c.field.libelle;
}

TEST(FieldDescriptions, EstimateLabelWidths) {
  // Widths are in em. Dropping the F of FCFA takes 9.97 down to 9.31, the same 0.66 that each
  // capital of ÉÀÇŒ weighs (2.64 / 4), so accents do not change a capital's width. The sixteen
  // narrow marks and blank average 0.31, and the empty label measures 0.
  const std::pair<std::string_view, double> cases[] = {
      {"Frais palais (FCFA) *", 9.97},
      {"Frais palais (CDF) *", 9.31},
      {"MW@#%", 4.5},
      {"Iil1!.,;:'|[]() ", 4.96},
      {"ÉÀÇŒ", 2.64},
      {"mw", 1.52},
      {"frtj-/", 2.46},
      {"aé’x", 1.93},
      {"", 0},
  };
  for (const auto& [label, width] : cases) EXPECT_DOUBLE_EQ(estimatedLabelWidth(label), width) << label;
  // describeField measures the finished label, currency and asterisk included, so largeurEmEstimee
  // equals the width of "Frais palais (FCFA) *" above.
  EXPECT_DOUBLE_EQ(describeField(fieldNamed("module2", "frais_deplacement"), "FCFA").largeurEmEstimee, 9.97);
  EXPECT_DOUBLE_EQ(describeField(fieldNamed("module2", "frais_deplacement"), "CDF").largeurEmEstimee, 9.31);
}

TEST(FieldDescriptions, FlagHalfAndThirdWidths) {
  struct Case {
    std::string_view module, key, currency;
    bool half, third;
  };
  // The currency changes the fit through the label width: frais_deplacement fits half at 9.31 em
  // in CDF but not at 9.97 em in FCFA.
  const Case cases[] = {
      {"module2", "frais_deplacement", "FCFA", false, false},
      {"module2", "frais_deplacement", "CDF", true, false},
      {"module3", "duree_minutes", "FCFA", true, true},
      {"module3", "montant_verse", "CDF", false, false},
      {"module1", "juridiction_saisie", "FCFA", false, false},  // an option of 27 characters
      {"module1", "matiere_droit", "FCFA", true, false},        // options of 24 characters at most
      {"module1", "client_nom", "FCFA", false, false},
      {"module2", "juridiction_chambre", "FCFA", true, false},  // a short text by its `court` flag
      {"module2", "dossier_ref", "FCFA", false, false},
      {"module1", "observations", "FCFA", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.module) + " " + std::string(c.key) + " " + std::string(c.currency));
    const FieldDescription description = describeField(fieldNamed(c.module, c.key), c.currency);
    EXPECT_EQ(description.compatibleDemiColonne, c.half);
    EXPECT_EQ(description.compatibleTiersColonne, c.third);
  }
}

TEST(FieldDescriptions, IncludeTheWidthLimits) {
  struct Case {
    FieldDefinition field;
    double width;
    bool half, third;
  };
  // These cases bracket the limits for amounts: 9.6 still fits half while 9.97 does not, and 6.8
  // fits a third while 7.65 does not. The required mark alone adds 0.85 (7.65 − 6.8), enough to
  // lose the third.
  const Case cases[] = {
      {{.cle = "cout_trajet", .libelle = "Coût trajet", .type = FieldType::Montant, .obligatoire = true},
       9.6,
       true,
       false},
      {{.cle = "course", .libelle = "Course", .type = FieldType::Montant}, 6.8, true, true},
      {{.cle = "course", .libelle = "Course", .type = FieldType::Montant, .obligatoire = true}, 7.65, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field.libelle));
    const FieldDescription description = describeField(c.field, "FCFA");
    EXPECT_DOUBLE_EQ(description.largeurEmEstimee, c.width);
    EXPECT_EQ(description.compatibleDemiColonne, c.half);
    EXPECT_EQ(description.compatibleTiersColonne, c.third);
  }
}

TEST(FieldDescriptions, ApplyTheShortTextTest) {
  struct Case {
    FieldDefinition field;
    bool half;
  };
  // A text field becomes half-width through a code_ prefix, numero in its key, a pin_ prefix or a
  // Code auto rule. tel_adresse stays full despite its court flag, and code_dossier shows that the
  // label width still applies.
  const Case cases[] = {
      {{.cle = "code_client", .libelle = "Client", .type = FieldType::Texte}, true},
      {{.cle = "mon_numero", .libelle = "Numéro", .type = FieldType::Texte}, true},
      {{.cle = "pin_agent", .libelle = "PIN", .type = FieldType::Texte}, true},
      {{.cle = "agent", .libelle = "Agent", .type = FieldType::Texte, .autoRule = AutoRule::Code}, true},
      {{.cle = "tel_adresse", .libelle = "Tél.", .type = FieldType::Texte, .court = true}, false},
      {{.cle = "agent", .libelle = "Agent", .type = FieldType::Texte}, false},
      {{.cle = "pays", .libelle = "Pays", .type = FieldType::Select, .options = {"Congo"}}, false},
      {{.cle = "code_dossier", .libelle = "Référence du dossier", .type = FieldType::Texte}, false},  // too wide
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describeField(c.field, "FCFA").compatibleDemiColonne, c.half) << c.field.cle;
  }
}

// --- Phone widths --------------------------------------------------------------------

TEST(PhoneLayout, GivesTheFiveFormsTheirWidths) {
  struct Case {
    std::string_view module, currency;
    std::set<std::string_view> halves;  // every other field is full
  };
  const Case cases[] = {
      {"module1", "FCFA", {"code_dossier", "date_ouverture", "telephone_client", "matiere_droit"}},
      {"module2", "FCFA", {"code_audience", "date_audience", "juridiction_chambre", "nature_audience"}},
      {"module3", "FCFA", {"code_consultation", "date_consultation", "telephone_consultant", "domaine_question"}},
      {"module4", "FCFA", {"code_convention", "date_convention"}},
      {"module5", "FCFA", {"code_acte", "date_acte", "destinataire_greffe", "nombre_pieces"}},
      {"module1", "CDF", {"code_dossier", "date_ouverture", "telephone_client", "matiere_droit"}},
      // "Frais palais (CDF) *" is narrow enough to pair with the deadline.
      {"module2",
       "CDF",
       {"code_audience", "date_audience", "juridiction_chambre", "nature_audience", "date_echeance_delai",
        "frais_deplacement"}},
      {"module3", "CDF", {"code_consultation", "date_consultation", "telephone_consultant", "domaine_question"}},
      {"module4", "CDF", {"code_convention", "date_convention"}},
      {"module5", "CDF", {"code_acte", "date_acte", "destinataire_greffe", "nombre_pieces"}},
  };
  // For the five modules every field is Half or Full, never Third, and the CDF widths differ from
  // FCFA only for module2.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.module) + " " + std::string(c.currency));
    const auto& fields = moduleNamed(c.module).champs;
    const std::vector<PhoneWidth> widths = phoneWidths(fields, c.currency);
    ASSERT_EQ(widths.size(), fields.size());
    for (std::size_t k = 0; k < fields.size(); ++k) {
      EXPECT_EQ(widths[k], c.halves.contains(fields[k].cle) ? PhoneWidth::Half : PhoneWidth::Full) << fields[k].cle;
    }
  }
}

TEST(PhoneLayout, PairsHalvesAndGroupsThirds) {
  // nb_a is an Entier and prix a Montant, both narrow enough for a third; jour is a Date that fits
  // only half; notes is a Textarea and takes a full line.
  const FieldDefinition count{.cle = "nb_a", .libelle = "Nb", .type = FieldType::Entier};
  const FieldDefinition price{.cle = "prix", .libelle = "Px", .type = FieldType::Montant};
  const FieldDefinition day{.cle = "jour", .libelle = "Jour", .type = FieldType::Date};
  const FieldDefinition notes{.cle = "notes", .libelle = "Notes", .type = FieldType::Textarea};
  using enum PhoneWidth;
  struct Case {
    std::string_view name;
    std::vector<FieldDefinition> fields;
    std::vector<PhoneWidth> expected;
  };
  // Four counts make one line of thirds and leave the fourth alone, so it is full. Count, price,
  // count pair the first two as halves and leave the last alone. In the last case the two counts
  // pair because day breaks the run, day then pairs with the first price, and the other three
  // prices share a line of thirds.
  const Case cases[] = {
      {"three of one type share a line", {count, count, count, count}, {Third, Third, Third, Full}},
      {"a waiting half takes the next one", {day, count, count, count}, {Half, Half, Half, Half}},
      {"thirds must be of one type", {count, price, count}, {Half, Half, Full}},
      {"a full field leaves the waiting one full", {day, notes, day, day}, {Full, Full, Half, Half}},
      {"thirds wait until no half is waiting",
       {count, count, day, price, price, price, price},
       {Half, Half, Half, Half, Third, Third, Third}},
  };
  for (const Case& c : cases) EXPECT_EQ(phoneWidths(c.fields, "FCFA"), c.expected) << c.name;
}

// --- Form model ----------------------------------------------------------------------

TEST(FormModel, GivesEveryFieldItsDescriptionPlacementAndPhoneWidth) {
  // formModelJson lists fields in module order and gives each one object holding its description,
  // wide placement and phone width.
  const ModuleDefinition& module = moduleNamed("module2");
  const json model = formModelJson(module, "CDF");
  EXPECT_EQ(model.at("module"), "module2");
  EXPECT_EQ(model.at("devise"), "CDF");
  const json& fields = model.at("champs");
  ASSERT_EQ(fields.size(), module.champs.size());
  for (std::size_t k = 0; k < fields.size(); ++k) EXPECT_EQ(fields[k].at("cle"), module.champs[k].cle);

  // Field 6 of module2 in CDF ties the figures together: 9.31 em fits half, modere weighs 20 and
  // takes 25 of a four-field row weighing 80, and its phone width is half.
  EXPECT_EQ(fields[6], json({{"cle", "frais_deplacement"},
                             {"label", "Frais palais (CDF) *"},
                             {"labelComplet", "Frais palais"},
                             {"placeholder", "Ex. 25 000"},
                             {"hint", "Chiffres uniquement (espaces auto)"},
                             {"tooltip", "Frais palais — Chiffres uniquement (espaces auto)"},
                             {"largeurEmEstimee", 9.31},
                             {"compatibleDemiColonne", true},
                             {"compatibleTiersColonne", false},
                             {"profil", "modere"},
                             {"poidsBase", 20},
                             {"ligneIndex", 1},
                             {"pourcentage", 25},
                             {"largeurTelephone", "half"}}));
  // Field 8 is observations, which takes the full width in both layouts.
  EXPECT_EQ(fields[8].at("profil"), "pleine_largeur");
  EXPECT_EQ(fields[8].at("largeurTelephone"), "full");
}

}  // namespace
}  // namespace lexora::core
