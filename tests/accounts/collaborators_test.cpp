/*
 * Exercises collaborator management against a real record store opened in a temporary folder:
 * creating a collaborator account with its first invitation, refusing bad forms, revoking and
 * reactivating, renewing invitations and verifying a typed invitation code. Each test starts from
 * a store that already holds the owner account, whose creation writes the first journal entry, so
 * journal counts below start at one. After each operation the tests look at three places: the
 * account records, the invitation list stored under kInvitationsKey and the journal. Refusals must
 * leave all three untouched.
 */
#include "accounts/accounts.h"
#include "accounts/collaborators.h"
#include "accounts/team_invitations.h"
#include "core/organisation_settings.h"
#include "security/hashing.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace lexora::accounts {
namespace {

using std::chrono::milliseconds;

// One fixed instant for every call, so creation and expiry timestamps can be compared as exact
// strings.
const core::TimePoint kNow = core::parseIsoTimestamp("2026-12-01T20:55:32.520Z").value();
constexpr std::string_view kBase = "http://192.168.1.20:47820";

class CollaboratorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store must be open before the owner is created, and each test gets a fresh folder, so no
    // records carry over between tests.
    store = std::move(store::RecordStore::open(folder.path()).value());
    owner = createOwnerAccount(*store, "Maître", "123456", core::defaultStructure()).value();
  }

  // Several fields carry surrounding spaces on purpose: the expectations show which are trimmed
  // (name, identifiant, phone) and which are kept as typed (the password is hashed with its
  // spaces).
  static CollaboratorForm form(std::string identifiant) {
    return {.fullName = " Awa Mboumba ",
            .identifiant = std::move(identifiant),
            .pin = "012345",
            .motDePasse = " secret ",
            .whatsappPhone = " +242 06 ",
            .role = "operateur"};
  }

  // A failed creation is reported as a test failure, but value() is still called, so this helper
  // is only used where creation must succeed.
  CreatedCollaborator create(const std::string& identifiant) {
    auto created = createCollaborator(*store, form(identifiant), kBase, "Maître", kNow);
    EXPECT_TRUE(created.ok()) << created.error();
    return std::move(created).value();
  }

  // Writes a list straight under the invitations key, without going through the accounts code, to
  // set up chosen or damaged invitations.
  void storeInvitations(const nlohmann::json& list) {
    ASSERT_TRUE(store->writeValue("meta", kInvitationsKey, list).ok());
  }

  testing::TempDir folder;
  std::unique_ptr<store::RecordStore> store;
  nlohmann::json owner;
};

TEST_F(CollaboratorsTest, CreationStoresTheAccountItsInvitationAndJournalEntry) {
  // The identifiant is trimmed and lowercased, so "  Awa.M " becomes "awa.m", which is also used
  // as the display name.
  const auto created = create("  Awa.M ");
  const auto& account = created.account;
  EXPECT_EQ(account["identifiant"], "awa.m");
  EXPECT_EQ(account["nom_affiche"], "awa.m");
  EXPECT_EQ(account["nom_complet"], "Awa Mboumba");
  EXPECT_EQ(account["role"], "operateur");
  EXPECT_EQ(account["actif"], true);
  EXPECT_EQ(account["premier_acces"], true);
  EXPECT_EQ(account["telephone_whatsapp"], "+242 06");
  EXPECT_EQ(account["cree_le"], "2026-12-01T20:55:32.520Z");
  // The PIN and the password are hashed with the same stored salt, and the password keeps its
  // leading and trailing spaces.
  const std::string salt = account["sel_hex"];
  EXPECT_EQ(account["pin_hash_hex"], security::hashSecret("012345", salt).value());
  EXPECT_EQ(account["mot_de_passe_hash_hex"], security::hashSecret(" secret ", salt).value());
  // The returned account equals the record read back, so nothing is added to it after the write.
  EXPECT_EQ(store->readOne("comptes", account["id"].get<std::string>()).value().value(), account);

  EXPECT_EQ(created.invitation.collaboratorId, account["id"]);
  EXPECT_EQ(created.invitation.identifiant, "awa.m");
  EXPECT_EQ(created.invitation.whatsappPhone, "+242 06");
  // The link is the base address, the join path and the invitation's own code.
  EXPECT_EQ(created.invitation.localLink, std::string(kBase) + "/rejoindre-equipe?invite=" + created.invitation.code);
  EXPECT_EQ(created.message, "Collaborateur créé (premier accès protégé). Invitation " + created.invitation.code +
                                 " valable 15 minutes prête.");
  const auto invitations = readInvitations(*store).value();
  ASSERT_EQ(invitations.size(), 1u);
  EXPECT_EQ(invitations[0].toJson(), created.invitation.toJson());

  const auto journal = store->readJournal().value();
  // Entry 0 comes from the owner's creation in SetUp; entry 1 records the addition, with the
  // creator as user and the role as details.
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[1]["utilisateur"], "Maître");
  EXPECT_EQ(journal[1]["action"], "AJOUT_COLLABORATEUR");
  EXPECT_EQ(journal[1]["cible"], "awa.m");
  EXPECT_EQ(journal[1]["details"], "operateur");
}

