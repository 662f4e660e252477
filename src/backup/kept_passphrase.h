#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace lexora::backup {

// The backup passphrase, in this process's memory only, for backups that run
// without asking. Each backup file derives its key from the passphrase with
// a salt of its own; a key derived once could only seal new files by reusing
// that salt, which would tie every file to one key. So the passphrase itself
// is what is kept: never written to the store, the settings, a log or a
// file, and wiped when replaced or when the program ends.
class KeptPassphrase {
 public:
  KeptPassphrase() = default;
  ~KeptPassphrase();
  KeptPassphrase(const KeptPassphrase&) = delete;
  KeptPassphrase& operator=(const KeptPassphrase&) = delete;

  void keep(std::string_view passphrase);
  std::optional<std::string> get() const;
  bool held() const;

 private:
  void wipeLocked();
  mutable std::mutex mutex_;
  std::string passphrase_;
};

}  // namespace lexora::backup
