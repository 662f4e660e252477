/*
 * Builds the A4Document models of a module: one record's sheet, a list of records with totals, or
 * a blank paper form, chosen by composeDocument. Each composer reads stored values through
 * storedValue and formats them with the module's field definitions and the organisation's
 * currency. It fills headings, rows, label–value pairs or mentions, and nothing here draws the
 * page. Payment-like sheets also get their first positive amount in words. List cells get
 * alignments resolved from the context's table settings, once per column and per cell only where a
 * cell has its own entry.
 */
#include "documents/document_composition.h"

#include "core/amounts.h"
#include "core/characters.h"
#include "core/json_members.h"
#include "core/list_rules.h"
#include "core/numbers.h"
#include "core/text.h"
#include "documents/amount_words.h"

#include <algorithm>
#include <array>

namespace lexora::documents {

namespace {

using Json = nlohmann::json;

// Words of a payment-related document: its sheet states its amount in words.
constexpr auto kPaymentFragments = std::to_array<std::string_view>(
    {"contrat", "reçu", "recu", "quittance", "facture", "vente", "versement", "caisse", "encaissement", "paiement",
     "paie", "bulletin", "cotisation", "loyer", "acompte", "solde", "décharge", "decharge", "indemnit",
     "contribution", "honoraire", "devis", "commande", "règlement", "reglement"});

// The amounts a payment document names first, in this order.
constexpr auto kPreferredAmountKeys = std::to_array<std::string_view>(
    {"montant_total", "montant_verse", "montant_mvt", "cout_total", "net_a_payer", "montant_attendu", "montant"});

// Blank-form rows per page: the paper is filled by hand.
constexpr std::size_t kBlankRowsPortrait = 12;
constexpr std::size_t kBlankRowsLandscape = 10;

// Characters of a record id standing in for a missing reference.
constexpr std::size_t kIdReferenceCharacters = 8;

// A shared static null stands for a non-object record or a missing key, so callers always get a
// reference that stays valid after return.
const Json& storedValue(const Json& record, std::string_view key) {
  static const Json missing;
  if (!record.is_object()) return missing;
  const auto found = record.find(key);
  return found == record.end() ? missing : *found;
}

// A scalar stored value as text; anything else (a damaged row) is empty.
std::string rawText(const Json& value) {
  if (value.is_string()) return std::string(core::trimText(value.get_ref<const std::string&>()));
  if (value.is_number()) return core::numberToText(value.get<double>());
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  return {};
}

// Any value readNumber cannot read counts as 0, so it adds nothing to a total and is never
// positive.
double amountAbove(const Json& value) { return core::readNumber(value).value_or(0.0); }

// Fragments are searched as substrings of the lower-cased object, title and table name, so a table
// named paiements_eleves matches both paie and paiement.
bool mentionsPayment(const core::ModuleDefinition& module, std::string_view title) {
  const std::string text =
      core::lowerCase(std::string(module.objetCentral) + " " + std::string(title) + " " + std::string(module.table));
  return std::any_of(kPaymentFragments.begin(), kPaymentFragments.end(),
                     [&](std::string_view fragment) { return text.find(fragment) != std::string::npos; });
}

std::string_view typeNameOf(const core::FieldDefinition* field) {
  return field == nullptr ? std::string_view() : core::fieldTypeName(field->type);
}

std::string cellText(const core::FieldDefinition* field, const Json& value, std::string_view currency) {
  return field == nullptr ? rawText(value) : core::displayValue(*field, value, currency);
}

std::string headingOf(const core::FieldDefinition* field, std::string_view key) {
  if (field == nullptr) return std::string(key);
  std::string label = core::shortColumnLabel(*field);
  return label.empty() ? std::string(field->libelle.empty() ? key : field->libelle) : label;
}

std::string defaultTitle(std::string_view title, std::string fallback) {
  return core::trimText(title).empty() ? fallback : std::string(title);
}

}  // namespace

// The reference is the trimmed text of the record's first list column. When that is empty, it is
// the first kIdReferenceCharacters characters of its id. When both are empty, there is none.
std::optional<std::string> recordReference(const core::ModuleDefinition& module, const Json& record) {
  std::string reference = module.colonnes.empty() ? std::string() : rawText(storedValue(record, module.colonnes[0]));
  if (reference.empty()) reference = core::leadingCharacters(core::textMember(record, "id"), kIdReferenceCharacters);
  if (reference.empty()) return std::nullopt;
  return reference;
}

// Example: an amount field labelled Loyer with currency FCFA gives "Loyer (FCFA)"; a field without
// a label shows its key.
std::string sheetLabel(const core::FieldDefinition& field, std::string_view currency) {
  std::string label(field.libelle.empty() ? field.cle : field.libelle);
  if (core::isAmountField(field.cle, field.type)) label.append(" (").append(currency).append(")");
  return label;
}

std::optional<std::string> sheetAmountInWords(const core::ModuleDefinition& module, std::string_view title,
                                              const Json& record, std::string_view currency) {
  if (!mentionsPayment(module, title)) return std::nullopt;
  const auto positiveAmount = [&](const core::FieldDefinition& field) {
    return core::isAmountField(field.cle, field.type) && amountAbove(storedValue(record, field.cle)) > 0;
  };
  // Preferred keys are tried in order, and only one that is a field, counts as an amount and is
  // above 0 is used. Failing that, the first positive amount field in definition order is used.
  // Zero, negative and unreadable amounts are never put in words.
  for (std::string_view key : kPreferredAmountKeys) {
    const core::FieldDefinition* field = module.field(key);
    if (field != nullptr && positiveAmount(*field)) return amountInWords(storedValue(record, key), currency);
  }
  for (const core::FieldDefinition& field : module.champs) {
    if (positiveAmount(field)) return amountInWords(storedValue(record, field.cle), currency);
  }
  return std::nullopt;
}

std::vector<std::string_view> listColumns(const core::ModuleDefinition& module, Orientation orientation) {
  // Portrait keeps only the module's own list columns. Landscape appends further non-textarea
  // fields in definition order, skipping duplicates, until the page's maxColumns.
  const std::size_t maxColumns = pageGeometry(orientation).maxColumns;
  std::vector<std::string_view> columns(module.colonnes.begin(), module.colonnes.end());
  if (orientation == Orientation::Landscape) {
    for (const core::FieldDefinition& field : module.champs) {
      if (columns.size() >= maxColumns) break;
      if (field.type == core::FieldType::Textarea) continue;
      if (std::find(columns.begin(), columns.end(), field.cle) == columns.end()) columns.push_back(field.cle);
    }
  }
  if (columns.size() > maxColumns) columns.resize(maxColumns);
  return columns;
}

A4Document composeRecordSheet(const ModuleDocumentContext& context, const Json& record, std::string title,
                              Orientation orientation) {
  const core::ModuleDefinition& module = context.module;
  const std::string& currency = context.identity.devise;
  A4Document document{
      .titre = defaultTitle(title, std::string(module.objetCentral)),
      .sousTitre = std::string(module.nom) + " — Document officiel " + std::string(orientationLongLabel(orientation)),
      .reference = recordReference(module, record),
      .dateDocument = context.today,
      .structure = context.identity,
      .orientation = orientation,
      .typeDocument = DocumentKind::Fiche};
  for (const core::FieldDefinition& field : module.champs) {
    std::string value = core::displayValue(field, storedValue(record, field.cle), currency);
    // Length is counted in characters by characterCount, not bytes; a value longer than
    // kPairMaxCharacters takes the full row, like a textarea.
    const bool fullWidth = field.type == core::FieldType::Textarea || core::characterCount(value) > kPairMaxCharacters;
    document.pairesFiche.push_back({.libelle = sheetLabel(field, currency),
                                    .valeur = std::move(value),
                                    .estMontant = core::isAmountField(field.cle, field.type),
                                    .pleineLargeur = fullWidth});
  }
  // Uses the final title, so a custom title mentioning, for example, facture makes the sheet
  // payment-like.
  document.mentionSommeEnLettres = sheetAmountInWords(module, document.titre, record, currency);
  return document;
}

A4Document composeList(const ModuleDocumentContext& context, const std::vector<Json>& records, std::string title,
                       Orientation orientation) {
  const core::ModuleDefinition& module = context.module;
  const std::string& currency = context.identity.devise;
  A4Document document{.titre = defaultTitle(title, "État — " + std::string(module.nom)),
                      .dateDocument = context.today,
                      .structure = context.identity,
                      .orientation = orientation,
                      .typeDocument = DocumentKind::Liste,
                      .densiteTableau = context.alignment.densiteGlobale};
  // Only a list of exactly one record carries a reference.
  if (records.size() == 1) document.reference = recordReference(module, records.front());

  struct Column {
    std::string_view key;
    const core::FieldDefinition* field;
    std::string_view type;
    bool amount;
    CellAlignment body;  // a body cell without an entry of its own
  };
  // Most cells have no entry of their own: their column resolves them once,
  // which keeps long lists fast.
  const TableAlignmentSettings columnsOnly{.densiteGlobale = context.alignment.densiteGlobale,
                                          .colonnes = context.alignment.colonnes};
  std::vector<Column> columns;
  // Each column resolves its body alignment once, with an empty row id, against settings holding
  // only the density and the column entries, so per-cell entries cannot reach it.
  for (std::string_view key : listColumns(module, orientation)) {
    const core::FieldDefinition* field = module.field(key);
    const std::string_view type = typeNameOf(field);
    columns.push_back({key, field, type, field != nullptr && core::isAmountField(field->cle, field->type),
                       resolveAlignment(columnsOnly, {}, key, type)});
  }
  for (const Column& column : columns) {
    document.entetes.push_back(headingOf(column.field, column.key));
    // Headings are resolved with the header row id against the full settings; their horizontal
    // part also fills alignements.
    const CellAlignment heading = resolveAlignment(context.alignment, kHeaderRowId, column.key, column.type);
    document.alignementsEntetes.push_back(heading);
    document.alignements.push_back(heading.h);
  }

  std::vector<double> sums(columns.size(), 0.0);
  document.lignes.reserve(records.size());
  document.alignementsCellules.reserve(records.size());
  for (const Json& record : records) {
    const std::string rowId = core::textMember(record, "id");
    std::vector<std::string> row;
    std::vector<CellAlignment> alignments;
    row.reserve(columns.size());
    alignments.reserve(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const Json& value = storedValue(record, columns[c].key);
      row.push_back(cellText(columns[c].field, value, currency));
      // The emptiness check avoids building a cell key when no cell has its own entry; a cell with
      // one is resolved in full with its row id.
      const bool ownEntry = !context.alignment.cellules.empty() &&
                            context.alignment.cellules.contains(cellKey(rowId, columns[c].key));
      alignments.push_back(ownEntry ? resolveAlignment(context.alignment, rowId, columns[c].key, columns[c].type)
                                    : columns[c].body);
      // A text or missing value in an amount column adds 0 to the sum.
      if (columns[c].amount) sums[c] += amountAbove(value);
    }
    document.lignes.push_back(std::move(row));
    document.alignementsCellules.push_back(std::move(alignments));
  }

  const bool hasAmountColumn = std::any_of(columns.begin(), columns.end(), [](const Column& c) { return c.amount; });
  // The totals row appears only with at least one record and one amount column. Amount columns
  // show their formatted sums, and the first cell holds the count, for example "TOTAL (3)" for
  // three records.
  if (!records.empty() && hasAmountColumn) {
    std::vector<std::string> totals(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (columns[c].amount) totals[c] = core::formatAmount(sums[c], currency);
    }
    totals[0] = "TOTAL (" + std::to_string(records.size()) + ")";
    document.ligneTotaux = std::move(totals);
  }
  return document;
}

A4Document composeBlankForm(const ModuleDocumentContext& context, Orientation orientation) {
  const core::ModuleDefinition& module = context.module;
  A4Document document{.titre = "Fiche de saisie vierge — " + std::string(module.nom),
                      .sousTitre = "Registre papier de terrain à reporter sans doublon dans l'application",
                      .dateDocument = context.today,
                      .structure = context.identity,
                      .orientation = orientation,
                      .typeDocument = DocumentKind::Vierge,
                      .signable = false};
  const std::size_t maxFields = pageGeometry(orientation).maxBlankFields;
  document.entetes.push_back("Repère");
  for (const core::FieldDefinition& field : module.champs) {
    // The size check runs before adding and counts the Repère heading, so at most maxBlankFields
    // field headings are added. Calculated fields are left out, as nothing is written by hand for
    // them.
    if (document.entetes.size() > maxFields) break;
    if (field.type != core::FieldType::Calcule) document.entetes.emplace_back(field.libelle);
  }
  const std::size_t fieldCount = document.entetes.size() - 1;
  document.entetes.push_back("Reporté");
  document.entetes.push_back("Réf. app");

  const std::size_t rows = orientation == Orientation::Landscape ? kBlankRowsLandscape : kBlankRowsPortrait;
  for (std::size_t n = 1; n <= rows; ++n) {
    // Each row holds its number, one blank cell per field column, an empty checkbox under Reporté
    // and a blank Réf. app cell; with 3 field columns, row 1 is 1, "", "", "", "[ ]", "".
    std::vector<std::string> row{std::to_string(n)};
    row.resize(1 + fieldCount);
    row.push_back("[ ]");
    row.emplace_back();
    document.lignes.push_back(std::move(row));
  }
  return document;
}

A4Document composeDocument(const ModuleDocumentContext& context, const std::vector<Json>& records, std::string title,
                           Orientation orientation, DocumentKind kind) {
  // A blank form ignores the records and the title. A Fiche request without exactly one record
  // falls through to a list, as does every other kind.
  if (kind == DocumentKind::Vierge) return composeBlankForm(context, orientation);
  if (kind == DocumentKind::Fiche && records.size() == 1) {
    return composeRecordSheet(context, records.front(), std::move(title), orientation);
  }
  return composeList(context, records, std::move(title), orientation);
}

}  // namespace lexora::documents
