/*
 * Keeps one failure record per identifiant and per peer address in a single map, told apart by an
 * "id:" or "peer:" prefix so that the two kinds never collide. waitBefore reads both records and
 * returns the longer wait left. recordFailure bumps both records and, from the fifth failure of a
 * record on, sets a block that doubles with each further failure up to kMaxDelayMs. recordSuccess
 * clears only the identifiant's record.
 */
#include "lan/sign_in_throttle.h"

#include <algorithm>

namespace lexora::lan {

namespace {

std::string identifiantKey(std::string_view identifiant) { return "id:" + std::string(identifiant); }
std::string peerKey(std::string_view peer) { return "peer:" + std::string(peer); }

}  // namespace

std::optional<std::int64_t> SignInThrottle::waitFor(const std::string& key, std::int64_t nowMs) const {
  const auto found = entries_.find(key);
  // A missing record, or one whose block has already ended, imposes no wait.
  if (found == entries_.end() || found->second.blockedUntilMs <= nowMs) return std::nullopt;
  // A record idle for longer than kForgetAfterMs imposes no wait either, even if its block would
  // still run.
  if (nowMs - found->second.lastMs > kForgetAfterMs) return std::nullopt;
  return found->second.blockedUntilMs - nowMs;
}

std::optional<std::int64_t> SignInThrottle::waitBefore(std::string_view identifiant, std::string_view peer,
                                                       std::int64_t nowMs) const {
  const auto byIdentifiant = waitFor(identifiantKey(identifiant), nowMs);
  const auto byPeer = waitFor(peerKey(peer), nowMs);
  // Either wait alone is the answer; when both apply, the larger one wins.
  if (!byIdentifiant) return byPeer;
  if (!byPeer) return byIdentifiant;
  return std::max(*byIdentifiant, *byPeer);
}

void SignInThrottle::fail(const std::string& key, std::int64_t nowMs) {
  // Only a new key can grow the map. Records idle past kForgetAfterMs are swept first; if the map
  // is still full, the record with the oldest lastMs is dropped, so the size never passes
  // kMaxEntries.
  if (!entries_.contains(key) && entries_.size() >= kMaxEntries) {
    std::erase_if(entries_, [&](const auto& entry) { return nowMs - entry.second.lastMs > kForgetAfterMs; });
    if (entries_.size() >= kMaxEntries) {
      entries_.erase(std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
        return a.second.lastMs < b.second.lastMs;
      }));
    }
  }
  Failures& failures = entries_[key];
  // A record quiet for longer than kForgetAfterMs counts from zero again; a record just made by
  // operator[] has lastMs 0 and is reset the same way.
  if (nowMs - failures.lastMs > kForgetAfterMs) failures = {};
  ++failures.count;
  failures.lastMs = nowMs;
  // With kFreeFailures 5: the fifth failure blocks 1000 ms, the sixth 2000 ms and the tenth 32000
  // ms. The fourteenth would be 1000 << 9 = 512000 ms, capped to 300000.
  if (failures.count >= kFreeFailures) {
    // The cap of 20 doublings keeps the shift small: 1000 << 20 still fits easily in int64.
    const int doublings = std::min(failures.count - kFreeFailures, 20);
    failures.blockedUntilMs = nowMs + std::min(kMaxDelayMs, kFirstDelayMs << doublings);
  }
}

void SignInThrottle::recordFailure(std::string_view identifiant, std::string_view peer, std::int64_t nowMs) {
  // An empty identifiant gets no record of its own; only the peer's record counts the failure.
  if (!identifiant.empty()) fail(identifiantKey(identifiant), nowMs);
  fail(peerKey(peer), nowMs);
}

// Only the identifiant is cleared; the peer's failures stay, so one good sign-in does not reset a
// peer's other guesses.
void SignInThrottle::recordSuccess(std::string_view identifiant) {
  const auto found = entries_.find(identifiantKey(identifiant));
  if (found != entries_.end()) entries_.erase(found);
}

std::string SignInThrottle::refusalMessage(std::int64_t waitMs) {
  // Rounds up to whole seconds with a floor of 1: 1500 ms gives 2 seconds, and 0 or a negative
  // wait gives 1.
  const std::int64_t seconds = std::max<std::int64_t>(1, (waitMs + 999) / 1000);
  return "Trop de tentatives de connexion : réessayez dans " + std::to_string(seconds) +
         (seconds == 1 ? " seconde." : " secondes.");
}

}  // namespace lexora::lan
