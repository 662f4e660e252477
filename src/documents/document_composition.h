#pragma once

#include "core/schema.h"
#include "documents/a4_document.h"
#include "documents/table_alignment.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::documents {

// What every document of one module is composed from besides its records:
// the definition, the organisation as printed (its `devise` is the display
// currency), the device's alignment settings for that module, and today's
// local date as JJ/MM/AAAA. Composition reads no clock and no store.
struct ModuleDocumentContext {
  const core::ModuleDefinition& module;
  DocumentIdentity identity;
  TableAlignmentSettings alignment;
  std::string today;
};

// Longest display text a sheet pair keeps in its grid column; a longer one,
// or any textarea, takes the whole row.
inline constexpr std::size_t kPairMaxCharacters = 48;

// The record's reference: its value of the first list column, else the start
// of its id; nullopt when both are empty.
std::optional<std::string> recordReference(const core::ModuleDefinition& module, const nlohmann::json& record);

// The label of a field on a record sheet: its libelle, followed for an
// amount field by the currency in parentheses ("Frais palais (FCFA)").
std::string sheetLabel(const core::FieldDefinition& field, std::string_view currency);

// The amount a payment-related sheet states in words: nullopt when the
// module, title and table name mention no payment, or no amount is above 0.
std::optional<std::string> sheetAmountInWords(const core::ModuleDefinition& module, std::string_view title,
                                              const nlohmann::json& record, std::string_view currency);

// The columns of a module list in that orientation: the list columns, then in
// landscape the other non-textarea fields in definition order, at most
// maxColonnes.
std::vector<std::string_view> listColumns(const core::ModuleDefinition& module, Orientation orientation);

// One record's sheet: every field as a pair, the amount in words when the
// module is about payments. An empty title takes the module's objetCentral.
A4Document composeRecordSheet(const ModuleDocumentContext& context, const nlohmann::json& record, std::string title,
                              Orientation orientation);

// A table of the records in the order given, with the resolved alignments of
// every cell (row ids are the records' ids) and a totals row when a column
// holds amounts. An empty title reads "État — <module nom>".
A4Document composeList(const ModuleDocumentContext& context, const std::vector<nlohmann::json>& records,
                       std::string title, Orientation orientation);

// The paper form filled in the field and keyed in later: numbered empty rows
// under the first non-computed fields.
A4Document composeBlankForm(const ModuleDocumentContext& context, Orientation orientation);

// `vierge` gives the blank form; `fiche` with exactly one record the record
// sheet; anything else the list.
A4Document composeDocument(const ModuleDocumentContext& context, const std::vector<nlohmann::json>& records,
                           std::string title, Orientation orientation, DocumentKind kind);

}  // namespace lexora::documents
