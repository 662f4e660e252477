#pragma once

#include <string_view>

namespace lexora::security {

struct RolePermissions {
  bool peutEcrire = false;
  bool peutSupprimer = false;
  bool peutGererEquipe = false;
  bool peutGererParametres = false;
  bool peutVoirAudit = false;

  bool operator==(const RolePermissions&) const = default;
};

// Rights of a role; an unknown role gets those of `lecteur`.
RolePermissions permissionsForRole(std::string_view role);

// The label every screen shows for a role; an unknown role reads "Lecteur".
std::string_view roleLabel(std::string_view role);

}  // namespace lexora::security
