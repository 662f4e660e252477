#pragma once

#include "core/list_rules.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace lexora::documents {

// How the cells of a module's list table are aligned and padded, the same in
// the table, the viewer, the printout and the PDF. The interface keeps the
// settings per device and sends them with each request; everything read here
// is sanitised first.

using core::Alignment;  // horizontal: left, center, right

enum class VerticalAlignment { Top, Middle, Bottom };
enum class Density { Compact, Normal, Confort };

std::string_view verticalAlignmentName(VerticalAlignment alignment);  // "top", "middle", "bottom"
std::string_view densityName(Density density);                        // "compact", "normal", "confort"

// A partial setting of one cell or one column; absent members fall through.
struct AlignmentOverride {
  std::optional<Alignment> h;
  std::optional<VerticalAlignment> v;
  std::optional<Density> pad;

  bool empty() const { return !h && !v && !pad; }
  bool operator==(const AlignmentOverride&) const = default;
};

struct TableAlignmentSettings {
  Density densiteGlobale = Density::Normal;
  std::map<std::string, AlignmentOverride, std::less<>> colonnes;  // by field key
  std::map<std::string, AlignmentOverride, std::less<>> cellules;  // by cell key

  bool operator==(const TableAlignmentSettings&) const = default;
};

struct CellAlignment {
  Alignment h = Alignment::Left;
  VerticalAlignment v = VerticalAlignment::Middle;
  Density pad = Density::Normal;

  bool operator==(const CellAlignment&) const = default;
};

// The row id of a column's heading cell.
inline constexpr std::string_view kHeaderRowId = "__header__";

// "<row id>::<field key>".
std::string cellKey(std::string_view rowId, std::string_view fieldKey);

// Bounds of what sanitising keeps from a hostile value: a module has a few
// dozen fields, and a lawyer aligns cells by hand, so thousands of entries
// or long keys only come from a damaged or forged value.
inline constexpr std::size_t kMaxColumnEntries = 200;
inline constexpr std::size_t kMaxCellEntries = 5000;
inline constexpr std::size_t kMaxKeyCharacters = 200;

// Settings from any JSON value: a non-object gives the defaults, an unknown
// density `normal`; an override keeps only its members holding an allowed
// word and is dropped when none is left; an empty key or one longer than
// kMaxKeyCharacters is dropped; past the entry bounds, the entries first in
// ascending key order are kept.
TableAlignmentSettings sanitiseAlignment(const nlohmann::json& value);

// {"densiteGlobale": ..., "colonnes": {...}, "cellules": {...}}; an override
// lists only its present members.
nlohmann::json alignmentToJson(const TableAlignmentSettings& settings);
nlohmann::json cellAlignmentToJson(const CellAlignment& alignment);  // {"h", "v", "pad"}

// The default horizontal alignment of a column from its field key and its
// field type (any stored type name, compared in lower case): numbers right,
// references, dates and statuses centred, the rest left.
Alignment defaultHorizontal(std::string_view fieldKey, std::string_view fieldType);

// Each member from the cell's entry, else the column's, else the default
// (defaultHorizontal, middle, the table density). Headings use kHeaderRowId.
CellAlignment resolveAlignment(const TableAlignmentSettings& settings, std::string_view rowId,
                               std::string_view fieldKey, std::string_view fieldType);

// Cell entries + column entries + 1 when the table density is not normal.
std::size_t overrideCount(const TableAlignmentSettings& settings);

// The entry merged with the given members. A new entry past the bounds, or
// under a key the sanitising would drop, leaves the settings as they were.
TableAlignmentSettings setCellOverride(TableAlignmentSettings settings, std::string_view rowId,
                                       std::string_view fieldKey, const AlignmentOverride& change);
TableAlignmentSettings setColumnOverride(TableAlignmentSettings settings, std::string_view fieldKey,
                                         const AlignmentOverride& change);
TableAlignmentSettings setDensity(TableAlignmentSettings settings, Density density);

struct DensityMeasures {
  std::string_view viewerPadding;  // CSS padding of viewer and printout cells
  double pdfPaddingHorizontal;     // points
  double pdfPaddingVertical;       // points
  double pdfVerticalUnit;          // l, points
};

const DensityMeasures& densityMeasures(Density density);

// Extra space inside a PDF cell, in points: the PDF table has one padding for
// every cell, so a cell's vertical alignment and own density become space
// above or below its text.
struct PdfCellSpace {
  double above = 0;
  double below = 0;

  bool operator==(const PdfCellSpace&) const = default;
};

PdfCellSpace pdfCellSpace(VerticalAlignment v, Density pad);

}  // namespace lexora::documents
