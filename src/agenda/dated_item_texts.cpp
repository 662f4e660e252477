/*
 * Turns a dated record into the texts a calendar shows. itemFacts picks, by module id, the record
 * members that hold the party, the court and the subject, and stores them in an ItemFacts. The
 * other functions read a DatedItem that carries those facts and build its kind, headline, detail
 * line, one-line summary and multi-line description. Each of them joins its parts through
 * joinedParts, so a missing fact leaves no empty slot.
 */
#include "agenda/dated_item_texts.h"

#include "agenda/dated_items.h"
#include "core/json_members.h"

#include <array>
#include <initializer_list>

namespace lexora::agenda {

namespace {

// Per module, the fields that hold the party, the court and the subject.
struct FactFields {
  std::string_view moduleId;
  std::string_view partie;
  std::string_view juridiction;
  std::string_view objet;
};

// An empty field name means the module keeps no such fact, and textOf then returns empty text
// without reading the record.
constexpr std::array<FactFields, 5> kFactFields{{
    {"module1", "client_nom", "juridiction_saisie", "matiere_droit"},
    {"module2", "dossier_ref", "juridiction_chambre", "nature_audience"},
    {"module3", "consultant_nom", "", "domaine_question"},
    {"module4", "client_dossier", "", ""},
    {"module5", "dossier_concerne", "destinataire_greffe", "nature_acte"},
}};

// The short names of the dates a lawyer follows most.
struct DateKind {
  std::string_view champ;
  std::string_view genre;
};

constexpr std::array<DateKind, 2> kDateKinds{{{"date_audience", "Audience"}, {"date_echeance_delai", "Échéance"}}};

std::string textOf(const nlohmann::json& record, std::string_view field) {
  return field.empty() ? std::string() : core::textMember(record, std::string(field));
}

// Empty parts are skipped so that no separator is doubled or left hanging: court "X", an empty
// subject and reference "R" give "X — R".
std::string joinedParts(std::initializer_list<std::string_view> parts, std::string_view separator) {
  std::string text;
  for (const auto part : parts) {
    if (part.empty()) continue;
    if (!text.empty()) text.append(separator);
    text.append(part);
  }
  return text;
}

}  // namespace

// A module missing from the table gets empty facts, so its items fall back to the record's label
// as their headline.
ItemFacts itemFacts(const core::ModuleDefinition& module, const nlohmann::json& record) {
  for (const auto& fields : kFactFields) {
    if (fields.moduleId != module.id) continue;
    return {textOf(record, fields.partie), textOf(record, fields.juridiction), textOf(record, fields.objet)};
  }
  return {};
}

std::string itemKind(const DatedItem& item) {
  std::string kind = item.libelleChamp;
  for (const auto& known : kDateKinds) {
    if (known.champ == item.champ) kind = known.genre;
  }
  return item.preEcheance ? "Rappel · " + kind : kind;
}

std::string itemTitle(const DatedItem& item) { return item.faits.partie.empty() ? item.libelle : item.faits.partie; }

std::string itemDetails(const DatedItem& item) {
  // The label is left out when it is already the headline, that is when no party is known.
  const std::string_view reference = item.faits.partie.empty() ? std::string_view() : item.libelle;
  return joinedParts({item.faits.juridiction, item.faits.objet, reference}, " — ");
}

std::string itemSummary(const DatedItem& item) {
  return joinedParts({itemKind(item), itemTitle(item), item.faits.objet}, " — ");
}

// The first line reads like "Audience : 01/12/2026 à 09:30". A missing time, reference or status
// drops its part or line.
std::string itemDescription(const DatedItem& item, std::string_view moduleName) {
  std::string when = itemKind(item) + " : " + businessDay(item.date);
  if (item.heure) when += " à " + *item.heure;
  const std::string reference = item.libelle.empty() ? std::string() : "Réf. : " + item.libelle;
  const std::string status = item.statut.empty() ? std::string() : "Statut : " + item.statut;
  return joinedParts({when, itemTitle(item), item.faits.juridiction, item.faits.objet, reference, status, moduleName},
                     "\n");
}

}  // namespace lexora::agenda
