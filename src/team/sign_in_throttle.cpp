/*
 * Keeps two waits for sign-in attempts. Each failure naming an account resets that identifiant's
 * wait to one second. Each peer counts its failures, and its wait doubles once the free ones are
 * spent. waitBefore is checked before an attempt, then recordFailure or recordSuccess after it.
 */
#include "team/sign_in_throttle.h"

#include <algorithm>

namespace lexora::team {

std::optional<std::int64_t> SignInThrottle::waitBefore(std::string_view identifiant, std::string_view peer,
                                                       std::int64_t nowMs) const {
  std::int64_t until = 0;
  if (const auto found = identifiantBlockedUntilMs_.find(identifiant); found != identifiantBlockedUntilMs_.end()) {
    until = found->second;
  }
  // A peer quiet for longer than kForgetAfterMs no longer counts, even before failPeer resets or
  // drops it.
  if (const auto found = peers_.find(peer);
      found != peers_.end() && nowMs - found->second.lastMs <= kForgetAfterMs) {
    until = std::max(until, found->second.blockedUntilMs);
  }
  if (until <= nowMs) return std::nullopt;
  return until - nowMs;
}

void SignInThrottle::failPeer(std::string_view peer, std::int64_t nowMs) {
  auto found = peers_.find(peer);
  if (found == peers_.end()) {
    if (peers_.size() >= kMaxPeers) {
      std::erase_if(peers_, [&](const auto& entry) { return nowMs - entry.second.lastMs > kForgetAfterMs; });
    }
    // Still full with no stale peer: the peer with the oldest failure goes, found by a linear
    // search.
    if (peers_.size() >= kMaxPeers) {
      peers_.erase(std::min_element(peers_.begin(), peers_.end(), [](const auto& a, const auto& b) {
        return a.second.lastMs < b.second.lastMs;
      }));
    }
    found = peers_.emplace(std::string(peer), PeerFailures{}).first;
  }
  PeerFailures& failures = found->second;
  if (nowMs - failures.lastMs > kForgetAfterMs) failures = {};
  ++failures.count;
  failures.lastMs = nowMs;
  if (failures.count >= kFreeFailures) {
    // From the fifth failure on, the waits are 1 s, then 2, 4, 8 and so on; the ninth doubling
    // (512 s) is capped at 300 s, and the bound of 20 keeps the shift small.
    const int doublings = std::min(failures.count - kFreeFailures, 20);
    failures.blockedUntilMs = nowMs + std::min(kMaxDelayMs, kFirstDelayMs << doublings);
  }
}

void SignInThrottle::recordFailure(std::string_view accountIdentifiant, std::string_view peer, std::int64_t nowMs) {
  // Identifiants whose wait is over are dropped as they go: the table holds
  // only accounts failed within the last moment.
  std::erase_if(identifiantBlockedUntilMs_, [&](const auto& entry) { return entry.second <= nowMs; });
  if (!accountIdentifiant.empty()) {
    identifiantBlockedUntilMs_.insert_or_assign(std::string(accountIdentifiant), nowMs + kIdentifiantWaitMs);
  }
  failPeer(peer, nowMs);
}

void SignInThrottle::recordSuccess(std::string_view identifiant) {
  const auto found = identifiantBlockedUntilMs_.find(identifiant);
  if (found != identifiantBlockedUntilMs_.end()) identifiantBlockedUntilMs_.erase(found);
}

std::string SignInThrottle::refusalMessage(std::int64_t waitMs) {
  // Rounds up to whole seconds, at least one: 1001 ms gives 2 secondes, and 0 gives 1 seconde.
  const std::int64_t seconds = std::max<std::int64_t>(1, (waitMs + 999) / 1000);
  return "Trop de tentatives de connexion : réessayez dans " + std::to_string(seconds) +
         (seconds == 1 ? " seconde." : " secondes.");
}

}  // namespace lexora::team
