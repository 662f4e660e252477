/*
 * Exercises the team commands through the app server with a freshly created owner signed in. These
 * commands list the team, create collaborators with their invitation, renew, present and verify
 * invitations, and revoke and reactivate accounts. The checks cover refusal by role or missing
 * session, the order of the team table, and the absence of stored secrets in replies. They also
 * cover the invitation message, QR code and WhatsApp link, and the notifications passed to the
 * team-sharing hooks. Accounts stored by the fixture sign in with PIN 654321, and every owner call
 * presents the session kept in owner.
 */
#include "accounts/invitations.h"
#include "host/app_server_fixture.h"

#include <mutex>
#include <vector>

namespace lexora::host {
namespace {

using lexora::testing::HttpReply;
using lexora::testing::kLocked;

// Every QR code comes back as an SVG data URL starting with this prefix.
constexpr std::string_view kQrPrefix = "data:image/svg+xml;charset=utf-8,";

// The team commands through the real app server, with the owner signed in.
class TeamCommandsTest : public lexora::testing::AppServerTest {
 protected:
  void SetUp() override {
    AppServerTest::SetUp();
    // If the base setup failed fatally, no owner is created.
    if (HasFatalFailure()) return;
    // The owner's session token, presented on every owner call below.
    owner = createOwner();
  }

  // A complete, valid creation request for an operateur; tests change single fields of it to
  // provoke one refusal at a time.
  static Json collaborator(const std::string& identifiant) {
    return {{"nom_complet", "Awa Mboumba"}, {"identifiant", identifiant}, {"pin", "012345"},
            {"mot_de_passe", "secret1"},    {"telephone_whatsapp", "+242 06"}, {"role", "operateur"},
            {"origine", "http://127.0.0.1:5173"}, {"nom_wifi", "Cabinet-5G"}};
  }

  // Creates a collaborator through the host and returns the result.
  Json create(const std::string& identifiant) {
    return resultOf("creer_collaborateur", collaborator(identifiant), owner);
  }

  // Signs in a stored account (PIN 654321) and returns its session.
  std::string signIn(const std::string& identifiant) {
    // Signing in needs no session, hence the empty token.
    return resultOf("deverrouiller", {{"identifiant", identifiant}, {"pin", "654321"}}, "")["session"];
  }

