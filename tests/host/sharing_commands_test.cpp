/*
 * Drives the lien_whatsapp command through the app server fixture. SetUp creates an owner session.
 * saveAgreement stores a module4 fee agreement through enregistrer_fiche in training or real mode
 * and returns its id. link sends the given arguments to lien_whatsapp. The tests check the URL the
 * command builds, that a record is found only in the mode and module it was saved in, and that a
 * request without a session is refused.
 */
#include "host/app_server_fixture.h"

namespace lexora::host {
namespace {

using lexora::testing::HttpReply;
using lexora::testing::kLocked;

// lien_whatsapp through the real app server, with the owner signed in.
class SharingCommandsTest : public lexora::testing::AppServerTest {
 protected:
  void SetUp() override {
    AppServerTest::SetUp();
    // Stops if the base setup failed fatally, so createOwner never runs against a server that did
    // not start.
    if (HasFatalFailure()) return;
    owner = createOwner();
  }

  HttpReply link(const Json& arguments, const std::string& session) {
    return command("lien_whatsapp", arguments.dump(), session);
  }

  // Saves a fee agreement in the mode asked for and returns its id.
  std::string saveAgreement(bool training) {
    // The client name holds spaces and an ampersand, so the tests can check how the link encodes
    // them.
    const Json fiche = {{"code_convention", "CON-2026-0001"}, {"client_dossier", "M. Okemba & fils"},
                        {"montant_attendu", 300000},          {"montant_verse", 120000}};
    const auto reply = command("enregistrer_fiche",
                               Json{{"moduleId", "module4"}, {"fiche", fiche}, {"entrainement", training}}.dump(),
                               owner);
    EXPECT_EQ(reply.status, 200) << reply.body;
    // The new record's id is read from resultat.id in the reply.
    return json(reply)["resultat"]["id"].get<std::string>();
  }

  std::string owner;
};

TEST_F(SharingCommandsTest, LinksTheRecordSummaryToTheSupportLine) {
  const std::string id = saveAgreement(false);
  const auto reply = link({{"moduleId", "module4"}, {"id", id}, {"entrainement", false}}, owner);
  ASSERT_EQ(reply.status, 200) << reply.body;
  const std::string url = json(reply)["resultat"].get<std::string>();
  // The text starts with a bold header followed by a line feed (%0A); the em dash is
  // percent-encoded as its UTF-8 bytes E2 80 94.
  EXPECT_TRUE(url.starts_with("https://wa.me/242066000000?text=*Cabinet%20%E2%80%94%20Convention%20d'honoraires*%0A"))
      << url;
  EXPECT_NE(url.find("CON-2026-0001"), std::string::npos) << url;
  // Spaces become %20 and the ampersand becomes %26, so the client name cannot split the query
  // string.
  EXPECT_NE(url.find("M.%20Okemba%20%26%20fils"), std::string::npos) << url;
  EXPECT_EQ(url.find(' '), std::string::npos) << url;
}

TEST_F(SharingCommandsTest, FindsOnlyARecordOfTheModeAsked) {
  const std::string training = saveAgreement(true);
  // A record saved in training mode is not found when the request asks for real mode. The same id
  // is found in training mode. An unknown id and an unknown module are each refused with their own
  // message.
  expectRefusal(link({{"moduleId", "module4"}, {"id", training}, {"entrainement", false}}, owner), 400,
                "Enregistrement introuvable.");
  EXPECT_EQ(link({{"moduleId", "module4"}, {"id", training}, {"entrainement", true}}, owner).status, 200);
  expectRefusal(link({{"moduleId", "module4"}, {"id", "absent"}, {"entrainement", false}}, owner), 400,
                "Enregistrement introuvable.");
  expectRefusal(link({{"moduleId", "module9"}, {"id", training}, {"entrainement", true}}, owner), 400,
                "Module inconnu : module9.");
}

TEST_F(SharingCommandsTest, NeedsAnUnlockedSession) {
  const std::string id = saveAgreement(false);
  // An empty session gets a 401 with the locked message, even for a record that exists.
  expectRefusal(link({{"moduleId", "module4"}, {"id", id}, {"entrainement", false}}, ""), 401, kLocked);
}

}  // namespace
}  // namespace lexora::host
