#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::team {

inline constexpr std::uint16_t kDefaultTeamPort = 47820;

// Gateways usual on home and office networks, then a public address: the
// first that has a route names the interface collaborators can reach.
inline constexpr std::array<std::string_view, 7> kDiscoveryCandidates{
    "192.168.1.1", "192.168.0.1", "192.168.137.1", "192.168.43.1", "10.0.0.1", "172.16.0.1", "8.8.8.8"};

// The ports tried in order: `requested` (kDefaultWifiPort when 0) and the
// nine next, never past 65534. A system-chosen port comes after them.
std::vector<std::uint16_t> candidatePorts(std::uint16_t requested);

// Whether a local IPv4 address may be announced: not 0.0.0.0, not loopback,
// not link-local (169.254.0.0/16). Anything that is not dotted IPv4 is not.
bool isAnnounceableAddress(std::string_view address);

// The address of the interface that would carry packets to the first
// candidate (port 80) that has a route, found by "connecting" a UDP socket,
// which sends nothing; "127.0.0.1" when none does.
std::string discoverLocalAddress(const std::vector<std::string>& candidates);
std::string discoverLocalAddress();

}  // namespace lexora::team
