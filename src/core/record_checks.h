#pragma once

#include "core/result.h"
#include "core/schema.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lexora::core {

// Bounds of a stored record, whoever sends it (form, CSV import, a
// collaborator, a backup). A record of this application holds some twenty
// members of a few words each; the bounds leave room for long notes.
inline constexpr std::size_t kMaxRecordMembers = 200;
inline constexpr std::size_t kMaxRecordKeyBytes = 64;
inline constexpr std::size_t kMaxRecordTextBytes = 64 * 1024;
inline constexpr std::size_t kMaxRecordBytes = 1024 * 1024;
inline constexpr std::size_t kMaxRecordIdBytes = 128;
// Numbers of a record stay strictly below this in magnitude: every amount is
// then exact to the unit, and a difference of two never overflows.
inline constexpr double kMaxRecordNumber = 1e15;
// Versions stay below 2^53 - 1, so that the next one is still exact in every
// JSON reader, the interface's included.
inline constexpr std::int64_t kMaxRecordVersion = (std::int64_t{1} << 53) - 1;
// The member that holds a stored record's version.
inline constexpr std::string_view kRecordVersionKey = "version_enregistrement";

// Whether the field holds a number (montant, entier, calcule); false for none.
bool isNumberField(const FieldDefinition* field);

// The shape of a record: an object of at most kMaxRecordMembers members with
// short names, whose values are scalars (text, number, boolean, null); texts
// of at most kMaxRecordTextBytes, numbers finite and below kMaxRecordNumber
// (as are the texts of the module's number fields that read as numbers;
// computed fields need only be finite), the
// whole under kMaxRecordBytes. `version_enregistrement` is left to
// storedRecordVersion. The form's own rules (required fields, dates, signs)
// are not checked here: an import stores what the user typed. A failure is a
// French sentence end naming the field, for the caller to put after what was
// being stored.
Status checkRecordShape(const ModuleDefinition& module, const nlohmann::json& record);

// An `id` or `op_uuid` given with a record: at most kMaxRecordIdBytes bytes.
Status checkRecordId(std::string_view id);

// The `version_enregistrement` of a stored record: 0 when missing or null; the
// version when it is a whole number from 1 to below kMaxRecordVersion;
// nullopt for anything else, which only a damaged row holds.
std::optional<std::int64_t> storedRecordVersion(const nlohmann::json& record);

}  // namespace lexora::core
