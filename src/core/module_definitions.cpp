// The five business modules of a law office, in their fixed order.

#include "core/schema.h"

#include <array>
#include <initializer_list>
#include <string>

namespace lexora::core {
namespace {

using nlohmann::json;

// The parts of a client's name as the example rows print them. clientFullName joins all three, and
// the file references keep only civilite and nom.
struct ExampleClient {
  std::string_view civilite;
  std::string_view prenom;
  std::string_view nom;
};

// One example litigation file: its code and its client. The dossier, fee and deed examples take
// files 0, 1 and 2 in row order, while the hearing rows take 0, 2 and 1, so the index in each row
// decides which file it refers to.
struct ExampleFile {
  std::string_view code;
  ExampleClient client;
};

// The example litigation files. Hearings, fee agreements and deeds among the
// examples name these files in free text, so those texts are built from this
// table rather than typed twice.
constexpr std::array<ExampleFile, 3> exampleFiles{{
    {"DOS-LEX-2026-01", {"M.", "Serge", "Mabiala"}},
    {"DOS-LEX-2026-02", {"Mme", "Aline", "Nkounkou"}},
    {"DOS-LEX-2026-03", {"M.", "Rodrigue", "Okemba"}},
}};

// Joins the parts in order with no separator of its own. The parts are views, so each must outlive
// the call. A std::string built in the same expression, as in clientWithFile, lives to the end of
// that full expression, which is long enough.
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const auto part : parts) text.append(part);
  return text;
}

std::string clientFullName(const ExampleClient& client) {
  // Puts single spaces between the parts and adds none elsewhere: civilite "M.", prenom P and nom
  // N give "M. P N". An empty prenom would leave a double space.
  return joined({client.civilite, " ", client.prenom, " ", client.nom});
}

// "DOS-LEX-2026-01 · M. Mabiala", as hearings and deeds refer to a file.
std::string fileWithClient(const ExampleFile& file) {
  // Uses the civility and surname only, unlike clientFullName.
  return joined({file.code, " · ", file.client.civilite, " ", file.client.nom});
}

// "M. Serge Mabiala · DOS-LEX-2026-01", as fee agreements refer to a file.
std::string clientWithFile(const ExampleFile& file) {
  // Built on clientFullName, so the name here matches the client_nom of the same file's dossier
  // example.
  return joined({clientFullName(file.client), " · ", file.code});
}

