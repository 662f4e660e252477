#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace lexora::lan {

// Slows down the guessing of a six-digit PIN over the network: after a few
// failed sign-ins for one identifiant, or from one peer address, each further
// attempt must wait, twice as long after each new failure. Failures are
// forgotten after a quiet quarter of an hour, or, for an identifiant, on its
// next success. Not thread-safe: used under the server's state lock.
class SignInThrottle {
 public:
  static constexpr int kFreeFailures = 5;
  static constexpr std::int64_t kFirstDelayMs = 1'000;
  static constexpr std::int64_t kMaxDelayMs = 300'000;
  static constexpr std::int64_t kForgetAfterMs = 900'000;
  static constexpr std::size_t kMaxEntries = 4096;

  // The milliseconds left to wait before an attempt for that identifiant
  // from that peer may be checked; nullopt when it may be now.
  std::optional<std::int64_t> waitBefore(std::string_view identifiant, std::string_view peer,
                                         std::int64_t nowMs) const;
  void recordFailure(std::string_view identifiant, std::string_view peer, std::int64_t nowMs);
  void recordSuccess(std::string_view identifiant);

  // The French refusal for a wait of that many milliseconds.
  static std::string refusalMessage(std::int64_t waitMs);

 private:
  struct Failures {
    int count = 0;
    std::int64_t lastMs = 0;
    std::int64_t blockedUntilMs = 0;
  };
  std::optional<std::int64_t> waitFor(const std::string& key, std::int64_t nowMs) const;
  void fail(const std::string& key, std::int64_t nowMs);

  std::map<std::string, Failures, std::less<>> entries_;
};

}  // namespace lexora::lan