TEST_F(CollaboratorsTest, CreationRefusalsLeaveTheStoreUnchanged) {
  const std::string incomplete =
      "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 "
      "chiffres.";
  const std::string taken = "Cet identifiant existe déjà sur cet appareil.";
  struct Case {
    std::string what;
    CollaboratorForm form;
    std::string message;
  };
  // Each case starts from the valid form with a single field changed, so each refusal has exactly
  // one cause.
  auto with = [](auto change) {
    CollaboratorForm changed = form("awa");
    change(changed);
    return changed;
  };
  // Length is counted in characters, not bytes: five accented letters take ten bytes and are still
  // refused as too short. The PIN is not trimmed, so a leading space refuses it. The identifiant
  // is compared with the owner's after folding case and composing accents, so three spellings of
  // the owner's name all count as taken.
  const Case cases[] = {
      {"blank name", with([](auto& f) { f.fullName = " \t "; }), incomplete},
      {"blank identifiant", with([](auto& f) { f.identifiant = "  "; }), incomplete},
      {"short password", with([](auto& f) { f.motDePasse = "abcde"; }), incomplete},
      {"five accented letters", with([](auto& f) { f.motDePasse = "ééééé"; }), incomplete},
      {"five-digit PIN", with([](auto& f) { f.pin = "12345"; }), incomplete},
      {"PIN with a letter", with([](auto& f) { f.pin = "12345a"; }), incomplete},
      {"PIN with spaces", with([](auto& f) { f.pin = " 123456"; }), incomplete},
      {"owner role", with([](auto& f) { f.role = "proprietaire"; }),
       "Choisissez le rôle du collaborateur : Gestionnaire, Opérateur ou Lecteur."},
      {"owner's identifiant in another case", with([](auto& f) { f.identifiant = " maître "; }), taken},
      {"owner's identifiant in capitals", with([](auto& f) { f.identifiant = "MAÎTRE"; }), taken},
      {"owner's identifiant decomposed", with([](auto& f) { f.identifiant = "mai\u0302tre"; }), taken},
  };
  // All refusals run against the same store, so the counts after the loop show that none of them
  // wrote anything.
  for (const auto& c : cases) {
    const auto refused = createCollaborator(*store, c.form, kBase, "Maître", kNow);
    ASSERT_FALSE(refused.ok()) << c.what;
    EXPECT_EQ(refused.error(), c.message) << c.what;
  }
  // Only the owner's account, no invitation and only the owner's journal entry remain.
  EXPECT_EQ(readAccounts(*store).value().size(), 1u);
  EXPECT_TRUE(readInvitations(*store).value().empty());
  EXPECT_EQ(store->readJournal().value().size(), 1u);
}

TEST_F(CollaboratorsTest, SecondCollaboratorWithTheSameIdentifiantInOtherCaseIsRefused) {
  create("awa");
  // "AWA" folds to the existing "awa", so it is refused as taken.
  const auto refused = createCollaborator(*store, form("AWA"), kBase, "Maître", kNow);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Cet identifiant existe déjà sur cet appareil.");
  // Two accounts remain: the owner and the first collaborator.
  EXPECT_EQ(readAccounts(*store).value().size(), 2u);
}

TEST_F(CollaboratorsTest, RevokeAndReactivateFlipTheAccountWithTheirEntries) {
  const std::string id = create("awa").account["id"];
  const auto revoked = setCollaboratorActive(*store, id, false, "Maître").value();
  EXPECT_EQ(revoked.message, "Accès de awa révoqué immédiatement.");
  EXPECT_EQ(store->readOne("comptes", id).value().value()["actif"], false);
  // A second revocation is refused rather than repeated, and a revoked account cannot receive a
  // new invitation.
  EXPECT_EQ(setCollaboratorActive(*store, id, false, "Maître").error(), "L'accès de awa est déjà révoqué.");
  EXPECT_EQ(renewInvitation(*store, id, kBase, kNow).error(),
            "L'accès de awa est révoqué : réactivez le compte avant de l'inviter.");

  const auto reactivated = setCollaboratorActive(*store, id, true, "Maître").value();
  EXPECT_EQ(reactivated.message, "Compte awa réactivé.");
  EXPECT_EQ(reactivated.account["actif"], true);
  const auto journal = store->readJournal().value();
  // The four entries are the owner's creation, the addition, the revocation and the reactivation;
  // the refused calls wrote nothing.
  ASSERT_EQ(journal.size(), 4u);
  EXPECT_EQ(journal[2]["action"], "REVOCATION_COLLAB");
  EXPECT_EQ(journal[3]["action"], "REACTIVATION_COLLAB");
  EXPECT_EQ(journal[3]["cible"], "awa");
  EXPECT_EQ(journal[3]["details"], "operateur");

  const std::string ownerId = owner["id"];
  // The owner's account is refused in both directions and for renewal, with the same message.
  for (const bool active : {false, true}) {
    EXPECT_EQ(setCollaboratorActive(*store, ownerId, active, "Maître").error(),
              "Le compte du Propriétaire ne se gère pas depuis l'équipe.");
  }
  EXPECT_EQ(renewInvitation(*store, ownerId, kBase, kNow).error(),
            "Le compte du Propriétaire ne se gère pas depuis l'équipe.");
  // An id with no matching record gets its own message.
  EXPECT_EQ(setCollaboratorActive(*store, "inconnu", false, "Maître").error(), "Compte introuvable sur cet appareil.");
}