// Module1, the litigation files. The order of champs is the order the form and the sheet follow,
// and sheetWidths pairs half-width items only with a neighbour, so moving a field can change which
// items share a row. Every key in colonnes names a field here, as phoneColumns requires. With
// statut among the columns and none of them counted as an amount, the phone list shows
// code_dossier, date_ouverture and statut, headed "Réf.", "Date" and "Statut".
ModuleDefinition dossiersModule() {
  // Designated initializers must follow the declaration order of ModuleDefinition and
  // FieldDefinition, or the code does not compile; members left out keep their defaults. The
  // examples are json objects keyed by field cle, and code_dossier is their only key that begins
  // with one of recordLabel's prefixes, so each row is named by its file code.
  return {
      .id = "module1",
      .nom = "Dossiers juridiques & Contentieux",
      .nomCourt = "Dossiers",
      .icone = "dossier",
      .table = "dossiers_cabinet",
      .objetCentral = "Dossier juridique",
      .champs =
          {
              {.cle = "code_dossier",
               .libelle = "Réf. dossier",
               .type = FieldType::Texte,
               .obligatoire = true,
               .court = true,
               .autoRule = AutoRule::Code,
               .codePrefix = "DOS"},
              {.cle = "date_ouverture",
               .libelle = "Date ouverture",
               .type = FieldType::Date,
               .obligatoire = true,
               .court = true,
               .autoRule = AutoRule::Today},
              {.cle = "client_nom",
               .libelle = "Client / Justiciable",
               .type = FieldType::Texte,
               .obligatoire = true},
              {.cle = "telephone_client",
               .libelle = "Tél. WhatsApp",
               .type = FieldType::Texte,
               .obligatoire = true,
               .court = true},
              {.cle = "matiere_droit",
               .libelle = "Domaine du droit",
               .type = FieldType::Select,
               .obligatoire = true,
               .court = true,
               .options = {"Droit de la famille", "Droit foncier & domanial", "Droit pénal",
                           "Droit civil & contrats", "Droit social / Travail",
                           "Droit commercial OHADA"}},
              {.cle = "partie_adverse",
               .libelle = "Partie adverse",
               .type = FieldType::Texte,
               .obligatoire = true},
              {.cle = "juridiction_saisie",
               .libelle = "Juridiction saisie",
               .type = FieldType::Select,
               .obligatoire = true,
               .court = true,
               .options = {"Tribunal de Grande Instance", "Tribunal d'Instance", "Cour d'Appel",
                           "Chambre correctionnelle", "Tribunal du Travail",
                           "Règlement amiable"}},
              {.cle = "statut",
               .libelle = "Statut",
               .type = FieldType::Statut,
               .obligatoire = true,
               .court = true,
               .options = {"En instruction", "Mise en état", "Prêt à plaider", "En délibéré",
                           "Jugement rendu", "Archivé"}},
              {.cle = "observations", .libelle = "Faits & prétentions", .type = FieldType::Textarea},
          },
      .colonnes = {"code_dossier", "date_ouverture", "client_nom", "matiere_droit",
                   "juridiction_saisie", "statut"},
      .triDefaut = {.colonne = "date_ouverture", .sens = "desc"},
      .indicateurs =
          {
              {.libelle = "Dossiers (En instruction)",
               .kind = IndicatorKind::CountStatus,
               .statusOption = "En instruction"},
              {.libelle = "Total dossiers", .kind = IndicatorKind::CountAll},
          },
      .documents = {{.id = "fiche-dossier-avocat-a4",
                     .nom = "Fiche récapitulative de dossier juridique A4"}},
      .exemples =
          {
              json::object({
                  {"code_dossier", exampleFiles[0].code},
                  {"date_ouverture", "25/11/2026"},
                  {"client_nom", clientFullName(exampleFiles[0].client)},
                  {"telephone_client", "+242 06 512 34 78"},
                  {"matiere_droit", "Droit foncier & domanial"},
                  {"partie_adverse", "Consorts Bouanga"},
                  {"juridiction_saisie", "Tribunal de Grande Instance"},
                  {"statut", "Mise en état"},
                  {"observations",
                   "Revendication de propriété sur parcelle cadastrée section B4 avec permis "
                   "d'occuper et titre foncier."},
              }),
              json::object({
                  {"code_dossier", exampleFiles[1].code},
                  {"date_ouverture", "28/11/2026"},
                  {"client_nom", clientFullName(exampleFiles[1].client)},
                  {"telephone_client", "+242 05 347 81 26"},
                  {"matiere_droit", "Droit de la famille"},
                  {"partie_adverse", joined({"Succession indivise ", exampleFiles[1].client.nom})},
                  {"juridiction_saisie", "Tribunal d'Instance"},
                  {"statut", "En instruction"},
                  {"observations",
                   "Liquidation de régime matrimonial, garde des enfants mineurs et pension "
                   "alimentaire."},
              }),
              json::object({
                  {"code_dossier", exampleFiles[2].code},
                  {"date_ouverture", "30/11/2026"},
                  {"client_nom", clientFullName(exampleFiles[2].client)},
                  {"telephone_client", "+242 06 908 44 15"},
                  {"matiere_droit", "Droit pénal"},
                  {"partie_adverse", "Ministère Public & Partie civile"},
                  {"juridiction_saisie", "Chambre correctionnelle"},
                  {"statut", "Prêt à plaider"},
                  {"observations",
                   "Assistance dès l'enquête préliminaire et dépôt d'une demande de liberté "
                   "provisoire."},
              }),
          },
  };
}

