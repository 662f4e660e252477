#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lexora::accounts {

// The unlocked interface sessions of this process, by secret id. They live in
// memory only, so a restart of the program always starts locked.
class UiSessions {
 public:
  // Opens a session for the account and returns its new id.
  std::string open(std::string_view accountId);
  std::optional<std::string> accountOf(std::string_view sessionId) const;
  void close(std::string_view sessionId);

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::string> accountBySession_;
};

}  // namespace lexora::accounts
