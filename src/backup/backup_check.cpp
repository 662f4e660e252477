/*
 * Checks a backup file by restoring it into a throwaway store inside a private temporary folder
 * and counting that store's rows. If that count differs from the row count the restore reports,
 * the check fails. Row counts come from every module table, with normal and training rows added
 * together, and describe turns them into one line of text.
 */
#include "backup/backup_check.h"

#include "backup/backup_operations.h"
#include "core/schema.h"

#include <cstdlib>
#include <utility>

namespace lexora::backup {

namespace {

// A folder of its own under the system's temporary folder, removed with its
// content when the check ends.
class CheckFolder {
 public:
  static Result<CheckFolder> make() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lexora-verification-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer, so pattern then holds the real folder name that
    // the object keeps.
    if (::mkdtemp(pattern.data()) == nullptr) {
      return Error{"Dossier temporaire impossible à créer pour la vérification de la sauvegarde."};
    }
    return CheckFolder(pattern);
  }
  // The moved-from object is left with an empty path, so its destructor removes nothing.
  CheckFolder(CheckFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  CheckFolder(const CheckFolder&) = delete;
  CheckFolder& operator=(const CheckFolder&) = delete;
  CheckFolder& operator=(CheckFolder&&) = delete;
  ~CheckFolder() {
    if (path_.empty()) return;
    // Removal errors are ignored, so a folder that cannot be removed does not turn a finished
    // check into a failure.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  explicit CheckFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace

std::size_t BackupCounts::total() const {
  std::size_t sum = 0;
  for (const auto& [table, count] : rows) sum += count;
  return sum;
}

std::string BackupCounts::describe() const {
  std::string text = std::to_string(total()) + " fiche(s)";
  std::string separator = " : ";
  // Every module is listed in modules() order, with 0 for a table that has no entry. Tables
  // outside the modules still count in the total but are not named.
  for (const auto& module : core::modules()) {
    const auto found = rows.find(std::string(module.table));
    text += separator + std::string(module.table) + " " + std::to_string(found == rows.end() ? 0 : found->second);
    separator = ", ";
  }
  return text;
}

Result<BackupCounts> countStoreRows(store::RecordStore& store) {
  BackupCounts counts;
  for (const auto& module : core::modules()) {
    std::size_t count = 0;
    for (const bool training : {false, true}) {
      auto rows = store.readRowTexts(module.table, training);
      if (!rows) return rows.failure();
      count += rows->size();
    }
    counts.rows[std::string(module.table)] = count;
  }
  return counts;
}

Result<BackupCounts> checkBackupFile(const std::filesystem::path& file, std::string_view passphrase) {
  auto folder = CheckFolder::make();
  if (!folder) return folder.failure();
  // The store is closed before its folder is removed.
  auto counted = [&]() -> Result<BackupCounts> {
    auto scratch = store::RecordStore::open(folder->path());
    if (!scratch) return scratch.failure();
    auto restored = restoreBackupFile(**scratch, file, passphrase, "verification");
    if (!restored) return restored.failure();
    auto counts = countStoreRows(**scratch);
    if (!counts) return counts.failure();
    // A restore that reports more or fewer rows than the store holds is refused, and the message
    // gives both numbers.
    if (counts->total() != static_cast<std::size_t>(restored->rows)) {
      return Error{"Sauvegarde incohérente : " + std::to_string(restored->rows) + " fiche(s) lues, " +
                   std::to_string(counts->total()) + " retrouvées."};
    }
    return counts;
  }();
  return counted;
}

}  // namespace lexora::backup