// Module2, the hearings. frais_deplacement is its only Montant field and feeds the "Total frais
// palais" sum, but it is not in colonnes, so the phone list never shows it. With statut listed
// there, that list holds code_audience, one more column, then statut. Both date_audience and
// date_echeance_delai carry AutoRule::Today.
ModuleDefinition audiencesModule() {
  // dossier_ref in the examples comes from fileWithClient, so it reads as a file code followed by
  // the client's civility and surname. Short headers: "Réf. audience" gives "Réf.", "Chambre /
  // Salle" gives "Chambre" and "Objet audience" gives "Objet". Badges cut to a first word, so
  // "Inscrite au rôle" gives "Inscrite" and "Délai d'appel ouvert" gives "Délai".
  return {
      .id = "module2",
      .nom = "Audiences, Rôles & Délais",
      .nomCourt = "Audiences",
      .icone = "calendrier",
      .table = "audiences_avocat",
      .objetCentral = "Audience",
      .champs =
          {
              {.cle = "code_audience",
               .libelle = "Réf. audience",
               .type = FieldType::Texte,
               .obligatoire = true,
               .court = true,
               .autoRule = AutoRule::Code,
               .codePrefix = "AUD"},
              {.cle = "date_audience",
               .libelle = "Date audience",
               .type = FieldType::Date,
               .obligatoire = true,
               .court = true,
               .autoRule = AutoRule::Today},
              {.cle = "dossier_ref",
               .libelle = "Dossier & Client",
               .type = FieldType::Texte,
               .obligatoire = true},
              {.cle = "juridiction_chambre",
               .libelle = "Chambre / Salle",
               .type = FieldType::Texte,
               .obligatoire = true,
               .court = true},
              {.cle = "nature_audience",
               .libelle = "Objet audience",
               .type = FieldType::Select,
               .obligatoire = true,
               .court = true,
               .options = {"Mise en état", "Plaidoirie au fond", "Audience de référé",
                           "Conciliation famille", "Comparution pénale",
                           "Prononcé du délibéré"}},
              {.cle = "date_echeance_delai",
               .libelle = "Échéance / Renvoi",
               .type = FieldType::Date,
               .obligatoire = true,
               .court = true,
               .autoRule = AutoRule::Today},
              {.cle = "frais_deplacement",
               .libelle = "Frais palais",
               .type = FieldType::Montant,
               .obligatoire = true,
               .court = true},
              {.cle = "statut",
               .libelle = "Statut",
               .type = FieldType::Statut,
               .obligatoire = true,
               .court = true,
               .options = {"Inscrite au rôle", "Plaidée", "Renvoyée", "Mise en délibéré",
                           "Délai d'appel ouvert"}},
              {.cle = "observations", .libelle = "Notes d'audience", .type = FieldType::Textarea},
          },
      .colonnes = {"code_audience", "date_audience", "dossier_ref", "juridiction_chambre",
                   "nature_audience", "statut"},
      .triDefaut = {.colonne = "date_audience", .sens = "desc"},
      .indicateurs =
          {
              {.libelle = "Total frais palais",
               .estMontant = true,
               .kind = IndicatorKind::SumAmount,
               .sumField = "frais_deplacement"},
              {.libelle = "Audiences (Inscrite au rôle)",
               .kind = IndicatorKind::CountStatus,
               .statusOption = "Inscrite au rôle"},
              {.libelle = "Total audiences", .kind = IndicatorKind::CountAll},
          },
      .documents = {{.id = "role-audiences-cabinet-a4",
                     .nom = "Feuille de rôle d'audiences et suivi des délais A4"}},
      .exemples =
          {
              json::object({
                  {"code_audience", "AUD-2026-14"},
                  {"date_audience", "04/12/2026"},
                  {"dossier_ref", fileWithClient(exampleFiles[0])},
                  {"juridiction_chambre", "TGI · 2e Chambre civile"},
                  {"nature_audience", "Mise en état"},
                  {"date_echeance_delai", "18/12/2026"},
                  {"frais_deplacement", 5000},
                  {"statut", "Inscrite au rôle"},
                  {"observations",
                   "Dépôt des conclusions en réplique et communication du plan de bornage "
                   "contradictoire."},
              }),
              json::object({
                  {"code_audience", "AUD-2026-15"},
                  {"date_audience", "08/12/2026"},
                  {"dossier_ref", fileWithClient(exampleFiles[2])},
                  {"juridiction_chambre", "TGI · 1re Chambre corr."},
                  {"nature_audience", "Plaidoirie au fond"},
                  {"date_echeance_delai", "22/12/2026"},
                  {"frais_deplacement", 5000},
                  {"statut", "Inscrite au rôle"},
                  {"observations", "Plaidoirie de défense pénale · Témoins cités régulièrement."},
              }),
              json::object({
                  {"code_audience", "AUD-2026-16"},
                  {"date_audience", "11/12/2026"},
                  {"dossier_ref", fileWithClient(exampleFiles[1])},
                  {"juridiction_chambre", "TI · Cabinet du Juge"},
                  {"nature_audience", "Conciliation famille"},
                  {"date_echeance_delai", "15/01/2027"},
                  {"frais_deplacement", 3000},
                  {"statut", "Renvoyée"},
                  {"observations",
                   "Renvoi contradictoire pour production des justificatifs de scolarité des "
                   "enfants."},
              }),
          },
  };
}

