/*
 * Tests account creation, PIN unlocking, the reading of hand-edited account rows, the public
 * account form and UI sessions. Each test gets a fresh record store in its own temporary folder.
 * addAccount writes collaborators through the store's own row API. writeRawAccount goes around the
 * store with plain SQL to plant rows that the store would never write itself.
 */
#include "accounts/accounts.h"
#include "accounts/ui_sessions.h"
#include "core/organisation_settings.h"
#include "security/hashing.h"
#include "security/random.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace lexora::accounts {
namespace {

class AccountsTest : public ::testing::Test {
 protected:
  void SetUp() override { store = std::move(store::RecordStore::open(folder.path()).value()); }

  // The signatory defaults to empty, which lets a test check the fallback to the identifiant.
  Json structureNamed(const std::string& name, const std::string& signatory = "") {
    Json structure = core::defaultStructure();
    structure["nomOrganisme"] = name;
    structure["signataireNom"] = signatory;
    return structure;
  }

  // A collaborator written straight into the store, as the team screen will.
  void addAccount(const std::string& identifiant, const std::string& role, bool actif,
                  const std::string& pin) {
    const std::string salt = security::newSaltHex();
    const Json account = {{"id", security::randomUuid()}, {"identifiant", identifiant},
                          {"nom_complet", identifiant}, {"role", role},
                          {"sel_hex", salt}, {"pin_hash_hex", security::hashSecret(pin, salt).value()},
                          {"actif", actif}};
    ASSERT_TRUE(store->writeSystemRows({{"comptes", account["id"], account}}).ok());
  }

  // A row of comptes written by hand into the store file.
  void writeRawAccount(const std::string& key, const std::string& donnees) {
    auto database = store::Database::open(folder.path() / store::RecordStore::fileName()).value();
    // OR REPLACE means a key written twice keeps only its last row.
    auto insert = database->statement("INSERT OR REPLACE INTO comptes (cle, donnees) VALUES (?1, ?2)");
    insert->bind(1, key).bind(2, donnees);
    insert->run();
  }

  testing::TempDir folder;
  std::unique_ptr<store::RecordStore> store;
};

TEST_F(AccountsTest, OwnerIsCreatedWithSettingsAndJournalEntry) {
  // The identifiant is given with spaces around it, and the assertions below expect it trimmed.
  // nom_complet comes from the signatory.
  const Json owner =
      createOwnerAccount(*store, "  Maître ", "052468", structureNamed("Cabinet Ibara", "Me Ibara"))
          .value();
  EXPECT_EQ(owner["identifiant"], "Maître");
  EXPECT_EQ(owner["nom_affiche"], "Maître");
  EXPECT_EQ(owner["nom_complet"], "Me Ibara");
  EXPECT_EQ(owner["role"], "proprietaire");
  EXPECT_EQ(owner["actif"], true);
  // The hash is recomputed from the stored salt, which shows that the PIN is kept only as a salted
  // hash.
  EXPECT_EQ(owner["pin_hash_hex"], security::hashSecret("052468", owner["sel_hex"].get<std::string>()).value());
  EXPECT_FALSE(owner.contains("mot_de_passe_hash_hex"));
  EXPECT_FALSE(owner.contains("premier_acces"));

  const auto accounts = readAccounts(*store).value();
  ASSERT_EQ(accounts.size(), 1u);
  EXPECT_EQ(accounts[0], owner);
  EXPECT_EQ(store->readValue("parametres", "structure").value().value()["nomOrganisme"],
            "Cabinet Ibara");
  const auto journal = store->readJournal().value();
  ASSERT_EQ(journal.size(), 1u);
  // Exactly one journal entry records the initialisation, attributed to the trimmed identifiant.
  EXPECT_EQ(journal[0]["action"], "INITIALISATION");
  EXPECT_EQ(journal[0]["cible"], "appareil_maitre");
  EXPECT_EQ(journal[0]["details"], "Cabinet Ibara");
  EXPECT_EQ(journal[0]["utilisateur"], "Maître");
}

TEST_F(AccountsTest, OwnerWithoutSignatoryIsNamedByIdentifiant) {
  const Json owner = createOwnerAccount(*store, "proprietaire", "123456", structureNamed("Mon Entreprise")).value();
  EXPECT_EQ(owner["nom_complet"], "proprietaire");
}

TEST_F(AccountsTest, OwnerCreationRefusesBadInputAndASecondOwner) {
  struct Case {
    const char* identifiant;
    const char* pin;
    const char* message;
  };
  // The last case uses full-width digits, which shows that only ASCII digits count toward the six.
  const Case cases[] = {
      {"   ", "123456", "L'identifiant Propriétaire est obligatoire."},
      {"maitre", "12345", "Le code PIN doit comporter exactement 6 chiffres."},
      {"maitre", "12345a", "Le code PIN doit comporter exactement 6 chiffres."},
      {"maitre", "１２３４５６", "Le code PIN doit comporter exactement 6 chiffres."},
  };
  for (const auto& c : cases) {
    const auto created = createOwnerAccount(*store, c.identifiant, c.pin, core::defaultStructure());
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error(), c.message);
  }
  // A refused creation writes neither an account nor a journal entry.
  EXPECT_TRUE(readAccounts(*store).value().empty());
  EXPECT_TRUE(store->readJournal().value().empty());