  std::string owner;
};

TEST_F(TeamCommandsTest, OnlyTheOwnerManagesTheTeam) {
  // Three accounts, one for each non-owner role.
  storeAccount("gerant", "gestionnaire");
  storeAccount("saisie", "operateur");
  storeAccount("lecture", "lecteur");
  const std::vector<std::string> others = {signIn("gerant"), signIn("saisie"), signIn("lecture")};
  // The arguments need not name real records, since the refusal is expected from the role before
  // anything else.
  const std::pair<std::string, Json> commands[] = {
      {"lire_equipe", Json::object()},
      {"creer_collaborateur", collaborator("awa")},
      {"renouveler_invitation", {{"id", "x"}, {"origine", "http://127.0.0.1:1"}, {"nom_wifi", ""}}},
      {"presenter_invitation", {{"invitation", Json::object()}, {"nom_wifi", ""}}},
      {"verifier_invitation", {{"code", "123456"}}},
      {"revoquer_compte", {{"id", "x"}}},
      {"reactiver_compte", {{"id", "x"}}},
  };
  for (const auto& [name, arguments] : commands) {
    for (const auto& session : others) {
      expectRefusal(call(name, arguments, session), 403, "Action refusée pour votre rôle.");
    }
    // With no session the same command answers 401 locked.
    expectRefusal(call(name, arguments, ""), 401, kLocked);
  }
  // The refused calls created nothing: the team holds the owner plus the three stored accounts, 4
  // in all.
  EXPECT_EQ(resultOf("lire_equipe", Json::object(), owner)["comptes"].size(), 4u);
}

// Whatever the stored keys, the owner heads the table and the collaborators
// follow by identifiant.
TEST_F(TeamCommandsTest, TheOwnerHeadsTheTeamTable) {
  for (const std::string identifiant : {"zoe", "awa", "marc"}) {
    // Keys that sort before any owner's id.
    const Json account = {{"id", "0000-" + identifiant}, {"identifiant", identifiant}, {"nom_complet", identifiant},
                          {"role", "operateur"},        {"actif", true}};
    // Written straight into the system table, bypassing collaborator creation.
    ASSERT_TRUE(store->writeSystemRows({{"comptes", account["id"], account}}).ok());
  }
  const Json team = resultOf("lire_equipe", Json::object(), owner);
  std::vector<std::string> order;
  for (const auto& account : team["comptes"]) order.push_back(account["identifiant"]);
  // The owner comes first even though its id sorts after the "0000-" keys; the others follow in
  // alphabetical order of identifiant.
  EXPECT_EQ(order, (std::vector<std::string>{"Maître", "awa", "marc", "zoe"}));
}

TEST_F(TeamCommandsTest, CreationAnswersTheAccountAndItsShownInvitationWithoutSecrets) {
  // The padded, capitalised identifiant is stored trimmed and lowercased as "awa".
  const auto reply = call("creer_collaborateur", collaborator(" Awa "), owner);
  ASSERT_EQ(reply.status, 200) << reply.body;
  // Neither the salt nor the hash field name appears anywhere in the raw reply.
  EXPECT_EQ(reply.body.find("sel_hex"), std::string::npos);
  EXPECT_EQ(reply.body.find("hash"), std::string::npos);
  const Json result = json(reply)["resultat"];
  const Json& compte = result["compte"];
  EXPECT_EQ(compte["identifiant"], "awa");
  EXPECT_EQ(compte["libelle_role"], "Opérateur");
  // A new collaborator starts under first-access protection.
  EXPECT_EQ(compte["premier_acces"], true);
  EXPECT_EQ(compte["telephone_whatsapp"], "+242 06");
  const std::string code = result["invitation"]["code"];
  // The local link is the given origine followed by the join path and the code.
  EXPECT_EQ(result["invitation"]["lien_local"], "http://127.0.0.1:5173/rejoindre-equipe?invite=" + code);
  EXPECT_EQ(result["message"],
            "Collaborateur créé (premier accès protégé). Invitation " + code + " valable 15 minutes prête.");
  const std::string text = result["messageInvitation"];
  EXPECT_TRUE(text.starts_with("*TALMOR | Invitation à rejoindre l'équipe*\n\nBonjour *Awa Mboumba*,")) << text;
  // The requested Wi-Fi name appears in the invitation text.
  EXPECT_NE(text.find("Connectez votre appareil à Cabinet-5G."), std::string::npos);
  // The text ends by naming the owner's identifiant.
  EXPECT_TRUE(text.ends_with("demandez-en une nouvelle à Maître.")) << text;
  EXPECT_TRUE(result["qrCode"].get<std::string>().starts_with(kQrPrefix));
  // The WhatsApp link goes to the invitation's phone, digits only, with the whole message.
  const std::string whatsApp = result["lienWhatsApp"];
  // The phone "+242 06" is reduced to the digits 24206, and the text is percent-encoded, e.g. a
  // space as %20 and "à" as %C3%A0.
  EXPECT_TRUE(whatsApp.starts_with("https://wa.me/24206?text=*TALMOR%20%7C%20Invitation%20%C3%A0%20rejoindre"))
      << whatsApp;
  EXPECT_NE(whatsApp.find("%0A%0ABonjour%20*Awa%20Mboumba*%2C%0A"), std::string::npos) << whatsApp;

  const auto team = call("lire_equipe", Json::object(), owner);
  EXPECT_EQ(team.body.find("sel_hex"), std::string::npos);
  EXPECT_EQ(team.body.find("hash"), std::string::npos);
  const Json listed = json(team)["resultat"];
  // Two accounts, the owner and awa, and one pending invitation equal to the one returned at
  // creation.
  ASSERT_EQ(listed["comptes"].size(), 2u);
  ASSERT_EQ(listed["invitations"].size(), 1u);
  EXPECT_EQ(listed["invitations"][0], result["invitation"]);

  // "AWA" collides with "awa" once normalised, which gives 409.
  expectRefusal(call("creer_collaborateur", collaborator("AWA"), owner), 409,
                "Cet identifiant existe déjà sur cet appareil.");
  Json badOrigin = collaborator("binta");
  // A script scheme, a space in the host, a non-http scheme and an empty origin are each refused.
  for (const std::string origin : {"javascript:alert(1)", "http://a b", "ftp://hote", ""}) {
    badOrigin["origine"] = origin;
    expectRefusal(call("creer_collaborateur", badOrigin, owner), 400,
                  "Adresse de l'interface invalide : une adresse http:// ou https:// est attendue.");
  }
  // With only the identifiant given, the first missing argument reported is nom_complet.
  expectRefusal(call("creer_collaborateur", Json{{"identifiant", "x"}}, owner), 400,
                "Argument manquant ou invalide : nom_complet (texte attendu).");
}

TEST_F(TeamCommandsTest, SharingGivesTheBaseAddressAndIsToldOfEachChange) {
  // The mutex guards told in case the hook runs on another thread.
  std::mutex mutex;
  std::vector<TeamAccountChange> told;
  // While sharing is active, this base address replaces the request's origine in invitation links.
  api->teamSharing().activeBaseAddress = [] { return std::string("http://192.168.1.20:47820"); };
  api->teamSharing().changed = [&](TeamAccountChange change) {
    std::lock_guard lock(mutex);
    told.push_back(change);
  };
  const Json created = create("awa");
  const std::string id = created["compte"]["id"];
  // The link uses the sharing address, not the collaborator's loopback origine.
  EXPECT_TRUE(created["invitation"]["lien_local"].get<std::string>().starts_with(
      "http://192.168.1.20:47820/rejoindre-equipe?invite="));
  const Json renewed =
      resultOf("renouveler_invitation", {{"id", id}, {"origine", "http://127.0.0.1:1"}, {"nom_wifi", ""}}, owner);
  EXPECT_EQ(renewed["message"], "Nouvelle invitation 15 minutes générée pour Awa Mboumba : code " +
                                    renewed["invitation"]["code"].get<std::string>() + ".");
  resultOf("verifier_invitation", {{"code", renewed["invitation"]["code"]}}, owner);
  resultOf("revoquer_compte", {{"id", id}}, owner);
  resultOf("reactiver_compte", {{"id", id}}, owner);
  // Reactivating an account that is already active gives 409 and sends no notification.
  expectRefusal(call("reactiver_compte", {{"id", id}}, owner), 409, "Le compte awa est déjà actif.");

  // Locked before reading told, for the same reason as in the hook.
  std::lock_guard lock(mutex);
  // Creation, renewal and verification each report Invitations, while revocation and reactivation
  // each report Access; the refused reactivation adds nothing.
  EXPECT_EQ(told, (std::vector<TeamAccountChange>{TeamAccountChange::Invitations, TeamAccountChange::Invitations, TeamAccountChange::Invitations,
                                           TeamAccountChange::Access, TeamAccountChange::Access}));
}

TEST_F(TeamCommandsTest, RevokingEndsTheCollaboratorsSessionAndReactivatingLetsItBack) {
  // storeAccount returns the stored row, whose id the team commands take.
  const Json account = storeAccount("saisie", "operateur");
  const std::string id = account["id"];
  const std::string session = signIn("saisie");
  // The session works before revocation.
  EXPECT_EQ(command("compter_enregistrements", "{}", session).status, 200);

  const Json revoked = resultOf("revoquer_compte", {{"id", id}}, owner);
  EXPECT_EQ(revoked["message"], "Accès de saisie révoqué immédiatement.");
  EXPECT_EQ(revoked["compte"]["actif"], false);
  // Revocation ends the session already open: it now answers 401 locked.
  expectRefusal(command("compter_enregistrements", "{}", session), 401, kLocked);
  // Signing in again is refused with 403 while the account stays revoked.
  expectRefusal(call("deverrouiller", {{"identifiant", "saisie"}, {"pin", "654321"}}, ""), 403,
                "Ce compte a été révoqué par le Propriétaire.");

  EXPECT_EQ(resultOf("reactiver_compte", {{"id", id}}, owner)["message"], "Compte saisie réactivé.");
  // After reactivation the collaborator can sign in again.
  signIn("saisie");
  std::string ownerId;
  const Json team = resultOf("lire_equipe", Json::object(), owner);
  // The owner's id is found through its proprietaire role.
  for (const auto& listed : team["comptes"]) {
    if (listed["role"] == "proprietaire") ownerId = listed["id"].get<std::string>();
  }
  // The owner's own account cannot be revoked from the team commands.
  expectRefusal(call("revoquer_compte", {{"id", ownerId}}, owner), 403,
                "Le compte du Propriétaire ne se gère pas depuis l'équipe.");
  expectRefusal(call("revoquer_compte", {{"id", "absent"}}, owner), 400, "Compte introuvable sur cet appareil.");
}

TEST_F(TeamCommandsTest, VerificationAndPresentationOfAnInvitation) {
  const Json created = create("awa");
  const std::string code = created["invitation"]["code"];
  expectRefusal(call("verifier_invitation", {{"code", "12"}}, owner), 400,
                "Saisissez le code d'invitation à 6 chiffres.");
  // Picks a well-formed six-digit code that is sure to differ from the real one.
  const std::string other = code == "000000" ? "000001" : "000000";
  expectRefusal(call("verifier_invitation", {{"code", other}}, owner), 400,
                "Aucun code d'invitation correspondant trouvé sur cet appareil maître.");
  const Json verified = resultOf("verifier_invitation", {{"code", code}}, owner);
  // Verification consumes the invitation, so the second attempt below is refused.
  EXPECT_EQ(verified["invitation"]["statut"], "consommee");
  EXPECT_EQ(verified["message"], "Invitation " + code +
                                     " vérifiée et validée pour Awa Mboumba (awa). Ce collaborateur peut se connecter.");
  expectRefusal(call("verifier_invitation", {{"code", code}}, owner), 400, "Cette invitation a déjà été utilisée.");

  Json shown = created["invitation"];
  // The invitation as shown elsewhere, with its link moved to a network address.
  shown["lien_local"] = "http://192.168.1.20:47820/rejoindre-equipe?invite=" + code;
  const Json presented = resultOf("presenter_invitation", {{"invitation", shown}, {"nom_wifi", ""}}, owner);
  // The presented message carries that changed link on a line of its own.
  EXPECT_NE(presented["messageInvitation"].get<std::string>().find("\n" + shown["lien_local"].get<std::string>() + "\n"),
            std::string::npos);
  // With an empty nom_wifi the text falls back to a generic phrase for the team's Wi-Fi network.
  EXPECT_NE(presented["messageInvitation"].get<std::string>().find("le réseau Wi-Fi de l'équipe"), std::string::npos);
  // The QR code differs from the one returned at creation.
  EXPECT_NE(presented["qrCode"], created["qrCode"]);
  EXPECT_NE(presented["lienWhatsApp"].get<std::string>().find("le%20r%C3%A9seau%20Wi-Fi%20de%20l'%C3%A9quipe"),
            std::string::npos);
  // An invitation carrying only its code lacks an expiry date and is refused.
  expectRefusal(call("presenter_invitation", {{"invitation", {{"code", code}}}, {"nom_wifi", ""}}, owner), 400,
                "Invitation illisible : code ou date d'expiration manquant.");
}

}  // namespace
}  // namespace lexora::host