// Module3, the consultations. duree_minutes is an Entier field, so columnAlignment right-aligns
// it, and its label "Durée (min)" loses the parentheses to give "Durée". If montant_verse is the
// first column counted as an amount, the phone columns are code_consultation, montant_verse and
// statut: the amount replaces date_consultation in the second of two places. Its header is
// "Tarif", the first word of "Tarif encaissé".
ModuleDefinition consultationsModule() {
  // Badges: "Avis oral donné" gives "Avis", "Note écrite remise" gives "Note" and "Dossier ouvert"
  // gives "Dossier", while "Rendez-vous confirmé" matches the Validé rule and is coloured green.
  // The example rows name their consultant directly rather than through exampleFiles, and
  // recordLabel names each one by code_consultation.
  return {
      .id = "module3",
      .nom = "Consultations juridiques",
      .nomCourt = "Consultations",
      .icone = "client",
      .table = "consultations_juridiques",
      .objetCentral = "Consultation juridique",
      .champs =
          {
              {.cle = "code_consultation",
               .libelle = "N° consultation",
               .type = FieldType::Texte,
               .obligatoire = true,
               .court = true,
               .autoRule = AutoRule::Code,
               .codePrefix = "CON"},
              {.cle = "date_consultation",
               .libelle = "Date rendez-vous",
               .type = FieldType::Date,
               .obligatoire = true,
               .court = true,
               .autoRule = AutoRule::Today},
              {.cle = "consultant_nom",
               .libelle = "Nom du particulier",
               .type = FieldType::Texte,
               .obligatoire = true},
              {.cle = "telephone_consultant",
               .libelle = "Téléphone",
               .type = FieldType::Texte,
               .obligatoire = true,
               .court = true},
              {.cle = "domaine_question",
               .libelle = "Matière traitée",
               .type = FieldType::Select,
               .obligatoire = true,
               .court = true,
               .options = {"Litige foncier / Terrain", "Famille & Succession",
                           "Garde à vue / Pénal", "Bail d'habitation", "Licenciement / Travail",
                           "Reconnaissance dette"}},
              {.cle = "duree_minutes",
               .libelle = "Durée (min)",
               .type = FieldType::Entier,
               .obligatoire = true,
               .court = true},
              {.cle = "montant_verse",
               .libelle = "Tarif encaissé",
               .type = FieldType::Montant,
               .obligatoire = true,
               .court = true},
              {.cle = "statut",
               .libelle = "Statut",
               .type = FieldType::Statut,
               .obligatoire = true,
               .court = true,
               .options = {"Avis oral donné", "Note écrite remise", "Dossier ouvert",
                           "Rendez-vous confirmé"}},
              {.cle = "observations",
               .libelle = "Résumé de l'avis donné",
               .type = FieldType::Textarea},
          },
      .colonnes = {"code_consultation", "date_consultation", "consultant_nom", "domaine_question",
                   "montant_verse", "statut"},
      .triDefaut = {.colonne = "date_consultation", .sens = "desc"},
      .indicateurs =
          {
              {.libelle = "Total encaissé",
               .estMontant = true,
               .kind = IndicatorKind::SumAmount,
               .sumField = "montant_verse"},
              {.libelle = "Consultations (Avis oral donné)",
               .kind = IndicatorKind::CountStatus,
               .statusOption = "Avis oral donné"},
              {.libelle = "Total consultations", .kind = IndicatorKind::CountAll},
          },
      .documents = {{.id = "fiche-consultation-juridique-a4",
                     .nom = "Compte-rendu et reçu de consultation juridique A4"}},
      .exemples =
          {
              json::object({
                  {"code_consultation", "CSL-LEX-01"},
                  {"date_consultation", "29/11/2026"},
                  {"consultant_nom", "Mme Prisca Loubaki"},
                  {"telephone_consultant", "+242 05 621 09 37"},
                  {"domaine_question", "Litige foncier / Terrain"},
                  {"duree_minutes", 45},
                  {"montant_verse", 25000},
                  {"statut", "Dossier ouvert"},
                  {"observations",
                   "Vérification d'un acte de vente sous seing privé avant mutation foncière et "
                   "mise en demeure du vendeur."},
              }),
              json::object({
                  {"code_consultation", "CSL-LEX-02"},
                  {"date_consultation", "30/11/2026"},
                  {"consultant_nom", "M. Didier Massamba"},
                  {"telephone_consultant", "+242 06 774 52 03"},
                  {"domaine_question", "Famille & Succession"},
                  {"duree_minutes", 40},
                  {"montant_verse", 20000},
                  {"statut", "Note écrite remise"},
                  {"observations",
                   "Conseil sur le partage successoral amiable et la désignation d'un liquidateur "
                   "familial."},
              }),
              json::object({
                  {"code_consultation", "CSL-LEX-03"},
                  {"date_consultation", "01/12/2026"},
                  {"consultant_nom", "Mme Chantal Ngoma"},
                  {"telephone_consultant", "+242 04 436 18 60"},
                  {"domaine_question", "Bail d'habitation"},
                  {"duree_minutes", 30},
                  {"montant_verse", 15000},
                  {"statut", "Avis oral donné"},
                  {"observations", "Examen d'un congé locatif et calcul des arriérés de loyers."},
              }),
          },
  };
}

