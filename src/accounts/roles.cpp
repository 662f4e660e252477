/*
 * Maps a role name to its rights and label by exact, case-sensitive comparison. Any other name,
 * "lecteur" included, gets all-false rights and the "Lecteur" label.
 */
#include "accounts/roles.h"

namespace lexora::accounts {

RolePermissions permissionsForRole(std::string_view role) {
  if (role == "proprietaire") return {true, true, true, true, true};
  // Fields in order: write, delete, manage team, manage settings, view audit. A gestionnaire may
  // write, delete and view the audit.
  if (role == "gestionnaire") return {true, true, false, false, true};
  if (role == "operateur") return {true, false, false, false, false};
  return {};
}

std::string_view roleLabel(std::string_view role) {
  if (role == "proprietaire") return "Propriétaire";
  if (role == "gestionnaire") return "Gestionnaire";
  if (role == "operateur") return "Opérateur";
  return "Lecteur";
}

}  // namespace lexora::accounts
