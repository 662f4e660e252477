#pragma once

#include "core/result.h"
#include "security/hashing.h"
#include "store/record_store.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace lexora::backup {

// Rows per module table, training rows included.
struct BackupCounts {
  std::map<std::string, std::size_t> rows;
  std::size_t total() const;
  // "12 fiche(s) : dossiers_cabinet 5, ..." for messages and the journal.
  std::string describe() const;
};

// The rows of every module table of the store.
Result<BackupCounts> countStoreRows(store::RecordStore& store);

// Re-reads the file, decrypts it, restores it into a fresh store in a
// temporary folder and counts that store's rows; the temporary store is
// removed afterwards, and no other store is touched.
Result<BackupCounts> checkBackupFile(const std::filesystem::path& file, std::string_view passphrase);

}  // namespace lexora::backup