// Module4, the fee agreements. statut is not in colonnes, so phoneColumns fills three ordinary
// places: code_convention, date_convention and client_dossier. If montant_attendu is the first
// amount among the columns, it replaces client_dossier, giving code_convention, date_convention
// and montant_attendu, headed "Réf.", "Date" and "Honoraires"; "N° convention" matches the Réf.
// rule, while "Honoraires convenus" matches no rule and is cut to its first word.
ModuleDefinition honorairesModule() {
  // reste_a_payer is a Calcule field that is not marked obligatoire and has no value in the
  // examples. Its formula names montant_attendu as minuend and montant_verse as subtrahend, so the
  // first example gives 350000 − 200000 = 150000 and the third gives 0. The "Reste à recouvrer"
  // indicator sums that field. Badges: "En cours d'apurement" gives "En cours" in orange.
  return {
      .id = "module4",
      .nom = "Conventions d'honoraires & Provisions",
      .nomCourt = "Honoraires",
      .icone = "banque",
      .table = "conventions_honoraires",
      .objetCentral = "Convention d'honoraires",
      .champs =
          {
              // Fee agreements share the consultations' code prefix on purpose.
              {.cle = "code_convention",
               .libelle = "N° convention",
               .type = FieldType::Texte,
               .obligatoire = true,
               .court = true,
               .autoRule = AutoRule::Code,
               .codePrefix = "CON"},
              {.cle = "date_convention",
               .libelle = "Date signature",
               .type = FieldType::Date,
               .obligatoire = true,
               .court = true,
               .autoRule = AutoRule::Today},
              {.cle = "client_dossier",
               .libelle = "Client & Dossier",
               .type = FieldType::Texte,
               .obligatoire = true},
              {.cle = "mode_reglement",
               .libelle = "Mode règlement",
               .type = FieldType::Select,
               .obligatoire = true,
               .court = true,
               .options = {"Espèces contre reçu", "Mobile Money", "Virement bancaire",
                           "Chèque certifié"}},
              {.cle = "frais_actes",
               .libelle = "Frais greffe/huissier",
               .type = FieldType::Montant,
               .obligatoire = true,
               .court = true},
              {.cle = "montant_attendu",
               .libelle = "Honoraires convenus",
               .type = FieldType::Montant,
               .obligatoire = true,
               .court = true},
              {.cle = "montant_verse",
               .libelle = "Provisions versées",
               .type = FieldType::Montant,
               .obligatoire = true,
               .court = true},
              {.cle = "reste_a_payer",
               .libelle = "Reste d'honoraires",
               .type = FieldType::Calcule,
               .court = true,
               .calcule = ComputedFormula{.minuend = "montant_attendu",
                                          .subtrahend = "montant_verse"}},
              {.cle = "statut",
               .libelle = "Statut",
               .type = FieldType::Statut,
               .obligatoire = true,
               .court = true,
               .options = {"Provision reçue", "En cours d'apurement", "Soldée",
                           "Relance échéance"}},
              {.cle = "observations", .libelle = "Échéancier convenu", .type = FieldType::Textarea},
          },
      .colonnes = {"code_convention", "date_convention", "client_dossier", "montant_attendu",
                   "montant_verse", "reste_a_payer"},
      .triDefaut = {.colonne = "date_convention", .sens = "desc"},
      .indicateurs =
          {
              {.libelle = "Total encaissé",
               .estMontant = true,
               .kind = IndicatorKind::SumAmount,
               .sumField = "montant_verse"},
              {.libelle = "Reste à recouvrer",
               .estMontant = true,
               .kind = IndicatorKind::SumAmount,
               .sumField = "reste_a_payer"},
              {.libelle = "Honoraires (Provision reçue)",
               .kind = IndicatorKind::CountStatus,
               .statusOption = "Provision reçue"},
              {.libelle = "Total honoraires", .kind = IndicatorKind::CountAll},
          },
      .documents = {{.id = "quittance-honoraires-avocat-a4",
                     .nom = "Convention et quittance de provision d'honoraires A4"}},
      .exemples =
          {
              json::object({
                  {"code_convention", "HON-LEX-01"},
                  {"date_convention", "26/11/2026"},
                  {"client_dossier", clientWithFile(exampleFiles[0])},
                  {"mode_reglement", "Virement bancaire"},
                  {"frais_actes", 45000},
                  {"montant_attendu", 350000},
                  {"montant_verse", 200000},
                  {"statut", "Provision reçue"},
                  {"observations",
                   "1re provision à l'ouverture, solde payable avant l'audience de plaidoirie."},
              }),
              json::object({
                  {"code_convention", "HON-LEX-02"},
                  {"date_convention", "28/11/2026"},
                  {"client_dossier", clientWithFile(exampleFiles[1])},
                  {"mode_reglement", "Mobile Money"},
                  {"frais_actes", 25000},
                  {"montant_attendu", 250000},
                  {"montant_verse", 150000},
                  {"statut", "En cours d'apurement"},
                  {"observations", "Frais d'assignation par huissier inclus dans le décompte."},
              }),
              json::object({
                  {"code_convention", "HON-LEX-03"},
                  {"date_convention", "30/11/2026"},
                  {"client_dossier", clientWithFile(exampleFiles[2])},
                  {"mode_reglement", "Espèces contre reçu"},
                  {"frais_actes", 15000},
                  {"montant_attendu", 300000},
                  {"montant_verse", 300000},
                  {"statut", "Soldée"},
                  {"observations", "Forfait complet défense correctionnelle intégralement réglé."},
              }),
          },
  };
}