  ASSERT_TRUE(createOwnerAccount(*store, "maitre", "123456", core::defaultStructure()).ok());
  // The first owner was created with the default structure. The expected name below is therefore
  // the default's, which shows that the refused second call did not overwrite the settings.
  const auto second = createOwnerAccount(*store, "autre", "654321", structureNamed("Autre"));
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.errorKind(), ErrorKind::Conflict);
  EXPECT_EQ(second.error(), "Un compte existe déjà sur cet appareil.");
  EXPECT_EQ(readAccounts(*store).value().size(), 1u);
  EXPECT_EQ(store->readValue("parametres", "structure").value().value()["nomOrganisme"],
            "Mon Entreprise");
  EXPECT_EQ(store->readJournal().value().size(), 1u);
}

TEST_F(AccountsTest, UnlockFindsTheAccountAndChecksThePin) {
  ASSERT_TRUE(createOwnerAccount(*store, "Maître", "012345", core::defaultStructure()).ok());
  addAccount("ancien", "operateur", false, "111111");

  struct Case {
    const char* identifiant;
    const char* pin;
    const char* message;  // nullptr when the unlock succeeds
  };
  // The lookup ignores surrounding blanks and case, and matches a decomposed spelling of the same
  // letters. Each successful case returns the stored spelling "Maître".
  const Case cases[] = {
      {"  MAÎTRE ", "012345", nullptr},
      {"maître", "012345", nullptr},
      {"MAI\u0302TRE", "012345", nullptr},  // Î as I and a combining circumflex
      {"maître", "123450", "Code PIN incorrect. Veuillez réessayer."},
      {"", "012345", "Sélectionnez ou saisissez votre identifiant."},
      {"maître", "01234", "Saisissez votre code PIN personnel à 6 chiffres."},
      {"inconnu", "012345", "Identifiant introuvable sur cet appareil."},
      {"Ancien", "111111", "Ce compte a été révoqué par le Propriétaire."},
  };
  for (const auto& c : cases) {
    const auto unlocked = checkPinUnlock(*store, c.identifiant, c.pin);
    if (c.message == nullptr) {
      ASSERT_TRUE(unlocked.ok()) << c.identifiant;
      EXPECT_EQ(unlocked.value()["identifiant"], "Maître");
    } else {
      ASSERT_FALSE(unlocked.ok()) << c.identifiant;
      EXPECT_EQ(unlocked.error(), c.message) << c.identifiant;
    }
  }
}

