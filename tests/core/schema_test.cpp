/*
 * Pins down the built-in catalogue that the core reads. That covers the five modules in order with
 * their identity, lookups by id and by table, each module's fields in form order, list columns,
 * default sort and printable document, indicators, the three example records per module, and the
 * app profile. Each expectation table is a flat list of rows tagged with a module id. A test
 * filters the rows of one module and compares them by position, so row order inside a module is
 * part of what is checked. Consistency tests add rules the tables do not state, such as which
 * types may carry options or auto rules.
 */
#include "core/module_lookup.h"
#include "core/profile.h"
#include "core/schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace lexora::core {
namespace {

using nlohmann::json;

// Linear search over a short list of views; a std::string argument converts to a view that lasts
// for the call.
bool contains(const std::vector<std::string_view>& list, std::string_view value) {
  return std::ranges::find(list, value) != list.end();
}

// --- The module list -------------------------------------------------------

struct ModuleIdentity {
  std::string_view id, nom, nomCourt, icone, table, objetCentral;
};

// Row order is the order modules() must return, and the ids here also drive the lookups by id
// below.
const std::vector<ModuleIdentity> expectedModules = {
    {"module1", "Dossiers juridiques & Contentieux", "Dossiers", "dossier", "dossiers_cabinet",
     "Dossier juridique"},
    {"module2", "Audiences, Rôles & Délais", "Audiences", "calendrier", "audiences_avocat",
     "Audience"},
    {"module3", "Consultations juridiques", "Consultations", "client", "consultations_juridiques",
     "Consultation juridique"},
    {"module4", "Conventions d'honoraires & Provisions", "Honoraires", "banque",
     "conventions_honoraires", "Convention d'honoraires"},
    {"module5", "Actes, Conclusions & Pièces", "Actes & Pièces", "certificat",
     "actes_pieces_dossier", "Acte ou pièce"},
};

TEST(ModuleList, HoldsTheFiveModulesInOrder) {
  const auto& all = modules();
  // Asserting the size first keeps the index loop from reading past the end of either list.
  ASSERT_EQ(all.size(), expectedModules.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(expectedModules[i].id);
    EXPECT_EQ(all[i].id, expectedModules[i].id);
    EXPECT_EQ(all[i].nom, expectedModules[i].nom);
    EXPECT_EQ(all[i].nomCourt, expectedModules[i].nomCourt);
    EXPECT_EQ(all[i].icone, expectedModules[i].icone);
    EXPECT_EQ(all[i].table, expectedModules[i].table);
    EXPECT_EQ(all[i].objetCentral, expectedModules[i].objetCentral);
  }
}

// Two calls giving the same address show that modules() hands out one shared list rather than a
// new one each time. That is what lets the lookup tests compare pointers into it.
TEST(ModuleList, IsBuiltOnce) { EXPECT_EQ(&modules(), &modules()); }

TEST(ModuleList, FindsModulesByIdAndByTable) {
  for (const auto& expected : expectedModules) {
    SCOPED_TRACE(expected.id);
    const ModuleDefinition* byId = moduleById(expected.id);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(byId->table, expected.table);
    // Both lookups must land on the same element of that list, not on equal copies.
    EXPECT_EQ(moduleByTable(expected.table), byId);
    EXPECT_TRUE(isModuleTable(expected.table));
  }
}

TEST(ModuleList, UnknownIdsAndTablesFindNothing) {
  // Lookups are exact, with no case folding and no trimming, and a table name such as
  // dossiers_cabinet is not accepted as an id.
  for (const std::string_view id : {"", "module0", "module6", "Module1", "module1 ", "dossiers_cabinet"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(moduleById(id), nullptr);
  }
  for (const std::string_view table :
       {"", "comptes", "parametres", "journal", "meta", "formation", "module1", "Dossiers_Cabinet"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(moduleByTable(table), nullptr);
    EXPECT_FALSE(isModuleTable(table));
  }
}

// --- Fields ----------------------------------------------------------------

TEST(FieldTypeName, NamesEveryType) {
  // Each type is paired with the lowercase name fieldTypeName must return for it.
  const std::vector<std::pair<FieldType, std::string_view>> cases = {
      {FieldType::Texte, "texte"},     {FieldType::Date, "date"},
      {FieldType::Select, "select"},   {FieldType::Statut, "statut"},
      {FieldType::Montant, "montant"}, {FieldType::Entier, "entier"},
      {FieldType::Textarea, "textarea"}, {FieldType::Calcule, "calcule"},
  };
  for (const auto& [type, name] : cases) EXPECT_EQ(fieldTypeName(type), name);
}

// One expected field row, where module is the owning module's id. codePrefix stays empty unless
// the auto rule is Code, and options stays empty unless the type is Select or Statut, as
// EveryModuleIsConsistent requires.
struct ExpectedField {
  std::string_view module;
  std::string_view cle;
  std::string_view libelle;
  FieldType type;
  bool obligatoire;
  bool court;
  AutoRule autoRule;
  std::string_view codePrefix;
  std::vector<std::string_view> options;
};

// clang-format off
const std::vector<ExpectedField> expectedFields = {
    {"module1", "code_dossier", "Réf. dossier", FieldType::Texte, true, true, AutoRule::Code, "DOS", {}},
    {"module1", "date_ouverture", "Date ouverture", FieldType::Date, true, true, AutoRule::Today, "", {}},
    {"module1", "client_nom", "Client / Justiciable", FieldType::Texte, true, false, AutoRule::None, "", {}},
    {"module1", "telephone_client", "Tél. WhatsApp", FieldType::Texte, true, true, AutoRule::None, "", {}},
    {"module1", "matiere_droit", "Domaine du droit", FieldType::Select, true, true, AutoRule::None, "", {"Droit de la famille", "Droit foncier & domanial", "Droit pénal", "Droit civil & contrats", "Droit social / Travail", "Droit commercial OHADA"}},
    {"module1", "partie_adverse", "Partie adverse", FieldType::Texte, true, false, AutoRule::None, "", {}},
    {"module1", "juridiction_saisie", "Juridiction saisie", FieldType::Select, true, true, AutoRule::None, "", {"Tribunal de Grande Instance", "Tribunal d'Instance", "Cour d'Appel", "Chambre correctionnelle", "Tribunal du Travail", "Règlement amiable"}},
    {"module1", "statut", "Statut", FieldType::Statut, true, true, AutoRule::None, "", {"En instruction", "Mise en état", "Prêt à plaider", "En délibéré", "Jugement rendu", "Archivé"}},
    {"module1", "observations", "Faits & prétentions", FieldType::Textarea, false, false, AutoRule::None, "", {}},
    {"module2", "code_audience", "Réf. audience", FieldType::Texte, true, true, AutoRule::Code, "AUD", {}},
    {"module2", "date_audience", "Date audience", FieldType::Date, true, true, AutoRule::Today, "", {}},
    {"module2", "dossier_ref", "Dossier & Client", FieldType::Texte, true, false, AutoRule::None, "", {}},
    {"module2", "juridiction_chambre", "Chambre / Salle", FieldType::Texte, true, true, AutoRule::None, "", {}},
    {"module2", "nature_audience", "Objet audience", FieldType::Select, true, true, AutoRule::None, "", {"Mise en état", "Plaidoirie au fond", "Audience de référé", "Conciliation famille", "Comparution pénale", "Prononcé du délibéré"}},
    {"module2", "date_echeance_delai", "Échéance / Renvoi", FieldType::Date, true, true, AutoRule::Today, "", {}},
    {"module2", "frais_deplacement", "Frais palais", FieldType::Montant, true, true, AutoRule::None, "", {}},
    {"module2", "statut", "Statut", FieldType::Statut, true, true, AutoRule::None, "", {"Inscrite au rôle", "Plaidée", "Renvoyée", "Mise en délibéré", "Délai d'appel ouvert"}},
    {"module2", "observations", "Notes d'audience", FieldType::Textarea, false, false, AutoRule::None, "", {}},
    {"module3", "code_consultation", "N° consultation", FieldType::Texte, true, true, AutoRule::Code, "CON", {}},
    {"module3", "date_consultation", "Date rendez-vous", FieldType::Date, true, true, AutoRule::Today, "", {}},
    {"module3", "consultant_nom", "Nom du particulier", FieldType::Texte, true, false, AutoRule::None, "", {}},
    {"module3", "telephone_consultant", "Téléphone", FieldType::Texte, true, true, AutoRule::None, "", {}},
    {"module3", "domaine_question", "Matière traitée", FieldType::Select, true, true, AutoRule::None, "", {"Litige foncier / Terrain", "Famille & Succession", "Garde à vue / Pénal", "Bail d'habitation", "Licenciement / Travail", "Reconnaissance dette"}},
    {"module3", "duree_minutes", "Durée (min)", FieldType::Entier, true, true, AutoRule::None, "", {}},
    {"module3", "montant_verse", "Tarif encaissé", FieldType::Montant, true, true, AutoRule::None, "", {}},
    {"module3", "statut", "Statut", FieldType::Statut, true, true, AutoRule::None, "", {"Avis oral donné", "Note écrite remise", "Dossier ouvert", "Rendez-vous confirmé"}},
    {"module3", "observations", "Résumé de l'avis donné", FieldType::Textarea, false, false, AutoRule::None, "", {}},
    {"module4", "code_convention", "N° convention", FieldType::Texte, true, true, AutoRule::Code, "CON", {}},
    {"module4", "date_convention", "Date signature", FieldType::Date, true, true, AutoRule::Today, "", {}},
    {"module4", "client_dossier", "Client & Dossier", FieldType::Texte, true, false, AutoRule::None, "", {}},
    {"module4", "mode_reglement", "Mode règlement", FieldType::Select, true, true, AutoRule::None, "", {"Espèces contre reçu", "Mobile Money", "Virement bancaire", "Chèque certifié"}},
    {"module4", "frais_actes", "Frais greffe/huissier", FieldType::Montant, true, true, AutoRule::None, "", {}},
    {"module4", "montant_attendu", "Honoraires convenus", FieldType::Montant, true, true, AutoRule::None, "", {}},
    {"module4", "montant_verse", "Provisions versées", FieldType::Montant, true, true, AutoRule::None, "", {}},
    {"module4", "reste_a_payer", "Reste d'honoraires", FieldType::Calcule, false, true, AutoRule::None, "", {}},
    {"module4", "statut", "Statut", FieldType::Statut, true, true, AutoRule::None, "", {"Provision reçue", "En cours d'apurement", "Soldée", "Relance échéance"}},
    {"module4", "observations", "Échéancier convenu", FieldType::Textarea, false, false, AutoRule::None, "", {}},
    {"module5", "code_acte", "Cote / Réf. acte", FieldType::Texte, true, true, AutoRule::Code, "ACT", {}},
    {"module5", "date_acte", "Date dépôt/signif.", FieldType::Date, true, true, AutoRule::Today, "", {}},
    {"module5", "dossier_concerne", "Dossier rattaché", FieldType::Texte, true, false, AutoRule::None, "", {}},
    {"module5", "nature_acte", "Nature de l'acte", FieldType::Select, true, true, AutoRule::None, "", {"Assignation", "Conclusions écrites", "Plainte avec constitution", "Requête en référé", "Bordereau de pièces", "Grosse / Jugement"}},
    {"module5", "destinataire_greffe", "Greffe / Huissier", FieldType::Texte, true, true, AutoRule::None, "", {}},
    {"module5", "nombre_pieces", "Nb pièces cotées", FieldType::Entier, true, true, AutoRule::None, "", {}},
    {"module5", "statut", "Statut", FieldType::Statut, true, true, AutoRule::None, "", {"Rédigé", "Signifié par huissier", "Visé au greffe", "Communiqué contradictoire", "Classé"}},
    {"module5", "observations", "Liste des pièces jointes", FieldType::Textarea, false, false, AutoRule::None, "", {}},
};
// clang-format on

TEST(ModuleFields, MatchTheExpectedDefinitionsInFormOrder) {
  // Rows are gathered in table order, so comparing by index checks the form order as well as the
  // values.
  for (const auto& module : modules()) {
    SCOPED_TRACE(module.id);
    std::vector<const ExpectedField*> expected;
    for (const auto& row : expectedFields) {
      if (row.module == module.id) expected.push_back(&row);
    }
    // A missing or extra field fails here, before any index is used.
    ASSERT_EQ(module.champs.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const FieldDefinition& field = module.champs[i];
      const ExpectedField& want = *expected[i];
      SCOPED_TRACE(want.cle);
      EXPECT_EQ(field.cle, want.cle);
      EXPECT_EQ(field.libelle, want.libelle);
      EXPECT_EQ(field.type, want.type);
      EXPECT_EQ(field.obligatoire, want.obligatoire);
      EXPECT_EQ(field.court, want.court);
      EXPECT_EQ(field.autoRule, want.autoRule);
      EXPECT_EQ(field.codePrefix, want.codePrefix);
      EXPECT_EQ(field.options, want.options);
      // Only Calcule fields carry a formula; every other type must leave calcule empty.
      EXPECT_EQ(field.calcule.has_value(), want.type == FieldType::Calcule);
    }
  }
}

TEST(ModuleFields, ResteAPayerIsAgreedMinusPaid) {
  const FieldDefinition* field = moduleNamed("module4").field("reste_a_payer");
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(field->calcule.has_value());
  // The field is minuend minus subtrahend. With 350000 agreed and 200000 paid, as in the first
  // example, it comes to 150000.
  EXPECT_EQ(field->calcule->minuend, "montant_attendu");
  EXPECT_EQ(field->calcule->subtrahend, "montant_verse");
}

TEST(ModuleFields, EveryModuleIsConsistent) {
  for (const auto& module : modules()) {
    SCOPED_TRACE(module.id);
    // Keys seen so far in this module; insert returns false on a key seen before.
    std::set<std::string_view> keys;
    for (const auto& field : module.champs) {
      SCOPED_TRACE(field.cle);
      EXPECT_TRUE(keys.insert(field.cle).second) << "key defined twice";
      // field must return the very element of champs, not a copy and not another field sharing the
      // key.
      EXPECT_EQ(module.field(field.cle), &field);

      const bool isChoice = field.type == FieldType::Select || field.type == FieldType::Statut;
      // Select and Statut fields must list options, and all other types must list none.
      EXPECT_EQ(field.options.empty(), !isChoice);
      const std::set<std::string_view> distinct(field.options.begin(), field.options.end());
      // A set drops repeats, so a set smaller than the list means some option appears twice.
      EXPECT_EQ(distinct.size(), field.options.size()) << "option listed twice";

      // A code prefix exists exactly when the auto rule is Code. Code fields must be Texte, and
      // Today fields must be Date.
      EXPECT_EQ(field.codePrefix.empty(), field.autoRule != AutoRule::Code);
      if (field.autoRule == AutoRule::Code) {
        EXPECT_EQ(field.type, FieldType::Texte);
      }
      if (field.autoRule == AutoRule::Today) {
        EXPECT_EQ(field.type, FieldType::Date);
      }
      if (field.calcule) {
        // Both operands must be Montant fields of the same module, so a computed field never reads
        // another computed field or a key the module lacks.
        for (const auto operand : {field.calcule->minuend, field.calcule->subtrahend}) {
          const FieldDefinition* source = module.field(operand);
          ASSERT_NE(source, nullptr) << operand;
          EXPECT_EQ(source->type, FieldType::Montant) << operand;
        }
      }
    }

    // statusField must find the field keyed statut, of type Statut, in every module.
    const FieldDefinition* status = module.statusField();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->cle, "statut");
    EXPECT_EQ(status->type, FieldType::Statut);

    // Field lookup is exact and case-sensitive: empty, unknown and capitalised keys all find
    // nothing.
    EXPECT_EQ(module.field(""), nullptr);
    EXPECT_EQ(module.field("inconnu"), nullptr);
    EXPECT_EQ(module.field("Statut"), nullptr);
  }
}

TEST(ModuleFields, StatusFieldIsAbsentWithoutAStatutField) {
  // This bare module has one choice field whose key and type both differ from statut and Statut,
  // and statusField must find nothing in it.
  const ModuleDefinition bare{.id = "essai",
                              .champs = {{.cle = "etat", .type = FieldType::Select,
                                          .options = {"Ouvert"}}}};
  EXPECT_EQ(bare.statusField(), nullptr);
}

// --- Lists, indexes, documents --------------------------------------------

struct ExpectedLayout {
  // colonnes is the ordered list of columns, and sortColumn is the default sort column, checked
  // below with descending order. documentId and documentNom describe the module's single printable
  // document.
  std::string_view module;
  std::vector<std::string_view> colonnes;
  std::string_view sortColumn;
  std::string_view documentId;
  std::string_view documentNom;
};

// Each module sorts on its date column, which is also the second column of its list.
const std::vector<ExpectedLayout> expectedLayouts = {
    {"module1",
     {"code_dossier", "date_ouverture", "client_nom", "matiere_droit", "juridiction_saisie",
      "statut"},
     "date_ouverture", "fiche-dossier-avocat-a4", "Fiche récapitulative de dossier juridique A4"},
    {"module2",
     {"code_audience", "date_audience", "dossier_ref", "juridiction_chambre", "nature_audience",
      "statut"},
     "date_audience", "role-audiences-cabinet-a4",
     "Feuille de rôle d'audiences et suivi des délais A4"},
    {"module3",
     {"code_consultation", "date_consultation", "consultant_nom", "domaine_question",
      "montant_verse", "statut"},
     "date_consultation", "fiche-consultation-juridique-a4",
     "Compte-rendu et reçu de consultation juridique A4"},
    {"module4",
     {"code_convention", "date_convention", "client_dossier", "montant_attendu", "montant_verse",
      "reste_a_payer"},
     "date_convention", "quittance-honoraires-avocat-a4",
     "Convention et quittance de provision d'honoraires A4"},
    {"module5",
     {"code_acte", "date_acte", "dossier_concerne", "nature_acte", "destinataire_greffe",
      "statut"},
     "date_acte", "bordereau-communication-pieces-a4",
     "Bordereau officiel de communication de pièces A4"},
};

// Sort direction, the A4 format and the signable flag are the same for every module; only the
// columns, sort column and document names vary.
TEST(ModuleLayout, ColumnsSortAndDocumentAreAsExpected) {
  for (const auto& want : expectedLayouts) {
    SCOPED_TRACE(want.module);
    const ModuleDefinition& module = moduleNamed(want.module);
    EXPECT_EQ(module.colonnes, want.colonnes);
    // Every column must name a field of the module, so the list never shows a key the form lacks.
    for (const auto column : module.colonnes) EXPECT_NE(module.field(column), nullptr) << column;
    EXPECT_EQ(module.triDefaut.colonne, want.sortColumn);
    EXPECT_EQ(module.triDefaut.sens, "desc");
    // Asserting exactly one document keeps documents[0] in range for the checks that follow.
    ASSERT_EQ(module.documents.size(), 1u);
    EXPECT_EQ(module.documents[0].id, want.documentId);
    EXPECT_EQ(module.documents[0].nom, want.documentNom);
    EXPECT_EQ(module.documents[0].format, "A4");
    EXPECT_TRUE(module.documents[0].signable);
  }
}

// The store indexes a module table on id, cree_le, est_exemple, est_formation,
// then the first four columns; none of those columns repeats a system field.
TEST(ModuleLayout, FirstFourColumnsGiveTheStoreIndexes) {
  // Rows are keyed by table name, so this test also goes through moduleByTable. Each expected
  // group matches the start of that module's colonnes list above.
  const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> cases = {
      {"dossiers_cabinet", {"code_dossier", "date_ouverture", "client_nom", "matiere_droit"}},
      {"audiences_avocat", {"code_audience", "date_audience", "dossier_ref", "juridiction_chambre"}},
      {"consultations_juridiques",
       {"code_consultation", "date_consultation", "consultant_nom", "domaine_question"}},
      {"conventions_honoraires",
       {"code_convention", "date_convention", "client_dossier", "montant_attendu"}},
      {"actes_pieces_dossier", {"code_acte", "date_acte", "dossier_concerne", "nature_acte"}},
  };
  const std::vector<std::string_view> systemIndexes = {"id", "cree_le", "est_exemple",
                                                       "est_formation"};
  for (const auto& [table, indexes] : cases) {
    SCOPED_TRACE(table);
    const ModuleDefinition* module = moduleByTable(table);
    ASSERT_NE(module, nullptr);
    // At least four columns are needed before taking begin() + 4.
    ASSERT_GE(module->colonnes.size(), 4u);
    const std::vector<std::string_view> firstFour(module->colonnes.begin(),
                                                  module->colonnes.begin() + 4);
    EXPECT_EQ(firstFour, indexes);
    for (const auto column : firstFour) EXPECT_FALSE(contains(systemIndexes, column)) << column;
  }
}

// --- Indicators ------------------------------------------------------------

struct ExpectedIndicator {
  // statusOption is set only for CountStatus rows, and sumField only for SumAmount rows; otherwise
  // each stays empty.
  std::string_view module;
  std::string_view libelle;
  IndicatorKind kind;
  std::string_view statusOption;
  std::string_view sumField;
};

const std::vector<ExpectedIndicator> expectedIndicators = {
    {"module1", "Dossiers (En instruction)", IndicatorKind::CountStatus, "En instruction", ""},
    {"module1", "Total dossiers", IndicatorKind::CountAll, "", ""},
    {"module2", "Total frais palais", IndicatorKind::SumAmount, "", "frais_deplacement"},
    {"module2", "Audiences (Inscrite au rôle)", IndicatorKind::CountStatus, "Inscrite au rôle", ""},
    {"module2", "Total audiences", IndicatorKind::CountAll, "", ""},
    {"module3", "Total encaissé", IndicatorKind::SumAmount, "", "montant_verse"},
    {"module3", "Consultations (Avis oral donné)", IndicatorKind::CountStatus, "Avis oral donné",
     ""},
    {"module3", "Total consultations", IndicatorKind::CountAll, "", ""},
    {"module4", "Total encaissé", IndicatorKind::SumAmount, "", "montant_verse"},
    {"module4", "Reste à recouvrer", IndicatorKind::SumAmount, "", "reste_a_payer"},
    {"module4", "Honoraires (Provision reçue)", IndicatorKind::CountStatus, "Provision reçue", ""},
    {"module4", "Total honoraires", IndicatorKind::CountAll, "", ""},
    {"module5", "Actes & Pièces (Rédigé)", IndicatorKind::CountStatus, "Rédigé", ""},
    {"module5", "Total actes & pièces", IndicatorKind::CountAll, "", ""},
};

TEST(ModuleIndicators, MatchTheExpectedFormulasInOrder) {
  for (const auto& module : modules()) {
    SCOPED_TRACE(module.id);
    std::vector<const ExpectedIndicator*> expected;
    for (const auto& row : expectedIndicators) {
      if (row.module == module.id) expected.push_back(&row);
    }
    // The indicator count per module must match before rows are compared by position.
    ASSERT_EQ(module.indicateurs.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const IndicatorDefinition& indicator = module.indicateurs[i];
      SCOPED_TRACE(expected[i]->libelle);
      EXPECT_EQ(indicator.libelle, expected[i]->libelle);
      EXPECT_EQ(indicator.kind, expected[i]->kind);
      EXPECT_EQ(indicator.statusOption, expected[i]->statusOption);
      EXPECT_EQ(indicator.sumField, expected[i]->sumField);
      // estMontant must be true exactly for SumAmount indicators.
      EXPECT_EQ(indicator.estMontant, expected[i]->kind == IndicatorKind::SumAmount);

      if (indicator.kind == IndicatorKind::CountStatus) {
        // The counted option must be one of the status field's options. statusField() is
        // dereferenced directly here, relying on every module having a status field, as
        // EveryModuleIsConsistent asserts.
        EXPECT_TRUE(contains(module.statusField()->options, indicator.statusOption));
      }
      if (indicator.kind == IndicatorKind::SumAmount) {
        const FieldDefinition* summed = module.field(indicator.sumField);
        ASSERT_NE(summed, nullptr);
        // A sum may read a Montant field or a Calcule one; module4's reste_a_payer is of the
        // second kind.
        EXPECT_TRUE(summed->type == FieldType::Montant || summed->type == FieldType::Calcule);
      }
    }
  }
}

// --- Examples --------------------------------------------------------------

TEST(ModuleExamples, HoldEveryStoredBusinessFieldWithAValidValue) {
  // Two-digit day from 01 to 31 and month from 01 to 12, then a four-digit year, separated by
  // slashes and anchored at both ends.
  const std::regex date(R"(^(0[1-9]|[12][0-9]|3[01])/(0[1-9]|1[0-2])/[0-9]{4}$)");
  for (const auto& module : modules()) {
    SCOPED_TRACE(module.id);
    // Each module ships exactly three examples.
    ASSERT_EQ(module.exemples.size(), 3u);
    for (const json& example : module.exemples) {
      SCOPED_TRACE(example.dump());
      ASSERT_TRUE(example.is_object());
      std::size_t stored = 0;
      for (const auto& field : module.champs) {
        SCOPED_TRACE(field.cle);
        // Computed fields are absent from examples; the indicator tests fill them in with
        // applyComputedFields.
        if (field.type == FieldType::Calcule) {
          EXPECT_FALSE(example.contains(field.cle));
          continue;
        }
        // stored counts the non-computed fields, and each of them must be present in the example.
        ++stored;
        ASSERT_TRUE(example.contains(field.cle));
        const json& value = example.at(field.cle);
        switch (field.type) {
          case FieldType::Montant:
          case FieldType::Entier:
            EXPECT_TRUE(value.is_number_integer());
            // Amounts and counts must be whole and not negative.
            EXPECT_GE(value.get<long long>(), 0);
            break;
          case FieldType::Date:
            ASSERT_TRUE(value.is_string());
            EXPECT_TRUE(std::regex_match(value.get<std::string>(), date));
            break;
          case FieldType::Select:
          case FieldType::Statut:
            ASSERT_TRUE(value.is_string());
            EXPECT_TRUE(contains(field.options, value.get<std::string>()));
            break;
          // Texte, Textarea and any other remaining type must hold a non-empty string.
          default:
            ASSERT_TRUE(value.is_string());
            EXPECT_FALSE(value.get<std::string>().empty());
        }
      }
      // Every stored field was found above, so an example larger than that count holds an extra
      // key.
      EXPECT_EQ(example.size(), stored) << "holds a key that is no stored field";
    }
  }
}

// The expected values of one key across a module's examples.
struct ExpectedExampleValues {
  std::string_view module;
  std::string_view key;
  std::vector<json> values;  // examples 1, 2, 3
};

const std::vector<ExpectedExampleValues> expectedExampleValues = {
    {"module1", "code_dossier", {"DOS-LEX-2026-01", "DOS-LEX-2026-02", "DOS-LEX-2026-03"}},
    {"module1", "date_ouverture", {"25/11/2026", "28/11/2026", "30/11/2026"}},
    {"module1", "matiere_droit", {"Droit foncier & domanial", "Droit de la famille", "Droit pénal"}},
    {"module1", "juridiction_saisie",
     {"Tribunal de Grande Instance", "Tribunal d'Instance", "Chambre correctionnelle"}},
    {"module1", "statut", {"Mise en état", "En instruction", "Prêt à plaider"}},
    {"module1", "observations",
     {"Revendication de propriété sur parcelle cadastrée section B4 avec permis d'occuper et "
      "titre foncier.",
      "Liquidation de régime matrimonial, garde des enfants mineurs et pension alimentaire.",
      "Assistance dès l'enquête préliminaire et dépôt d'une demande de liberté provisoire."}},
    {"module2", "code_audience", {"AUD-2026-14", "AUD-2026-15", "AUD-2026-16"}},
    {"module2", "date_audience", {"04/12/2026", "08/12/2026", "11/12/2026"}},
    {"module2", "date_echeance_delai", {"18/12/2026", "22/12/2026", "15/01/2027"}},
    {"module2", "juridiction_chambre",
     {"TGI · 2e Chambre civile", "TGI · 1re Chambre corr.", "TI · Cabinet du Juge"}},
    {"module2", "nature_audience", {"Mise en état", "Plaidoirie au fond", "Conciliation famille"}},
    {"module2", "frais_deplacement", {5000, 5000, 3000}},
    {"module2", "statut", {"Inscrite au rôle", "Inscrite au rôle", "Renvoyée"}},
    {"module2", "observations",
     {"Dépôt des conclusions en réplique et communication du plan de bornage contradictoire.",
      "Plaidoirie de défense pénale · Témoins cités régulièrement.",
      "Renvoi contradictoire pour production des justificatifs de scolarité des enfants."}},
    {"module3", "code_consultation", {"CSL-LEX-01", "CSL-LEX-02", "CSL-LEX-03"}},
    {"module3", "date_consultation", {"29/11/2026", "30/11/2026", "01/12/2026"}},
    {"module3", "domaine_question",
     {"Litige foncier / Terrain", "Famille & Succession", "Bail d'habitation"}},
    {"module3", "duree_minutes", {45, 40, 30}},
    {"module3", "montant_verse", {25000, 20000, 15000}},
    {"module3", "statut", {"Dossier ouvert", "Note écrite remise", "Avis oral donné"}},
    {"module3", "observations",
     {"Vérification d'un acte de vente sous seing privé avant mutation foncière et mise en "
      "demeure du vendeur.",
      "Conseil sur le partage successoral amiable et la désignation d'un liquidateur familial.",
      "Examen d'un congé locatif et calcul des arriérés de loyers."}},
    {"module4", "code_convention", {"HON-LEX-01", "HON-LEX-02", "HON-LEX-03"}},
    {"module4", "date_convention", {"26/11/2026", "28/11/2026", "30/11/2026"}},
    {"module4", "mode_reglement", {"Virement bancaire", "Mobile Money", "Espèces contre reçu"}},
    {"module4", "frais_actes", {45000, 25000, 15000}},
    {"module4", "montant_attendu", {350000, 250000, 300000}},
    {"module4", "montant_verse", {200000, 150000, 300000}},
    {"module4", "statut", {"Provision reçue", "En cours d'apurement", "Soldée"}},
    {"module4", "observations",
     {"1re provision à l'ouverture, solde payable avant l'audience de plaidoirie.",
      "Frais d'assignation par huissier inclus dans le décompte.",
      "Forfait complet défense correctionnelle intégralement réglé."}},
    {"module5", "code_acte", {"BCP-2026-01", "ACT-2026-02", "CON-2026-03"}},
    {"module5", "date_acte", {"27/11/2026", "29/11/2026", "01/12/2026"}},
    {"module5", "nature_acte", {"Bordereau de pièces", "Assignation", "Conclusions écrites"}},
    {"module5", "nombre_pieces", {8, 5, 4}},
    {"module5", "statut", {"Communiqué contradictoire", "Signifié par huissier", "Visé au greffe"}},
    {"module5", "observations",
     {"Cotes 1 à 8 : Titre foncier, croquis cadastral, quittances fiscales et constat "
      "d'huissier.",
      "Exploit signifié à personne avec enrôlement au greffe familial.",
      "Conclusions aux fins de relaxe et demande subsidiaire."}},
};

TEST(ModuleExamples, HoldTheExpectedValues) {
  for (const auto& row : expectedExampleValues) {
    SCOPED_TRACE(std::string(row.module) + "." + std::string(row.key));
    const ModuleDefinition& module = moduleNamed(row.module);
    // Each row holds one value per example, in example order.
    ASSERT_EQ(module.exemples.size(), row.values.size());
    for (std::size_t i = 0; i < row.values.size(); ++i) {
      // value with a null default returns null for a missing key, so an absent field fails the
      // comparison instead of throwing.
      EXPECT_EQ(module.exemples[i].value(row.key, json()), row.values[i]) << "example " << i + 1;
    }
  }
}

// The three parts of a person's name as split below; parts the text lacks stay empty.
struct PersonName {
  std::string civilite, prenom, nom;
};

// "M. Serge Mabiala" -> civility, first name, surname (the rest).
PersonName splitPersonName(const std::string& full) {
  std::istringstream words(full);
  PersonName name;
  // The first two words go to civilite and prenom, and the rest of the line, after leading spaces
  // are skipped, becomes nom. "Mme A B C" gives "Mme", "A" and "B C"; with fewer words the later
  // parts stay empty.
  words >> name.civilite >> name.prenom;
  std::getline(words >> std::ws, name.nom);
  return name;
}

std::string text(const json& record, std::string_view key) {
  // at throws when the key is missing, and get<std::string> throws when the value is not a string,
  // so a malformed example fails the test.
  return record.at(std::string(key)).get<std::string>();
}

TEST(ModuleExamples, PeopleHaveACivilityANameAndAPhoneNumber) {
  // Anchored pattern: a plus sign and three digits, then a two-digit group starting with 0, then
  // groups of three, two and two digits, each separated by a single space.
  const std::regex phone(R"(^\+242 0[0-9] [0-9]{3} [0-9]{2} [0-9]{2}$)");
  const std::vector<std::tuple<std::string_view, std::string_view, std::string_view>> cases = {
      {"module1", "client_nom", "telephone_client"},
      {"module3", "consultant_nom", "telephone_consultant"},
  };
  for (const auto& [moduleId, nameKey, phoneKey] : cases) {
    for (const json& example : moduleNamed(moduleId).exemples) {
      const PersonName name = splitPersonName(text(example, nameKey));
      SCOPED_TRACE(text(example, nameKey));
      // Only the civilities M. and Mme are accepted.
      EXPECT_TRUE(name.civilite == "M." || name.civilite == "Mme");
      EXPECT_FALSE(name.prenom.empty());
      EXPECT_FALSE(name.nom.empty());
      EXPECT_TRUE(std::regex_match(text(example, phoneKey), phone)) << text(example, phoneKey);
    }
  }
}

TEST(ModuleExamples, CrossReferencesNameTheExampleFiles) {
  // Every cross-reference below is derived from module1's examples, so changing a client name or
  // file code there must be carried into the other modules' examples.
  const auto& files = moduleNamed("module1").exemples;
  ASSERT_EQ(files.size(), 3u);
  // A file label as the other modules cite it: the code, " · ", then the civility and surname,
  // without the first name.
  const auto fileWithClient = [&](std::size_t i) {
    const PersonName client = splitPersonName(text(files[i], "client_nom"));
    return text(files[i], "code_dossier") + " · " + client.civilite + " " + client.nom;
  };
  // A client label: the full name, " · ", then the file code.
  const auto clientWithFile = [&](std::size_t i) {
    return text(files[i], "client_nom") + " · " + text(files[i], "code_dossier");
  };

  const auto& hearings = moduleNamed("module2").exemples;
  // This local agreements hides the agreements() helper inside the test body.
  const auto& agreements = moduleNamed("module4").exemples;
  const auto& deeds = moduleNamed("module5").exemples;
  // Hearing i cites file hearingFiles[i], so the second hearing cites the third file and the third
  // hearing cites the second.
  const std::size_t hearingFiles[] = {0, 2, 1};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(text(hearings[i], "dossier_ref"), fileWithClient(hearingFiles[i]));
    // Agreements and deeds cite the files in their own order: agreements through clientWithFile,
    // deeds through fileWithClient.
    EXPECT_EQ(text(agreements[i], "client_dossier"), clientWithFile(i));
    EXPECT_EQ(text(deeds[i], "dossier_concerne"), fileWithClient(i));
  }
}

TEST(ModuleExamples, OpposingPartiesAndRecipientsFollowTheirPatterns) {
  const auto& files = moduleNamed("module1").exemples;
  const std::string first = text(files[0], "partie_adverse");
  // More than nine bytes means something follows the nine-byte prefix "Consorts " with its space.
  EXPECT_TRUE(first.starts_with("Consorts ") && first.size() > 9) << first;
  EXPECT_EQ(text(files[1], "partie_adverse"),
            "Succession indivise " + splitPersonName(text(files[1], "client_nom")).nom);
  EXPECT_EQ(text(files[2], "partie_adverse"), "Ministère Public & Partie civile");

  const auto& deeds = moduleNamed("module5").exemples;
  EXPECT_EQ(text(deeds[0], "destinataire_greffe"), "Greffe civil TGI & Confrère");
  const std::string bailiff = text(deeds[1], "destinataire_greffe");
  // Comparing with the byte size of the prefix and suffix joined together ensures a name sits
  // between them; the accented É counts the same on both sides.
  EXPECT_TRUE(bailiff.starts_with("Étude Me ") && bailiff.ends_with(" (Huissier)") &&
              bailiff.size() > std::string_view("Étude Me  (Huissier)").size())
      << bailiff;
  EXPECT_EQ(text(deeds[2], "destinataire_greffe"), "Greffe correctionnel TGI");
}

// --- Profile ---------------------------------------------------------------

TEST(AppProfile, HoldsTheLawOfficeValues) {
  const AppProfile& profile = appProfile();
  EXPECT_EQ(profile.nom, "TALMOR Lexora Pro");
  EXPECT_EQ(profile.finalite,
            "Avocat inscrit au barreau exerçant seul, traitant des dossiers de droit de la "
            "famille, foncier, pénal et des consultations pour des particuliers : suivi complet "
            "des dossiers contentieux, rôle des audiences et délais de procédure, registre des "
            "consultations juridiques, conventions d'honoraires et provisions, ainsi que "
            "l'inventaire des conclusions, actes et pièces.");
  EXPECT_EQ(profile.identifiantPaquet, "com.talmor.lexora");
  EXPECT_EQ(profile.version, "2.1.0");
  // The short code matches the LEX segment seen in several example codes above.
  EXPECT_EQ(profile.codeCourt, "LEX");
}

// 32 bytes take 43 base64url characters; the last one carries 2 padding bits,
// which must be zero for the text to decode back to the same key.
TEST(AppProfile, UpdateKeysAreTwoDistinct32ByteBase64UrlTexts) {
  const std::regex key(R"(^[A-Za-z0-9_-]{42}[AEIMQUYcgkosw048]$)");
  const auto& keys = appProfile().clesPubliquesBase64Url;
  // Exactly two keys, and they must differ.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_NE(keys[0], keys[1]);
  // k is a view, so its iterator range is matched rather than a std::string.
  for (const auto k : keys) EXPECT_TRUE(std::regex_match(k.begin(), k.end(), key)) << k;
}

TEST(AppProfile, DerivedNames) {
  EXPECT_EQ(updateSlug(), "lexora");
  EXPECT_EQ(storeName(), "talmor_com_talmor_lexora");
  // The folder name is the same text as profile.nom checked above.
  EXPECT_EQ(applicationFolderName(), "TALMOR Lexora Pro");
}

TEST(MakerIdentity, HoldsBrandSloganAndTitle) {
  EXPECT_EQ(makerBrand, "TALMOR");
  EXPECT_EQ(managerTitle, "Le Manager");
  EXPECT_FALSE(makerSlogan.empty());
  // The slogan must fit on one line, with no newline anywhere in it.
  EXPECT_EQ(makerSlogan.find('\n'), std::string_view::npos);
}

}  // namespace
}  // namespace lexora::core
