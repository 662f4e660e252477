#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace lexora::team {

// Slows down the guessing of a six-digit PIN over the network without letting
// a neighbour lock the owner out of every device:
// - the identifiant of an account waits a short moment after each failed
//   sign-in, whoever failed it: all peers together get about one guess a
//   second at it, and its holder, a moment later, gets in from any device;
// - a peer address gets a few failures free, then waits, twice as long after
//   each new failure, however many identifiants it tries. Its failures are
//   forgotten after a quiet quarter of an hour.
// An identifiant is kept only while it waits and only for an account that
// exists, so its table is bounded by the accounts and no flood of peers can
// push it out; the peers' table is bounded, the longest quiet dropped first.
// Not thread-safe: used under the server's state lock.
class SignInThrottle {
 public:
  static constexpr std::int64_t kIdentifiantWaitMs = 1'000;
  static constexpr int kFreeFailures = 5;
  static constexpr std::int64_t kFirstDelayMs = 1'000;
  static constexpr std::int64_t kMaxDelayMs = 300'000;
  static constexpr std::int64_t kForgetAfterMs = 900'000;
  static constexpr std::size_t kMaxPeers = 4096;

  // The milliseconds left to wait before an attempt for that identifiant
  // from that peer may be checked; nullopt when it may be now.
  std::optional<std::int64_t> waitBefore(std::string_view identifiant, std::string_view peer,
                                         std::int64_t nowMs) const;
  // `accountIdentifiant`: that of the account the attempt named, empty when
  // it named none.
  void recordFailure(std::string_view accountIdentifiant, std::string_view peer, std::int64_t nowMs);
  void recordSuccess(std::string_view identifiant);

  // The French refusal for a wait of that many milliseconds.
  static std::string refusalMessage(std::int64_t waitMs);

 private:
  struct PeerFailures {
    int count = 0;
    std::int64_t lastMs = 0;
    std::int64_t blockedUntilMs = 0;
  };
  void failPeer(std::string_view peer, std::int64_t nowMs);

  std::map<std::string, std::int64_t, std::less<>> identifiantBlockedUntilMs_;
  std::map<std::string, PeerFailures, std::less<>> peers_;
};

}  // namespace lexora::team