// Hand-edited accounts: a member of another type reads as absent, so a flag
// that is not exactly true is false; nothing throws.
TEST_F(AccountsTest, AccountsOfAnotherTypeAreReadWithoutFailing) {
  // A fixed 32-hex-digit salt makes the PIN hash known in advance, so every row can carry a valid
  // hash.
  const std::string salt = "00112233445566778899aabbccddeeff";
  const std::string quotedSalt = "\"" + salt + "\"";
  const std::string pinHash = security::hashSecret("123456", salt).value();
  // actif and sel_hex are spliced in as raw JSON, so each case can give them any JSON type.
  const auto row = [&](const std::string& identifiant, const std::string& actif, const std::string& sel) {
    return R"({"id":")" + identifiant + R"(","identifiant":")" + identifiant +
           R"(","role":"operateur","actif":)" + actif + R"(,"sel_hex":)" + sel + R"(,"pin_hash_hex":")" +
           pinHash + R"("})";
  };
  struct Case {
    std::string identifiant;
    std::string donnees;
    bool shownActive;
    std::string unlockError;  // empty when the unlock succeeds
  };
  const std::string revoked = "Ce compte a été révoqué par le Propriétaire.";
  const std::string damagedSalt = " » est endommagé, son code PIN ne peut pas être vérifié.";
  // Any actif other than the boolean true reads as inactive. A salt of odd length or with non-hex
  // characters reports the account as damaged. A salt sent as a number reads as absent, and the
  // unlock ends on a wrong PIN.
  const Case cases[] = {
      {"un", row("un", "1", quotedSalt), false, revoked},
      {"texte", row("texte", R"("true")", quotedSalt), false, revoked},
      {"nul", row("nul", "null", quotedSalt), false, revoked},
      {"objet", row("objet", R"({"v":true})", quotedSalt), false, revoked},
      {"impair", row("impair", "true", R"("abc")"), true,
       "Donnée illisible dans la base locale : le sel du compte « impair" + damagedSalt},
      {"nonhex", row("nonhex", "true", R"("zz112233445566778899aabbccddeeff")"), true,
       "Donnée illisible dans la base locale : le sel du compte « nonhex" + damagedSalt},
      {"selnombre", row("selnombre", "true", "12"), true, "Code PIN incorrect. Veuillez réessayer."},
      {"bon", row("bon", "true", quotedSalt), true, ""},
  };
  for (const auto& c : cases) writeRawAccount(c.identifiant, c.donnees);
  // An array row and a string row are not objects, so they are skipped, and the account count
  // equals the number of cases.
  writeRawAccount("liste", R"(["liste", true])");
  writeRawAccount("chaine", R"("chaine")");

  const auto accounts = readAccounts(*store);
  ASSERT_TRUE(accounts.ok()) << accounts.error();
  ASSERT_EQ(accounts->size(), std::size(cases)) << "rows that are not objects read as absent";
  for (const auto& account : *accounts) {
    const Json shown = publicAccountJson(account);
    const auto c = std::find_if(std::begin(cases), std::end(cases),
                                [&](const Case& candidate) { return candidate.identifiant == shown["identifiant"]; });
    ASSERT_NE(c, std::end(cases)) << shown;
    EXPECT_EQ(shown["actif"], c->shownActive) << c->identifiant;
  }
  for (const auto& c : cases) {
    const auto unlocked = checkPinUnlock(*store, c.identifiant, "123456");
    EXPECT_EQ(unlocked.ok() ? "" : unlocked.error(), c.unlockError) << c.identifiant;
  }
  // The skipped array row cannot be unlocked; it reads as an unknown identifiant.
  EXPECT_EQ(checkPinUnlock(*store, "liste", "123456").error(), "Identifiant introuvable sur cet appareil.");
}

TEST_F(AccountsTest, OwnerSettingsOfAnotherTypeAreRefused) {
  Json structure = core::defaultStructure();
  // A list that holds a list instead of texts is refused before any account is written.
  structure["niveaux"] = Json::array({Json::array()});
  const auto created = createOwnerAccount(*store, "maitre", "123456", structure);
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error(), "Paramètres invalides : « niveaux » doit être une liste de textes.");
  EXPECT_TRUE(readAccounts(*store).value().empty());
}

TEST_F(AccountsTest, PublicFormHidesSecrets) {
  const Json owner = createOwnerAccount(*store, "maitre", "123456", core::defaultStructure()).value();
  const Json shown = publicAccountJson(owner);
  // The public form holds exactly these six members, so the salt and the PIN hash are left out and
  // the role's label is added.
  EXPECT_EQ(shown, (Json{{"id", owner["id"]}, {"identifiant", "maitre"}, {"nom_complet", "maitre"},
                         {"role", "proprietaire"}, {"libelle_role", "Propriétaire"}, {"actif", true}}));
}

TEST(UiSessions, OpenLookUpAndClose) {
  UiSessions sessions;
  // Opening twice for the same account gives two distinct 64-character tokens. Closing one of them
  // leaves the other valid, and an empty token is never found.
  const std::string first = sessions.open("compte-1");
  const std::string second = sessions.open("compte-1");
  EXPECT_NE(first, second);
  EXPECT_EQ(first.size(), 64u);
  EXPECT_EQ(sessions.accountOf(first), "compte-1");
  sessions.close(first);
  EXPECT_FALSE(sessions.accountOf(first).has_value());
  EXPECT_EQ(sessions.accountOf(second), "compte-1");
  EXPECT_FALSE(sessions.accountOf("").has_value());
}

}  // namespace
}  // namespace lexora::accounts
