#pragma once

#include <string_view>

namespace lexora::accounts {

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

// What an action refused to the signed-in role answers. The interface shows
// the same texts when such an action is reached on its side; both check them
// against tests/vectors/rules.json.
struct RoleRefusals {
  static constexpr std::string_view creation = "Rôle Lecteur : la création d'enregistrements n'est pas autorisée.";
  static constexpr std::string_view saving = "Rôle Lecteur : enregistrement refusé (lecture seule).";
  static constexpr std::string_view deletion = "Votre rôle ne permet pas la suppression d'enregistrements.";
  static constexpr std::string_view csvImport = "Rôle Lecteur : import CSV refusé.";
  // An action whose screen the role does not offer.
  static constexpr std::string_view otherAction = "Action refusée pour votre rôle.";
};

}  // namespace lexora::accounts
