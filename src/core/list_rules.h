#pragma once

#include "core/schema.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace lexora::core {

// The text that names a record in titles and confirmations: the trimmed value
// of the first property whose key begins with "numero", "reference" or "code"
// and whose value is not blank, else the record's id. Properties are taken in
// ascending byte order of their keys (the order nlohmann::json keeps and the
// host lists them in), which the interface follows too.
std::string recordLabel(const nlohmann::json& record);

enum class Alignment { Left, Right, Center };

std::string_view alignmentName(Alignment alignment);  // "left", "right", "center"

// Amounts and whole numbers right, status and dates centred, the rest left.
Alignment columnAlignment(const FieldDefinition& field);

// The header of a phone column: "Réf.", "Date", "Statut", "Tarif"...
std::string shortColumnLabel(const FieldDefinition& field);

struct PhoneColumn {
  std::string_view cle;
  std::string shortLabel;
  Alignment alignment = Alignment::Left;
};

// The at most three columns of the compact list on phones, chosen from the
// module's `colonnes`: the first, ordinary ones, the first amount, the status.
std::vector<PhoneColumn> phoneColumns(const ModuleDefinition& module);

// The text of a status badge on phones; the badge's tooltip gives the full status.
std::string shortStatusLabel(std::string_view status);

enum class StatusColour { Green, Orange, Red, Grey, Blue };

std::string_view statusColourName(StatusColour colour);  // "green", "orange", ...

StatusColour statusColour(std::string_view status);

enum class SheetWidth { Full, Half };

std::string_view sheetWidthName(SheetWidth width);  // "full", "half"

// The width of each field's item on the record sheet, in field order: full
// for a textarea or a display text longer than 26 characters, else half;
// halves pair up in order and one left without a partner takes the full width.
std::vector<SheetWidth> sheetWidths(const ModuleDefinition& module, const nlohmann::json& record,
                                    std::string_view currency);

}  // namespace lexora::core
