/*
 * Holds the backup passphrase behind one mutex: each public method takes the lock, and wipeLocked
 * runs only with it held or in the destructor, overwriting the bytes with OPENSSL_cleanse before
 * clearing them.
 */
#include "backup/kept_passphrase.h"

#include <openssl/crypto.h>

namespace lexora::backup {

KeptPassphrase::~KeptPassphrase() { wipeLocked(); }

void KeptPassphrase::wipeLocked() {
  if (!passphrase_.empty()) OPENSSL_cleanse(passphrase_.data(), passphrase_.size());
  passphrase_.clear();
}

void KeptPassphrase::keep(std::string_view passphrase) {
  const std::lock_guard lock(mutex_);
  wipeLocked();
  passphrase_.assign(passphrase);
}

std::optional<std::string> KeptPassphrase::get() const {
  const std::lock_guard lock(mutex_);
  if (passphrase_.empty()) return std::nullopt;
  return passphrase_;
}

bool KeptPassphrase::held() const {
  const std::lock_guard lock(mutex_);
  return !passphrase_.empty();
}

}  // namespace lexora::backup
