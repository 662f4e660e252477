/*
 * Picks the listening ports to try and the IPv4 address to announce for the team service.
 * candidatePorts lists up to ten ports starting from the requested one. discoverLocalAddress asks
 * the system which local address would route to each target, and keeps the first one that
 * isAnnounceableAddress accepts.
 */
#include "team/local_address.h"

#include <asio/ip/udp.hpp>
#include <asio/io_context.hpp>

namespace lexora::team {

namespace {

constexpr std::uint16_t kLastCandidatePort = 65534;
constexpr std::uint16_t kCandidatePortCount = 10;
constexpr std::uint16_t kProbePort = 80;

}  // namespace

std::vector<std::uint16_t> candidatePorts(std::uint16_t requested) {
  const std::uint16_t first = requested == 0 ? kDefaultTeamPort : requested;
  std::vector<std::uint16_t> ports;
  // A 32-bit counter cannot wrap past 65535; starting from 65530, the list holds 65530 to 65534,
  // which is five ports.
  for (std::uint32_t port = first; port <= kLastCandidatePort && ports.size() < kCandidatePortCount; ++port) {
    ports.push_back(static_cast<std::uint16_t>(port));
  }
  return ports;
}

bool isAnnounceableAddress(std::string_view address) {
  std::error_code error;
  const auto parsed = asio::ip::make_address_v4(std::string(address), error);
  if (error) return false;
  const auto bytes = parsed.to_bytes();
  if (parsed.is_unspecified() || bytes[0] == 127) return false;
  return !(bytes[0] == 169 && bytes[1] == 254);
}

std::string discoverLocalAddress(const std::vector<std::string>& candidates) {
  asio::io_context io;
  for (const auto& candidate : candidates) {
    std::error_code error;
    const auto target = asio::ip::make_address_v4(candidate, error);
    if (error) continue;
    asio::ip::udp::socket socket(io);
    socket.open(asio::ip::udp::v4(), error);
    if (!error) socket.bind({asio::ip::address_v4::any(), 0}, error);
    // Connecting a UDP socket sends no datagram; it only makes the system choose a route, which
    // fixes the local address read next.
    if (!error) socket.connect({target, kProbePort}, error);
    if (error) continue;
    const auto local = socket.local_endpoint(error);
    if (error || !local.address().is_v4()) continue;
    const std::string address = local.address().to_string();
    if (isAnnounceableAddress(address)) return address;
  }
  // When no candidate gives an announceable address, loopback is returned.
  return "127.0.0.1";
}

std::string discoverLocalAddress() {
  return discoverLocalAddress(std::vector<std::string>(kDiscoveryCandidates.begin(), kDiscoveryCandidates.end()));
}

}  // namespace lexora::team
