#pragma once

#include "backup/backup_retention.h"
#include "core/result.h"
#include "core/timestamps.h"
#include "store/record_store.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace lexora::backup {

// parametres keys: the owner's choices, and what the last automatic backup
// wrote (instant, file, rows), set with its journal entry.
inline constexpr std::string_view kAutoBackupSettingsKey = "sauvegarde_automatique";
inline constexpr std::string_view kLastBackupKey = "derniere_sauvegarde";

// "fermeture" (each time the window closes), "quotidienne", "hebdomadaire".
struct AutoBackupSettings {
  std::string dossier;
  std::string frequence = "quotidienne";
  RetentionPolicy garder;
};

nlohmann::json settingsJson(const AutoBackupSettings& settings);
// Refused with a French message when a member is missing or out of range.
Result<AutoBackupSettings> settingsFromJson(const nlohmann::json& value);

// The stored choices, the defaults when none were saved or the row is damaged.
AutoBackupSettings readAutoBackupSettings(store::RecordStore& store);
Status writeAutoBackupSettings(store::RecordStore& store, const AutoBackupSettings& settings);

// The instant of the last automatic backup, when one was made.
std::optional<core::TimePoint> lastBackupInstant(store::RecordStore& store);

// Whole days since the last backup, and whether that is longer than the
// chosen frequency allows (a day for "fermeture" and "quotidienne").
struct BackupAge {
  long long jours = 0;
  bool enRetard = false;
};
BackupAge backupAge(core::TimePoint last, core::TimePoint now, std::string_view frequence);

}  // namespace lexora::backup
