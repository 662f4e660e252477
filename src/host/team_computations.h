#pragma once

#include "host/host_api.h"
#include "team/team_server.h"

namespace lexora::host {

// The computations collaborators' browsers ask of the principal on
// POST /api/wifi/calcul/<name> (docs/host_api.md): the functions of the
// matching host commands, over the principal's store and never its training
// records. The account is the one whose session the local-network server
// accepted; as the store holds it now, it decides (removed or revoked: 401)
// and its role gives the rights. Runs on the server's computation threads:
// nothing here may wait on the sharing itself, whose stop waits for them.
http::HttpResponse runTeamComputation(HostServices& services, const team::TeamComputation& computation);

}  // namespace lexora::host
