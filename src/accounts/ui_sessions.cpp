/*
 * Maps session ids to account ids under one mutex, so open, accountOf and close may run from
 * several threads.
 */
#include "accounts/ui_sessions.h"

#include "security/random.h"

namespace lexora::accounts {

std::string UiSessions::open(std::string_view accountId) {
  // The id is drawn before the lock is taken, so the random source never runs while the mutex is
  // held.
  std::string id = security::newSaltHex(32);
  std::lock_guard lock(mutex_);
  // If an id were already present, emplace would keep the existing entry.
  accountBySession_.emplace(id, std::string(accountId));
  return id;
}

std::optional<std::string> UiSessions::accountOf(std::string_view sessionId) const {
  std::lock_guard lock(mutex_);
  const auto found = accountBySession_.find(std::string(sessionId));
  if (found == accountBySession_.end()) return std::nullopt;
  return found->second;
}

void UiSessions::close(std::string_view sessionId) {
  std::lock_guard lock(mutex_);
  // Closing an unknown id does nothing.
  accountBySession_.erase(std::string(sessionId));
}

}  // namespace lexora::accounts
