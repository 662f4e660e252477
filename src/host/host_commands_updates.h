#pragma once

#include "host/host_commands.h"

#include <vector>

namespace lexora::host {

// The rows of the command table for software updates, owner only
// (peutGererParametres); each may wait on the network, on a command thread:
// verifier_manifeste_maj_http: one manifest address of the allow-list, the
//   answer as JSON text {body, error, status}.
// telecharger_et_lancer_maj_exe: the package downloaded, checked and started,
//   as JSON text {message, ok, path, sha256}; only the address and digest of
//   the manifest the last check verified are taken.
// verifier_mises_a_jour: the check of every endpoint, the manifest judged
//   and, when verified, remembered as the offer.
// installer_mise_a_jour: the offered manifest installed after the preventive
//   backup, when it names the package the last check verified.
std::vector<CommandSpec> updateCommands();

}  // namespace lexora::host
