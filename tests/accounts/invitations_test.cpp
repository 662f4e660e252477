/*
 * Tests invitations as plain values, with no store. It covers the six-digit code drawn from a
 * number, a new invitation's fields and fifteen-minute expiry, and the order in which
 * checkInvitation applies its rules. It also covers the shareable message text, the thirty-item
 * list kept newest first, and reading a damaged JSON list element by element.
 */
#include "accounts/invitations.h"

#include <gtest/gtest.h>

#include <ctime>

namespace lexora::accounts {
namespace {

using Json = nlohmann::json;
using std::chrono::milliseconds;

const core::TimePoint kCreated = core::parseIsoTimestamp("2026-12-01T20:55:32.520Z").value();

// A fixed code replaces the drawn one, so the typed codes below can match it or differ from it on
// purpose.
Invitation sample(std::string status = "active") {
  Invitation invitation =
      makeInvitation({"id-1", "awa", "Awa Mboumba", "+242 06 000 00 00"}, "http://192.168.1.20:47820/", kCreated);
  invitation.code = "042917";
  invitation.status = std::move(status);
  return invitation;
}

TEST(Invitations, CodeIsTheDrawModuloAMillionPaddedToSixDigits) {
  EXPECT_EQ(invitationCode(42), "000042");
  EXPECT_EQ(invitationCode(99'999), "099999");
  // 4294967295 modulo 1000000 is 967295, and 1000000 gives 000000, so every draw maps to a
  // six-digit string.
  EXPECT_EQ(invitationCode(4'294'967'295u), "967295");
  EXPECT_EQ(invitationCode(1'000'000), "000000");
}

TEST(Invitations, NewInvitationIsActiveForFifteenMinutesWithItsLink) {
  const Invitation invitation =
      makeInvitation({"id-1", "awa", "Awa Mboumba", "+242 06"}, "http://192.168.1.20:47820/", kCreated);
  ASSERT_EQ(invitation.code.size(), 6u);
  EXPECT_EQ(invitation.code.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(invitation.localLink, "http://192.168.1.20:47820/rejoindre-equipe?invite=" + invitation.code);
  EXPECT_EQ(invitation.createdAt, "2026-12-01T20:55:32.520Z");
  // Expiry is creation plus 900000 ms, fifteen minutes later, kept both as text and as
  // milliseconds since the epoch.
  EXPECT_EQ(invitation.expiresAt, "2026-12-01T21:10:32.520Z");
  EXPECT_EQ(invitation.expiresAtMs, (kCreated + milliseconds(900'000)).time_since_epoch().count());
  EXPECT_EQ(invitation.status, "active");
  EXPECT_EQ(invitation.collaboratorId, "id-1");
  EXPECT_EQ(invitation.whatsappPhone, "+242 06");
}

TEST(Invitations, CheckAppliesItsRulesInOrder) {
  const core::TimePoint expiry = kCreated + milliseconds(900'000);
  const std::string expired = "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.";
  struct Case {
    std::string status, typed;
    core::TimePoint now;
    std::string raison;  // empty: valid
  };
  // As the cases show, the rules apply in order. A consumed or cancelled status wins over any code
  // or time. Expiry comes next, so a wrong code after expiry still reads as expired. The code is
  // checked last. The exact expiry instant is still valid, and one millisecond later is not.
  // "reservee" passes like "active", the typed code is trimmed, and a five-digit code is simply
  // incorrect.
  const Case cases[] = {
      {"active", "042917", kCreated, ""},
      {"active", "  042917\t", kCreated, ""},
      {"reservee", "042917", kCreated, ""},
      {"active", "042917", expiry, ""},
      {"active", "042917", expiry + milliseconds(1), expired},
      {"reservee", "042917", expiry + milliseconds(1), expired},
      {"expiree", "042917", expiry + milliseconds(1), expired},
      {"active", "42917", kCreated, "Code d'invitation incorrect."},
      {"active", "042918", kCreated, "Code d'invitation incorrect."},
      {"active", "042918", expiry + milliseconds(1), expired},
      {"consommee", "042917", kCreated, "Cette invitation a déjà été utilisée."},
      {"consommee", "000000", expiry + milliseconds(1), "Cette invitation a déjà été utilisée."},
      {"annulee", "000000", expiry + milliseconds(1), "Cette invitation a été annulée."},
  };
  for (const auto& c : cases) {
    const auto check = checkInvitation(sample(c.status), c.typed, c.now);
    EXPECT_EQ(check.valide, c.raison.empty()) << c.status << " '" << c.typed << "'";
    EXPECT_EQ(check.raison, c.raison) << c.status << " '" << c.typed << "'";
  }
}

TEST(Invitations, MessageReadsLineByLineWithTheLocalExpiryTime) {
  // An expiry at 14:05 local time, whatever the machine's zone.
  std::tm local{};
  // tm_mon counts months from zero, and tm_isdst = -1 lets mktime decide daylight saving. The
  // instant is therefore 14:05 in the machine's own zone, and the message's local time must show
  // 14:05.
  local.tm_year = 2026 - 1900;
  local.tm_mon = 11;
  local.tm_mday = 1;
  local.tm_hour = 14;
  local.tm_min = 5;
  local.tm_isdst = -1;
  Invitation invitation = sample();
  invitation.expiresAtMs = std::chrono::duration_cast<milliseconds>(
                              std::chrono::system_clock::from_time_t(std::mktime(&local)).time_since_epoch())
                              .count();
  invitation.localLink = "http://192.168.1.20:47820/rejoindre-equipe?invite=042917";

  const std::string expected =
      "*TALMOR | Invitation à rejoindre l'équipe*\n"
      "\n"
      "Bonjour *Awa Mboumba*,\n"
      "\n"
      "Votre accès collaborateur à *TALMOR Lexora* est prêt.\n"
      "\n"
      "*1. Rejoignez le Wi-Fi de l'équipe*\n"
      "Connectez votre appareil à Cabinet-5G. L'appareil maître doit être allumé et le partage local actif.\n"
      "\n"
      "*2. Ouvrez votre invitation*\n"
      "http://192.168.1.20:47820/rejoindre-equipe?invite=042917\n"
      "Code d'invitation : *042917*\n"
      "Valable jusqu'à *14:05*, soit 15 minutes après sa génération.\n"
      "\n"
      "*3. Connectez-vous à votre compte*\n"
      "Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez "
      "votre identifiant *awa*, votre mot de passe et votre PIN personnel à six chiffres.\n"
      "\n"
      "Si votre invitation a expiré, demandez-en une nouvelle à Me Ibara.";
  EXPECT_EQ(invitationMessage("TALMOR Lexora", invitation, "Cabinet-5G", "Me Ibara"), expected);

  const std::string unnamed = invitationMessage("TALMOR Lexora", invitation, "", "Me Ibara");
  // An empty network name is replaced by a generic phrase inside the same sentence.
  EXPECT_NE(unnamed.find("\nConnectez votre appareil à le réseau Wi-Fi de l'équipe. L'appareil"), std::string::npos);
}

TEST(Invitations, ListKeepsTheThirtyNewest) {
  std::vector<Invitation> list;
  // Codes 000000 to 000030 are added one at a time. The cap keeps the last 30, so 000000 is
  // dropped and 000030 comes first.
  for (int i = 0; i < 31; ++i) {
    Invitation invitation = sample();
    invitation.code = invitationCode(static_cast<std::uint32_t>(i));
    addNewest(list, invitation);
  }
  ASSERT_EQ(list.size(), 30u);
  EXPECT_EQ(list.front().code, "000030");
  EXPECT_EQ(list.back().code, "000001");
  // A round trip through JSON keeps all 30.
  EXPECT_EQ(invitationsFromJson(invitationsToJson(list)).size(), 30u);
}

TEST(Invitations, DamagedListReadsWhatItCanByType) {
  EXPECT_TRUE(invitationsFromJson(Json("pas une liste")).empty());
  EXPECT_TRUE(invitationsFromJson(Json::object()).empty());

  Json good = sample().toJson();
  Json withoutMillis = good;
  withoutMillis.erase("expire_le_ms");
  Json millisOnly = good;
  millisOnly["expire_le"] = 12;
  Json wrongTypes = good;
  wrongTypes["identifiant"] = 7;
  wrongTypes["statut"] = Json::array();
  // Only four of these eleven elements are kept: good, withoutMillis, millisOnly and wrongTypes.
  // The number, the text, null, the empty object, the numeric code, the unreadable expiry date and
  // the negative millisecond count are each dropped.
  const Json stored = Json::array({good, 42, "texte", nullptr, Json::object(), Json{{"code", 42917}},
                                   Json{{"code", "042917"}, {"expire_le", "demain"}},
                                   Json{{"code", "042917"}, {"expire_le_ms", -5}}, withoutMillis, millisOnly,
                                   wrongTypes});
  const auto list = invitationsFromJson(stored);
  ASSERT_EQ(list.size(), 4u);
  // All kept elements end with the same expiry pair, so when one of the two is missing or of the
  // wrong type it is rebuilt from the other.
  for (const auto& invitation : list) {
    EXPECT_EQ(invitation.expiresAt, good["expire_le"]);
    EXPECT_EQ(invitation.expiresAtMs, good["expire_le_ms"]);
  }
  // An identifiant and a status of the wrong type read as empty strings rather than dropping the
  // invitation.
  EXPECT_EQ(list[3].identifiant, "");
  EXPECT_EQ(list[3].status, "");

  Json many = Json::array();
  for (int i = 0; i < 40; ++i) many.push_back(good);
  // Reading also caps the list at 30.
  EXPECT_EQ(invitationsFromJson(many).size(), 30u);
}

}  // namespace
}  // namespace lexora::accounts
