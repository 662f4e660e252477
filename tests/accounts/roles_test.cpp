/*
 * Checks the five permission flags and the display label for each role. Names are matched exactly,
 * so an unknown role, a capitalised owner name and an empty string all get the reader's flags and
 * label.
 */
#include "accounts/roles.h"

#include <gtest/gtest.h>

namespace lexora::accounts {
namespace {

TEST(Permissions, FollowTheRole) {
  struct Case {
    const char* role;
    RolePermissions expected;
    const char* label;
  };
  const Case cases[] = {
      {"proprietaire", {true, true, true, true, true}, "Propriétaire"},
      {"gestionnaire", {true, true, false, false, true}, "Gestionnaire"},
      {"operateur", {true, false, false, false, false}, "Opérateur"},
      {"lecteur", {false, false, false, false, false}, "Lecteur"},
      {"administrateur", {false, false, false, false, false}, "Lecteur"},
      {"Proprietaire", {false, false, false, false, false}, "Lecteur"},
      {"", {false, false, false, false, false}, "Lecteur"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(permissionsForRole(c.role), c.expected) << c.role;
    EXPECT_EQ(roleLabel(c.role), c.label) << c.role;
  }
}

}  // namespace
}  // namespace lexora::accounts