TEST_F(CollaboratorsTest, RenewalPutsANewInvitationFirstAndKeepsThirty) {
  const auto created = create("awa");
  const std::string id = created.account["id"];
  // Thirty renewals plus the invitation made at creation give 31. The list is capped at 30 and
  // keeps the newest first, so the creation's invitation is dropped and the last one left is
  // renewal i = 0, created at kNow.
  for (int i = 0; i < 30; ++i) {
    // This base ends with a slash, and the link checked below shows that no double slash is
    // produced.
    const auto renewed = renewInvitation(*store, id, "http://127.0.0.1:5000/", kNow + milliseconds(i)).value();
    EXPECT_EQ(renewed.message, "Nouvelle invitation 15 minutes générée pour Awa Mboumba : code " +
                                   renewed.invitation.code + ".");
    EXPECT_EQ(readInvitations(*store).value().front().toJson(), renewed.invitation.toJson());
  }
  const auto invitations = readInvitations(*store).value();
  ASSERT_EQ(invitations.size(), 30u);
  EXPECT_EQ(invitations.back().createdAt, core::isoTimestamp(kNow));
  EXPECT_EQ(invitations.front().localLink.rfind("http://127.0.0.1:5000/rejoindre-equipe?invite=", 0), 0u);
  // Renewals add no journal entries: only the owner's and the addition remain.
  EXPECT_EQ(store->readJournal().value().size(), 2u);
}

TEST_F(CollaboratorsTest, VerificationConsumesEveryInvitationOfTheCode) {
  // Newest and older share a code and other has a different one; the stored order is newest,
  // other, older.
  Invitation newest = makeInvitation({"id-a", "awa", "Awa Mboumba", ""}, kBase, kNow);
  newest.code = "004217";
  Invitation older = newest;
  older.status = "reservee";
  Invitation other = newest;
  other.code = "999999";
  storeInvitations(invitationsToJson({newest, other, older}));

  // The typed code is trimmed. Both invitations with that code are consumed, including the one
  // with "reservee" status, while the invitation with the other code stays active.
  const auto verified = verifyInvitationCode(*store, " 004217 ", kNow).value();
  EXPECT_EQ(verified.message,
            "Invitation 004217 vérifiée et validée pour Awa Mboumba (awa). Ce collaborateur peut se connecter.");
  const auto stored = readInvitations(*store).value();
  EXPECT_EQ(stored[0].status, "consommee");
  EXPECT_EQ(stored[1].status, "active");
  EXPECT_EQ(stored[2].status, "consommee");
  const auto journal = store->readJournal().value();
  // The entry's user is the collaborator's identifiant, not the owner.
  EXPECT_EQ(journal.back()["utilisateur"], "awa");
  EXPECT_EQ(journal.back()["action"], "INVITATION_VALIDEE");
  EXPECT_EQ(journal.back()["cible"], "004217");
  EXPECT_EQ(journal.back()["details"], "15min_ok");

  // The consumed code is refused. A five-digit code fails the format check before any lookup. An
  // unknown code is reported as not found. 999999 is tried 900001 ms after creation, one
  // millisecond past the fifteen-minute window.
  EXPECT_EQ(verifyInvitationCode(*store, "004217", kNow).error(), "Cette invitation a déjà été utilisée.");
  EXPECT_EQ(verifyInvitationCode(*store, "99999", kNow).error(), "Saisissez le code d'invitation à 6 chiffres.");
  EXPECT_EQ(verifyInvitationCode(*store, "123456", kNow).error(),
            "Aucun code d'invitation correspondant trouvé sur cet appareil maître.");
  EXPECT_EQ(verifyInvitationCode(*store, "999999", kNow + milliseconds(900'001)).error(),
            "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.");
  // None of the refused verifications wrote to the journal.
  EXPECT_EQ(store->readJournal().value().size(), journal.size());
}

TEST_F(CollaboratorsTest, DamagedStoredListIsReadAsHostileInput) {
  // A string in place of a list reads as an empty list, not as an error.
  storeInvitations("pas une liste");
  EXPECT_TRUE(readInvitations(*store).value().empty());
  Invitation kept = makeInvitation({"id-a", "awa", "Awa", ""}, kBase, kNow);
  // The number and the object holding only a code are dropped, and the complete invitation is
  // kept.
  storeInvitations(nlohmann::json::array({17, kept.toJson(), {{"code", "000001"}}}));
  const auto list = readInvitations(*store).value();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].toJson(), kept.toJson());
  // A damaged list still takes new invitations, which drop the unreadable elements.
  create("awa");
  // The new invitation is added, and the saved list holds only readable entries: the kept one plus
  // the new one.
  EXPECT_EQ(readInvitations(*store).value().size(), 2u);
}

}  // namespace
}  // namespace lexora::accounts
