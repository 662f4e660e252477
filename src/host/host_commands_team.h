#pragma once

#include "host/host_commands.h"

namespace lexora::host {

// The rows of the command table for the team screen, owner only
// (peutGererEquipe); a change is written under TeamServerLink::changes, then
// told to local sharing:
// lire_equipe: every account in its team form, and the stored invitations.
// creer_collaborateur: the account, its first invitation shown, the message.
// renouveler_invitation: a new invitation for an active collaborator.
// presenter_invitation: the message and QR Code of an invitation the page holds.
// verifier_invitation: a code typed on the principal, consumed when valid.
// revoquer_compte, reactiver_compte: a collaborator's access.
std::vector<CommandSpec> teamCommands();

}  // namespace lexora::host