// Module5, the deeds and exhibits. nombre_pieces is an Entier, so columnAlignment right-aligns it.
// The label "Cote / Réf. acte" starts with no rule pattern, so its phone header is its first word,
// "Cote", not "Réf."; "Date dépôt/signif." gives "Date". With statut in colonnes, the phone list
// holds code_acte, one more column, then statut.
ModuleDefinition actesModule() {
  // Badges cut to a first word: "Signifié par huissier" gives "Signifié", "Visé au greffe" gives
  // "Visé" and "Communiqué contradictoire" gives "Communiqué". "Rédigé" and "Classé" are short
  // enough to stay whole. The observations textarea always takes the full width of the record
  // sheet.
  return {
      .id = "module5",
      .nom = "Actes, Conclusions & Pièces",
      .nomCourt = "Actes & Pièces",
      .icone = "certificat",
      .table = "actes_pieces_dossier",
      .objetCentral = "Acte ou pièce",
      .champs =
          {
              {.cle = "code_acte",
               .libelle = "Cote / Réf. acte",
               .type = FieldType::Texte,
               .obligatoire = true,
               .court = true,
               .autoRule = AutoRule::Code,
               .codePrefix = "ACT"},
              {.cle = "date_acte",
               .libelle = "Date dépôt/signif.",
               .type = FieldType::Date,
               .obligatoire = true,
               .court = true,
               .autoRule = AutoRule::Today},
              {.cle = "dossier_concerne",
               .libelle = "Dossier rattaché",
               .type = FieldType::Texte,
               .obligatoire = true},
              {.cle = "nature_acte",
               .libelle = "Nature de l'acte",
               .type = FieldType::Select,
               .obligatoire = true,
               .court = true,
               .options = {"Assignation", "Conclusions écrites", "Plainte avec constitution",
                           "Requête en référé", "Bordereau de pièces", "Grosse / Jugement"}},
              {.cle = "destinataire_greffe",
               .libelle = "Greffe / Huissier",
               .type = FieldType::Texte,
               .obligatoire = true,
               .court = true},
              {.cle = "nombre_pieces",
               .libelle = "Nb pièces cotées",
               .type = FieldType::Entier,
               .obligatoire = true,
               .court = true},
              {.cle = "statut",
               .libelle = "Statut",
               .type = FieldType::Statut,
               .obligatoire = true,
               .court = true,
               .options = {"Rédigé", "Signifié par huissier", "Visé au greffe",
                           "Communiqué contradictoire", "Classé"}},
              {.cle = "observations",
               .libelle = "Liste des pièces jointes",
               .type = FieldType::Textarea},
          },
      .colonnes = {"code_acte", "date_acte", "dossier_concerne", "nature_acte",
                   "destinataire_greffe", "statut"},
      .triDefaut = {.colonne = "date_acte", .sens = "desc"},
      .indicateurs =
          {
              {.libelle = "Actes & Pièces (Rédigé)",
               .kind = IndicatorKind::CountStatus,
               .statusOption = "Rédigé"},
              {.libelle = "Total actes & pièces", .kind = IndicatorKind::CountAll},
          },
      .documents = {{.id = "bordereau-communication-pieces-a4",
                     .nom = "Bordereau officiel de communication de pièces A4"}},
      .exemples =
          {
              json::object({
                  {"code_acte", "BCP-2026-01"},
                  {"date_acte", "27/11/2026"},
                  {"dossier_concerne", fileWithClient(exampleFiles[0])},
                  {"nature_acte", "Bordereau de pièces"},
                  {"destinataire_greffe", "Greffe civil TGI & Confrère"},
                  {"nombre_pieces", 8},
                  {"statut", "Communiqué contradictoire"},
                  {"observations",
                   "Cotes 1 à 8 : Titre foncier, croquis cadastral, quittances fiscales et "
                   "constat d'huissier."},
              }),
              json::object({
                  {"code_acte", "ACT-2026-02"},
                  {"date_acte", "29/11/2026"},
                  {"dossier_concerne", fileWithClient(exampleFiles[1])},
                  {"nature_acte", "Assignation"},
                  {"destinataire_greffe", "Étude Me Gampaka (Huissier)"},
                  {"nombre_pieces", 5},
                  {"statut", "Signifié par huissier"},
                  {"observations", "Exploit signifié à personne avec enrôlement au greffe familial."},
              }),
              json::object({
                  {"code_acte", "CON-2026-03"},
                  {"date_acte", "01/12/2026"},
                  {"dossier_concerne", fileWithClient(exampleFiles[2])},
                  {"nature_acte", "Conclusions écrites"},
                  {"destinataire_greffe", "Greffe correctionnel TGI"},
                  {"nombre_pieces", 4},
                  {"statut", "Visé au greffe"},
                  {"observations", "Conclusions aux fins de relaxe et demande subsidiaire."},
              }),
          },
  };
}

}  // namespace

const std::vector<ModuleDefinition>& modules() {
  // A function-local static, so the definitions are built once, on the first call; concurrent
  // first calls wait for that single initialisation, as the language requires. The returned
  // reference stays valid until the program ends, and the entries run from module1 to module5 in
  // their ids' order.
  static const std::vector<ModuleDefinition> all{dossiersModule(), audiencesModule(),
                                                 consultationsModule(), honorairesModule(),
                                                 actesModule()};
  return all;
}

}  // namespace lexora::core
