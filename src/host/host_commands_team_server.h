#pragma once

#include "host/host_commands.h"

namespace lexora::host {

// The bodies of the local-sharing commands. The snapshot the server serves is
// always built here from the store; the page never sends one.

// demarrer_serveur_wifi: the ServerStatus as JSON text.
Result<Json> startSharingCommand(const CommandCall& call);
// arreter_serveur_wifi: nothing.
Result<Json> stopSharingCommand(const CommandCall& call);
// etat_serveur_wifi: the ServerStatus as JSON text.
Result<Json> sharingStateCommand(const CommandCall& call);
// revoquer_session_wifi: nothing, also when no session has that token.
Result<Json> revokeDeviceCommand(const CommandCall& call);

}  // namespace lexora::host
