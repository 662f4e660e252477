/*
 * Composes list-type A4Documents: the home synthesis over all modules, the audit journal, and the
 * team access report. It also provides the text helpers those reports and screens use. Each
 * composer fills the title, subtitle, a reference made of a prefix plus the app's short code, the
 * column headers with one alignment per column, and then one row per input item. The synthesis
 * filters records twice: training records are left out of counts, and examples are left out of
 * indicators unless a module has nothing else.
 */
#include "documents/report_documents.h"

#include "accounts/roles.h"
#include "core/amounts.h"
#include "core/characters.h"
#include "core/json_members.h"
#include "core/numbers.h"
#include "core/profile.h"
#include "core/record_rules.h"

#include <algorithm>

namespace lexora::documents {

namespace {

using Json = nlohmann::json;

// A timestamp is cut to its first 19 characters, date and time to the second, as in the header's
// example.
constexpr std::size_t kJournalTimeCharacters = 19;
// Only the first 16 characters of each entry's hash are printed.
constexpr std::size_t kJournalHashCharacters = 16;

std::string withCode(std::string_view prefix) {
  // For example, "SYN-" followed by the profile's codeCourt.
  return std::string(prefix) + std::string(core::appProfile().codeCourt);
}

bool isTraining(const Json& record) { return core::flagMember(record, "est_formation"); }

// What the synthesis computes a module's indicators on: the real records,
// or the examples when nothing else is there yet.
std::vector<Json> indicatorRecords(const std::vector<Json>& records) {
  std::vector<Json> real;
  // Example: 3 examples and 1 real record give just the real one; 3 examples and no real record
  // give all 3.
  std::copy_if(records.begin(), records.end(), std::back_inserter(real),
               [](const Json& record) { return !core::flagMember(record, "est_exemple"); });
  return real.empty() ? records : real;
}

}  // namespace

std::string indicatorsText(const core::ModuleDefinition& module, const std::vector<Json>& records,
                           std::string_view currency) {
  std::string text;
  for (const core::IndicatorDefinition& indicator : module.indicateurs) {
    // Each indicator is evaluated over the records passed in, so the caller chooses between real
    // records and examples.
    const double value = core::evaluateIndicator(indicator, records);
    // The " · " separator goes before every indicator but the first.
    if (!text.empty()) text += " · ";
    text.append(indicator.libelle).append(" : ");
    text += indicator.estMontant ? core::formatAmount(value, currency) : core::numberToText(value);
  }
  // "—" stands in for a module with no indicators, so the cell is never blank.
  return text.empty() ? "—" : text;
}

A4Document composeSynthesis(const SynthesisInput& input, Orientation orientation) {
  const core::AppProfile& profile = core::appProfile();
  A4Document document{.titre = "Rapport de synthèse — " + input.identity.nomOrganisme,
                      .sousTitre = std::string(profile.nom) + " (v" + std::string(profile.version) + ")",
                      .reference = withCode("SYN-"),
                      .dateDocument = input.today,
                      .structure = input.identity,
                      .orientation = orientation,
                      .typeDocument = DocumentKind::Liste,
                      .entetes = {"Module métier", "Objet géré", "Dossiers", "Indicateurs clés"},
                      .alignements = {Alignment::Left, Alignment::Left, Alignment::Right, Alignment::Left}};
  // This is the grand total of operational records across all modules, examples included, shown
  // both in the pairs and in the totals row.
  std::size_t total = 0;
  for (const ModuleRecords& entry : input.modules) {
    std::vector<Json> operational;
    std::copy_if(entry.records.begin(), entry.records.end(), std::back_inserter(operational),
                 [](const Json& record) { return !isTraining(record); });
    total += operational.size();
    // Cells follow the four headers in order; the count cell is the right-aligned one.
    document.lignes.push_back({std::string(entry.module.nom), std::string(entry.module.objetCentral),
                               std::to_string(operational.size()),
                               indicatorsText(entry.module, indicatorRecords(operational), input.identity.devise)});
  }
  document.pairesFiche = {
      {.libelle = "Entreprise / Structure", .valeur = input.identity.nomOrganisme},
      {.libelle = "Appareil", .valeur = input.collaboratorDevice ? "Équipe Wi-Fi" : "Local"},
      {.libelle = "Total enregistrements", .valeur = std::to_string(total) + " dossier(s)"},
  };
  // The totals row has one cell per header, and only the label and count cells are filled.
  document.ligneTotaux = std::vector<std::string>{"TOTAL GÉNÉRAL", "", std::to_string(total), ""};
  return document;
}

std::string verificationMessage(const store::JournalVerification& verification) {
  if (verification.intact) return "Chaîne SHA-256 intacte (" + std::to_string(verification.total) + " entrées).";
  // With no anomaly index present, the message names index 0.
  return "Anomalie détectée à l'index " + std::to_string(verification.anomalieIndex.value_or(0)) + ".";
}

std::string journalTime(std::string_view horodatage) {
  std::string time(core::leadingCharacters(horodatage, kJournalTimeCharacters));
  // Swapping "T" for a space gives "date time"; the cut length keeps only one "T" in an ISO
  // timestamp.
  std::replace(time.begin(), time.end(), 'T', ' ');
  return time;
}

A4Document composeJournalDocument(const std::vector<Json>& entries, const DocumentIdentity& identity,
                                  const std::optional<std::string>& verification, const std::string& today,
                                  Orientation orientation) {
  // Rows are the first entries in the given order, capped at kJournalListedEntries: 120 entries
  // give 80 rows and a subtitle count of 80.
  const std::size_t listed = std::min(entries.size(), kJournalListedEntries);
  A4Document document{
      .titre = "Journal d'audit chaîné SHA-256",
      .sousTitre = verification ? *verification : std::to_string(listed) + " opération(s) horodatées et scellées",
      .reference = withCode("AUD-"),
      .dateDocument = today,
      .structure = identity,
      .orientation = orientation,
      .typeDocument = DocumentKind::Liste,
      .entetes = {"Horodatage UTC", "Utilisateur", "Action", "Cible", "Empreinte SHA-256"},
      .alignements = std::vector<Alignment>(5, Alignment::Left)};
  for (std::size_t k = 0; k < listed; ++k) {
    const Json& entry = entries[k];
    document.lignes.push_back(
        {journalTime(core::textMember(entry, "horodatage")), core::textMember(entry, "utilisateur"),
         core::textMember(entry, "action"), core::textMember(entry, "cible"),
         std::string(core::leadingCharacters(core::textMember(entry, "hash_courant"), kJournalHashCharacters))});
  }
  return document;
}

namespace {

// "—" for the owner, whose access needs no personalisation.
std::string firstAccessText(const Json& account) {
  // The owner gets "—" whatever premier_acces holds; other accounts show the flag as pending or
  // done.
  if (core::textMember(account, "role") == "proprietaire") return "—";
  return core::flagMember(account, "premier_acces") ? "À personnaliser" : "Personnalisé";
}

}  // namespace

A4Document composeTeamDocument(const std::vector<Json>& accounts, const DocumentIdentity& identity,
                               const std::optional<std::string>& sharingBase, const std::string& today,
                               Orientation orientation) {
  A4Document document{
      .titre = "État des accès d'équipe & partage Wi-Fi local",
      .sousTitre = sharingBase ? "Serveur Wi-Fi actif : " + *sharingBase : "Serveur Wi-Fi local arrêté",
      .reference = withCode("EQP-"),
      .dateDocument = today,
      .structure = identity,
      .orientation = orientation,
      .typeDocument = DocumentKind::Liste,
      .entetes = {"Identifiant", "Nom complet", "Rôle", "Premier accès", "Statut"},
      .alignements = {Alignment::Left, Alignment::Left, Alignment::Center, Alignment::Center, Alignment::Center}};
  for (const Json& account : accounts) {
    // The role is shown through roleLabel, and the status reads "Actif" only when the "actif" flag
    // is set.
    document.lignes.push_back({core::textMember(account, "identifiant"), core::textMember(account, "nom_complet"),
                               std::string(accounts::roleLabel(core::textMember(account, "role"))),
                               firstAccessText(account), core::flagMember(account, "actif") ? "Actif" : "Révoqué"});
  }
  return document;
}

}  // namespace lexora::documents
