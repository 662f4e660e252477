/*
 * Checks that wrong PINs on the network login, which bring in the team throttle after
 * kFreeFailures attempts, do not make the owner's local unlock command wait.
 */
#include "team/sign_in_throttle.h"
#include "team_sharing_fixture.h"

namespace lexora::testing {
namespace {

TEST_F(TeamSharingTest, TheOwnersUnlockOnThisMachineNeverWaitsForTheTeamThrottle) {
  startSharing();
  const Json wrong = {{"identifiant", "Maître"}, {"pin_hash_hex", "00"}};
  for (int failure = 0; failure < lexora::team::SignInThrottle::kFreeFailures; ++failure) {
    EXPECT_EQ(lan("POST", "/api/wifi/login", wrong).status, 401);
  }
  // One attempt past the free failures is still a 401, but now carries the throttle's message.
  const auto waited = lan("POST", "/api/wifi/login", wrong);
  EXPECT_EQ(waited.status, 401);
  EXPECT_TRUE(json(waited)["erreur"].get<std::string>().starts_with("Trop de tentatives de connexion"))
      << waited.body;

  const auto unlocked = call("deverrouiller", {{"identifiant", "Maître"}, {"pin", "123456"}}, "");
  EXPECT_EQ(unlocked.status, 200) << unlocked.body;
}

}  // namespace
}  // namespace lexora::testing
