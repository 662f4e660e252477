#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace lexora::host {

// What a change of the team made through the host asks of local sharing.
enum class TeamAccountChange {
  Invitations,  // accounts or invitations added or consumed: push a snapshot
  Access,       // an account revoked or re-activated: push, then pull at once
};

// The link between the team commands and local sharing. The LAN server sets
// the hooks before the app server serves; left unset, sharing counts as off
// and changes are told to no one.
struct TeamServerLink {
  // The server's base address while sharing is active, else an empty text.
  std::function<std::string()> activeBaseAddress;
  // Called after each team change was stored.
  std::function<void(TeamAccountChange)> changed;
  // Team commands read, change and write accounts and invitations under it,
  // one at a time.
  std::mutex changes;
};

}  // namespace lexora::host
