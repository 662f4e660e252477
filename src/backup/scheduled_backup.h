#pragma once

#include "backup/backup_check.h"
#include "backup/backup_retention.h"
#include "core/result.h"
#include "core/timestamps.h"
#include "security/hashing.h"
#include "store/record_store.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::backup {

inline constexpr std::string_view kAutomaticBackupAction = "SAUVEGARDE_AUTOMATIQUE";
inline constexpr std::string_view kFailedCheckAction = "SAUVEGARDE_VERIFICATION_ECHOUEE";

struct ScheduledBackup {
  std::filesystem::path file;
  BackupCounts counts;
  std::vector<std::string> removed;
};

struct ScheduledBackupRequest {
  std::filesystem::path destination;
  RetentionPolicy retention;
  core::TimePoint now;
  std::string user = "proprietaire";
  int iterations = security::kPbkdf2Iterations;
};

// Writes the encrypted backup into the destination (temporary name, flushed,
// renamed), checks it (re-read, decrypted, restored into a scratch store and
// counted against this store), and only then removes the older backups the
// retention lets go, with a SAUVEGARDE_AUTOMATIQUE journal entry and the
// parametres row kLastBackupKey. A failed
// check removes the new file, keeps every older one, writes a
// SAUVEGARDE_VERIFICATION_ECHOUEE entry and says so.
Result<ScheduledBackup> runScheduledBackup(store::RecordStore& store, std::string_view passphrase,
                                           const ScheduledBackupRequest& request);

}  // namespace lexora::backup
