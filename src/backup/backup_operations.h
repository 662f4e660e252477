#pragma once

#include "core/result.h"
#include "core/timestamps.h"
#include "security/hashing.h"
#include "store/record_store.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace lexora::backup {

inline constexpr std::string_view kShortSecret = "La phrase secrète doit contenir au moins 6 caractères.";
inline constexpr std::string_view kPreventiveBackupKey = "sauvegarde_preventive_avant_maj";

// The first check of both export and restore, before any work.
Status checkPassphrase(std::string_view passphrase);

// lex-sauvegarde-<ms since 1970>.talmor.json, from the profile's short code.
std::string backupFileName(core::TimePoint exportedAt);

// The payload's compact JSON text: application, exporte_le, structure (the
// organisation record over its defaults), then every module table in module
// order with all its rows, training and example rows included.
Result<std::string> backupPayloadText(store::RecordStore& store, core::TimePoint exportedAt);

// The encrypted file text of the whole base.
Result<std::string> exportBackup(store::RecordStore& store, std::string_view passphrase, core::TimePoint exportedAt,
                                 int iterations = security::kPbkdf2Iterations);

// Decrypts and checks the whole file before the store's all-or-nothing
// replace; any failure leaves the store untouched. A file that does not
// decrypt, or whose payload is not a JSON object, gives kInvalidBackup; a
// payload that decrypts but holds a row the store refuses (no id, one id
// twice in a table, a row of the wrong shape) gives the store's
// "Sauvegarde invalide : …" message.
Result<store::RestoreSummary> restoreBackup(store::RecordStore& store, std::string_view fileText,
                                            std::string_view passphrase, std::string_view user);

// restoreBackup of a backup file on disk: its text is let go once read, so
// that it is not held while the rows are written.
Result<store::RestoreSummary> restoreBackupFile(store::RecordStore& store, const std::filesystem::path& file,
                                                std::string_view passphrase, std::string_view user);

// Replaces the module tables with those of a decrypted payload, all or
// nothing: rows as this program writes them go in as they stand, any other
// payload is parsed whole and checked record by record. Both readings refuse
// the same payloads with the same message.
Result<store::RestoreSummary> restorePayload(store::RecordStore& store, std::string_view payloadText,
                                             std::string_view user);

// Copies every module row, the stored organisation record and the number of
// accounts into the one meta slot kept before an update, with its
// SAUVEGARDE_PREVENTIVE_MAJ entry; returns {ok, totalFiches, horodatageIso}.
Result<nlohmann::json> takePreventiveBackup(store::RecordStore& store, core::TimePoint now,
                                            std::string_view user = "proprietaire");

}  // namespace lexora::backup
