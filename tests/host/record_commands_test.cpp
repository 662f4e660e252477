/*
 * Drives the record, settings and form-model commands through the real app server and checks the
 * results in the store itself: versions, computed fields, training separation, role refusals,
 * argument checks, deletions with tombstones and the journal. RecordCommandsTest signs the owner
 * in at setup. sessionOf adds accounts of other roles, and writeRaw writes rows past the commands
 * to test damaged or foreign data. Most tests first write through save, then read back through
 * table or the store, so later steps depend on earlier ones.
 */
#include "host/app_server_fixture.h"

#include "core/dates.h"
#include "core/timestamps.h"

#include <algorithm>
#include <map>
#include <thread>

namespace lexora::host {
namespace {

using lexora::testing::HttpReply;
using lexora::testing::kLocked;
using lexora::testing::kRefusedForRole;

// Compared exactly with the server's answers, so any change in the server's wording must be
// mirrored here.
constexpr std::string_view kSaveRefused = "Rôle Lecteur : enregistrement refusé (lecture seule).";
constexpr std::string_view kDeleteRefused = "Votre rôle ne permet pas la suppression d'enregistrements.";

// The record and settings commands, each call through the real app server,
// with the owner "Maître" signed in.
class RecordCommandsTest : public lexora::testing::AppServerTest {
 protected:
  void SetUp() override {
    AppServerTest::SetUp();
    if (HasFatalFailure()) return;
    owner = createOwner();
  }

  // Saves a fiche in the given module under the owner; training selects the separate practice
  // records.
  Json save(const std::string& module, const Json& fiche, bool training = false) {
    return resultOf("enregistrer_fiche", {{"moduleId", module}, {"fiche", fiche}, {"entrainement", training}},
                    owner);
  }

  Json table(const std::string& module, bool training) {
    return resultOf("lire_table", {{"moduleId", module}, {"entrainement", training}}, owner);
  }

  // Stores an account of that role and returns the id of its unlocked session.
  std::string sessionOf(const std::string& identifiant, const std::string& role) {
    storeAccount(identifiant, role);
    // Unlocks with 654321, the PIN these tests use for every stored account other than the owner.
    return resultOf("deverrouiller", {{"identifiant", identifiant}, {"pin", "654321"}}, "")["session"];
  }

  // A row written by hand into the store file.
  void writeRaw(const std::string& table, const std::string& key, const std::string& donnees) {
    // Opens the store file directly, as a second connection beside the server's, to write rows
    // that no command would produce.
    auto database = store::Database::open(folder.path() / "donnees" / store::RecordStore::fileName()).value();
    // INSERT OR REPLACE overwrites any row already stored under that cle.
    auto insert = database->statement("INSERT OR REPLACE INTO \"" + table + "\" (cle, donnees) VALUES (?1, ?2)");
    insert->bind(1, key).bind(2, donnees);
    insert->run();
  }

  Json fieldOfModel(const Json& model, std::string_view key) {
    for (const auto& field : model["champs"]) {
      if (field["cle"] == key) return field;
    }
    // ADD_FAILURE marks the test failed but goes on, returning a null field so the caller's check
    // fails too.
    ADD_FAILURE() << "no field " << key;
    return Json();
  }

  std::string owner;
};

// A complete agreement for module4: 300000 agreed less 120000 paid gives the 180000 rest that the
// tests expect.
const Json kAgreement = {{"code_convention", "CON-2026-0001"},
                         {"date_convention", "01/12/2026"},
                         {"client_dossier", "M. Okemba"},
                         {"mode_reglement", "Mobile Money"},
                         {"frais_actes", 15000},
                         {"montant_attendu", 300000},
                         {"montant_verse", 120000},
                         {"statut", "Provision reçue"}};

TEST_F(RecordCommandsTest, RecordIsCreatedReadEditedAndDeleted) {
  Json fiche = kAgreement;
  // Values the form must not control: reste_a_payer is recomputed and est_exemple is forced to
  // false on save.
  fiche["reste_a_payer"] = 1;
  fiche["est_exemple"] = true;
  const Json created = save("module4", fiche);
  ASSERT_TRUE(created.contains("id")) << created;
  const std::string id = created["id"];
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(created["version_enregistrement"], 1);
  EXPECT_EQ(created["reste_a_payer"], 180000) << "recomputed, whatever the form sent";
  EXPECT_EQ(created["est_exemple"], false);
  EXPECT_EQ(created["est_formation"], false);
  EXPECT_EQ(table("module4", false), Json::array({created}));

  // An edit names only what changed: the computed field still sees the
  // stored agreed fee.
  const Json edited = save("module4", {{"id", id}, {"montant_verse", 200000}});
  EXPECT_EQ(edited["version_enregistrement"], 2);
  EXPECT_EQ(edited["reste_a_payer"], 100000);
  EXPECT_EQ(edited["client_dossier"], "M. Okemba");
  EXPECT_EQ(edited["cree_le"], created["cree_le"]);
  EXPECT_EQ(table("module4", false), Json::array({edited}));

  // Deleting leaves a tombstone that names the table, the id and who deleted it.
  EXPECT_EQ(resultOf("supprimer_fiches", {{"moduleId", "module4"}, {"ids", Json::array({id})}}, owner),
            Json({{"supprimes", 1}}));
  EXPECT_EQ(table("module4", false), Json::array());
  const auto tombstones = store->readTombstones().value();
  ASSERT_EQ(tombstones.size(), 1u);
  EXPECT_EQ(tombstones[0].table, "conventions_honoraires");
  EXPECT_EQ(tombstones[0].id, id);
  EXPECT_EQ(tombstones[0].deleted_by, "Maître");

  std::vector<std::string> actions;
  const auto journal = store->readJournal().value();
  for (const auto& entry : journal) {
    EXPECT_EQ(entry["utilisateur"], "Maître") << entry;
    actions.push_back(entry["action"]);
  }
  // One journal entry per write, in order, with INITIALISATION before this test's three writes.
  EXPECT_EQ(actions, (std::vector<std::string>{"INITIALISATION", "CREATION", "MODIFICATION", "SUPPRESSION_GROUPEE"}));

  // An empty id list deletes nothing and answers 0 rather than an error.
  EXPECT_EQ(resultOf("supprimer_fiches", {{"moduleId", "module4"}, {"ids", Json::array()}}, owner),
            Json({{"supprimes", 0}}));
}

TEST_F(RecordCommandsTest, TrainingRecordsStayInTrainingMode) {
  const Json real = save("module4", kAgreement);
  const Json practice = save("module4", kAgreement, true);
  EXPECT_EQ(practice["est_formation"], true);
  EXPECT_EQ(practice["reste_a_payer"], 180000);

  // Real and practice records are listed apart, and compter_enregistrements counts only the real
  // one.
  EXPECT_EQ(table("module4", false), Json::array({real}));
  EXPECT_EQ(table("module4", true), Json::array({practice}));
  EXPECT_EQ(resultOf("compter_enregistrements", Json::object(), owner)["module4"], 1);
}

TEST_F(RecordCommandsTest, EditedExampleBecomesARealRecordAndOutlivesClearing) {
  // 15 examples, three in each of the five modules, as the later count in the argument test shows.
  EXPECT_EQ(resultOf("charger_exemples", Json::object(), owner)["crees"], 15);
  const Json stored = store->readOne("conventions_honoraires", "ex-module4-1").value().value();
  // With 0 paid the whole agreed fee is due, so the rest equals the stored montant_attendu.
  const Json edited = save("module4", {{"id", "ex-module4-1"}, {"montant_verse", 0}});
  EXPECT_EQ(edited["est_exemple"], false);
  EXPECT_EQ(edited["version_enregistrement"], 2);
  EXPECT_EQ(edited["reste_a_payer"], stored["montant_attendu"]);

  // Only the 14 untouched examples are cleared; the edited one lost its example mark and stays.
  EXPECT_EQ(resultOf("effacer_exemples", Json::object(), owner), Json({{"supprimes", 14}}));
  EXPECT_EQ(table("module4", false), Json::array({edited}));
}

TEST_F(RecordCommandsTest, RolesAreCheckedAgainInTheHost) {
  const Json kept = save("module4", kAgreement);
  const std::string operatorSession = sessionOf("Opérateur", "operateur");
  const std::string readerSession = sessionOf("Lecteur", "lecteur");
  const std::string managerSession = sessionOf("Gestionnaire", "gestionnaire");

  const Json saveBody = {{"moduleId", "module4"}, {"fiche", kAgreement}, {"entrainement", false}};
  const Json deleteBody = {{"moduleId", "module4"}, {"ids", Json::array({kept["id"]})}};
  const Json settingsBody = {{"structure", {{"nomOrganisme", "Autre"}}}};
  struct Case {
    std::string session;
    std::string command;
    Json body;
    std::string_view refusal;
  };
  // Readers may write nothing. Operators may save, but may neither delete nor change settings.
  // Managers may delete, as shown below, but may neither change settings nor clear examples.
  const Case cases[] = {
      {readerSession, "enregistrer_fiche", saveBody, kSaveRefused},
      {readerSession, "supprimer_fiches", deleteBody, kDeleteRefused},
      {operatorSession, "supprimer_fiches", deleteBody, kDeleteRefused},
      {readerSession, "enregistrer_parametres", settingsBody, kRefusedForRole},
      {operatorSession, "enregistrer_parametres", settingsBody, kRefusedForRole},
      {managerSession, "enregistrer_parametres", settingsBody, kRefusedForRole},
      {managerSession, "effacer_exemples", Json::object(), kRefusedForRole},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.session);
    expectRefusal(call(c.command, c.body, c.session), 403, c.refusal);
  }
  // None of the refused calls changed the record or the settings.
  EXPECT_EQ(table("module4", false), Json::array({kept}));
  EXPECT_EQ(resultOf("lire_contexte", Json::object(), owner)["structure"]["nomOrganisme"], "Cabinet");

  // What the reader may still do, and what the operator may.
  EXPECT_EQ(resultOf("lire_table", {{"moduleId", "module4"}, {"entrainement", false}}, readerSession),
            Json::array({kept}));
  const Json byOperator = resultOf("enregistrer_fiche", saveBody, operatorSession);
  EXPECT_EQ(byOperator["version_enregistrement"], 1);
  // The operator's save is journaled under the operator's own identifiant.
  EXPECT_EQ(store->readJournal().value().back()["utilisateur"], "Opérateur");
  EXPECT_EQ(resultOf("supprimer_fiches", {{"moduleId", "module4"}, {"ids", Json::array({byOperator["id"]})}}, managerSession),
            Json({{"supprimes", 1}}));
}

TEST_F(RecordCommandsTest, ArgumentsAndModuleAreCheckedBeforeAnythingIsWritten) {
  struct Case {
    std::string command;
    Json body;
    std::string message;
  };
  // ids must be a list holding only texts: a string, a number, a null, a nested list or a missing
  // key all give this same message.
  const std::string idsRefused = "Argument manquant ou invalide : ids (liste de textes attendue).";
  const Case cases[] = {
      {"supprimer_fiches", {{"moduleId", "module4"}, {"ids", "ex-module4-1"}}, idsRefused},
      {"supprimer_fiches", {{"moduleId", "module4"}, {"ids", Json::array({"ex-module4-1", 2})}}, idsRefused},
      {"supprimer_fiches", {{"moduleId", "module4"}, {"ids", Json::array({"ex-module4-1", nullptr})}}, idsRefused},
      {"supprimer_fiches", {{"moduleId", "module4"}, {"ids", Json::array({Json::array({"ex-module4-1"})})}}, idsRefused},
      {"supprimer_fiches", {{"moduleId", "module4"}}, idsRefused},
      {"supprimer_fiches", {{"moduleId", 4}, {"ids", Json::array()}},
       "Argument manquant ou invalide : moduleId (texte attendu)."},
      {"lire_table", {{"moduleId", "module4"}, {"entrainement", "non"}},
       "Argument manquant ou invalide : entrainement (booléen attendu)."},
      {"enregistrer_fiche", {{"moduleId", "module4"}, {"fiche", Json::array()}, {"entrainement", false}},
       "Argument manquant ou invalide : fiche (objet attendu)."},
      {"enregistrer_fiche", {{"moduleId", "module4"}, {"fiche", kAgreement}},
       "Argument manquant ou invalide : entrainement (booléen attendu)."},
      {"enregistrer_parametres", {{"structure", "Cabinet"}},
       "Argument manquant ou invalide : structure (objet attendu)."},
      {"lire_modele_formulaire", Json::object(), "Argument manquant ou invalide : moduleId (texte attendu)."},
      {"lire_modele_formulaire", {{"moduleId", "module9"}}, "Module inconnu : module9."},
      {"lire_modele_formulaire", {{"moduleId", "module3"}, {"devise", 243}},
       "Argument manquant ou invalide : devise (texte attendu)."},
      {"lire_modele_formulaire", {{"moduleId", "module3"}, {"devise", std::string(33, 'C')}},
       "Devise invalide : 32 caractères au plus."},
      {"lire_table", {{"moduleId", "dossiers_cabinet"}, {"entrainement", false}},
       "Module inconnu : dossiers_cabinet."},
      {"enregistrer_fiche", {{"moduleId", ""}, {"fiche", kAgreement}, {"entrainement", false}}, "Module inconnu : ."},
      {"supprimer_fiches", {{"moduleId", "module9"}, {"ids", Json::array({"ex-module4-1"})}}, "Module inconnu : module9."},
  };
  // Examples are loaded first so that a wrongly accepted call would have something to change; the
  // counts and tombstones checked below show nothing was.
  ASSERT_EQ(resultOf("charger_exemples", Json::object(), owner)["crees"], 15);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.body.dump());
    expectRefusal(call(c.command, c.body, owner), 400, c.message);
  }
  EXPECT_EQ(resultOf("compter_enregistrements", Json::object(), owner),
            Json({{"module1", 3}, {"module2", 3}, {"module3", 3}, {"module4", 3}, {"module5", 3}}));
  EXPECT_TRUE(store->readTombstones().value().empty());
}

TEST_F(RecordCommandsTest, EveryCommandNeedsAnUnlockedSession) {
  const std::pair<std::string, Json> calls[] = {
      {"lire_modele_formulaire", {{"moduleId", "module1"}}},
      {"lire_table", {{"moduleId", "module1"}, {"entrainement", false}}},
      {"enregistrer_fiche", {{"moduleId", "module4"}, {"fiche", kAgreement}, {"entrainement", false}}},
      {"supprimer_fiches", {{"moduleId", "module4"}, {"ids", Json::array({"ex-module4-1"})}}},
      {"enregistrer_parametres", {{"structure", {{"nomOrganisme", "Autre"}}}}},
      {"effacer_exemples", Json::object()},
  };
  for (const auto& [name, body] : calls) {
    SCOPED_TRACE(name);
    // An empty session and a well-formed but unknown one are both answered as locked.
    expectRefusal(call(name, body, ""), 401, kLocked);
    expectRefusal(call(name, body, std::string(64, 'f')), 401, kLocked);
  }
  EXPECT_EQ(table("module4", false), Json::array());
}

TEST_F(RecordCommandsTest, SettingsAreStoredOverTheDefaultsAndSetTheFormCurrency) {
  const Json before = resultOf("lire_modele_formulaire", {{"moduleId", "module3"}}, owner);
  // Before any settings are saved, the amount label carries the default FCFA.
  EXPECT_EQ(fieldOfModel(before, "montant_verse")["label"], "Tarif encaissé (FCFA) *");

  const Json stored = resultOf("enregistrer_parametres",
                               {{"structure",
                                 {{"nomOrganisme", "Cabinet Kinshasa"},
                                  {"paysCode", "CD"},
                                  {"devise", "CDF"},
                                  {"mentionsDroite", "République démocratique du Congo\nDevise : CDF (CDF)"}}}},
                               owner);
  EXPECT_EQ(stored["devise"], "CDF");
  EXPECT_EQ(stored["nomOrganisme"], "Cabinet Kinshasa");
  EXPECT_EQ(stored["villeSignature"], "Brazzaville") << "laid over the defaults";
  EXPECT_EQ(resultOf("lire_contexte", Json::object(), owner)["structure"], stored);
  const Json last = store->readJournal().value().back();
  EXPECT_EQ(last["action"], "MAJ_PARAMETRES");
  EXPECT_EQ(last["utilisateur"], "Maître");

  const Json model = resultOf("lire_modele_formulaire", {{"moduleId", "module3"}}, owner);
  // The model holds exactly two members, champs and colonnesTelephone.
  ASSERT_EQ(model.size(), 2u) << model;
  EXPECT_EQ(fieldOfModel(model, "montant_verse")["label"], "Tarif encaissé (CDF) *");
  EXPECT_EQ(fieldOfModel(model, "montant_verse")["labelComplet"], "Tarif encaissé");
  std::vector<std::string> keys;
  for (const auto& field : model["champs"]) keys.push_back(field["cle"]);
  EXPECT_EQ(keys, (std::vector<std::string>{"code_consultation", "date_consultation", "consultant_nom",
                                            "telephone_consultant", "domaine_question", "duree_minutes",
                                            "montant_verse", "statut", "observations"}));
  // The phone columns list reference, amount and status, each with its short label and alignment.
  EXPECT_EQ(model["colonnesTelephone"],
            Json::parse(R"([{"alignement":"left","cle":"code_consultation","libelleCourt":"Réf."},
                            {"alignement":"right","cle":"montant_verse","libelleCourt":"Tarif"},
                            {"alignement":"center","cle":"statut","libelleCourt":"Statut"}])"));
}

// Builds depth opening brackets then as many closing ones; depth 3 gives [[[]]].
std::string nestedArrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Deep nesting is refused before a document is built: walking it would run
// off the end of the stack.
TEST_F(RecordCommandsTest, DeeplyNestedBodiesAreRefusedAndTheProgramLives) {
  const std::string tooDeep = "Corps de requête invalide : imbrication trop profonde (256 niveaux au plus).";
  struct Case {
    std::string command;
    std::string body;
    std::string session;
  };
  // Depths from 60 000 to 200 000 levels, far above the 256 allowed. The last body is only opening
  // braces, never closed, and must still get the depth message.
  const Case cases[] = {
      {"creer_proprietaire", R"({"identifiant":"X","pin":"123456","structure":)" + nestedArrays(200'000) + "}", ""},
      {"enregistrer_parametres", R"({"structure":{"niveaux":)" + nestedArrays(100'000) + "}}", owner},
      {"enregistrer_fiche",
       R"({"moduleId":"module4","entrainement":false,"fiche":{"observations":)" + nestedArrays(60'000) + "}}", owner},
      {"lire_contexte", std::string(100'000, '{'), owner},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // command sends the body text as written, rather than a Json value built and dumped by the
    // test.
    expectRefusal(command(c.command, c.body, c.session), 400, tooDeep);
  }
  // The server still answers afterwards, and nothing from the rejected bodies was stored.
  EXPECT_EQ(resultOf("lire_contexte", Json::object(), owner)["structure"]["nomOrganisme"], "Cabinet");
  EXPECT_EQ(table("module4", false), Json::array());
}

// Accounts edited by hand must not keep the program from opening, nor the PIN
// check from answering.
TEST_F(RecordCommandsTest, AccountsOfAnotherTypeAreReadAsInactiveOrRefusedClearly) {
  // storeAccount returns the stored account, used as a template for rows with a bad actif or a bad
  // salt.
  const Json model = storeAccount("modele", "operateur");
  for (const std::string actif : {"1", "\"true\""}) {
    Json account = model;
    account["id"] = "compte-" + actif;
    account["identifiant"] = "actif" + actif;
    const std::string active = "\"actif\":true";
    std::string donnees = account.dump();
    // Replaces the boolean true in the dumped text with 1 or a quoted "true", so actif is no
    // longer a JSON boolean.
    donnees.replace(donnees.find(active), active.size(), "\"actif\":" + actif);
    writeRaw("comptes", account["id"], donnees);
  }
  Json badSalt = model;
  badSalt["id"] = "compte-sel";
  badSalt["identifiant"] = "sel";
  badSalt["sel_hex"] = "abc";
  writeRaw("comptes", "compte-sel", badSalt.dump());

  // lire_contexte answers without a session and lists the accounts. A non-boolean actif reads as
  // false, while the bad salt only shows once a PIN is checked.
  const Json context = resultOf("lire_contexte", Json::object(), "");
  std::map<std::string, bool> shown;
  for (const auto& account : context["comptes"]) shown[account["identifiant"]] = account["actif"];
  EXPECT_EQ(shown, (std::map<std::string, bool>{
                       {"Maître", true}, {"actif\"true\"", false}, {"actif1", false}, {"modele", true}, {"sel", true}}));
  expectRefusal(call("deverrouiller", {{"identifiant", "actif1"}, {"pin", "654321"}}, ""), 403,
                "Ce compte a été révoqué par le Propriétaire.");
  // Answered 500 with a message naming the account, rather than as a wrong PIN.
  expectRefusal(call("deverrouiller", {{"identifiant", "sel"}, {"pin", "654321"}}, ""), 500,
                "Donnée illisible dans la base locale : le sel du compte « sel » est endommagé, son code PIN ne "
                "peut pas être vérifié.");
  EXPECT_EQ(resultOf("deverrouiller", {{"identifiant", "modele"}, {"pin", "654321"}}, "")["compte"]["identifiant"],
            "modele");
}

TEST_F(RecordCommandsTest, SavingOverARowThatIsNotARecordIsRefused) {
  // A JSON array and a JSON string: both valid JSON, neither an object.
  for (const std::string row : {R"(["c1", 1])", R"("c1")"}) {
    SCOPED_TRACE(row);
    writeRaw("conventions_honoraires", "c1", row);
    expectRefusal(call("enregistrer_fiche", {{"moduleId", "module4"}, {"fiche", {{"id", "c1"}}}, {"entrainement", false}}, owner),
                  500,
                  "Donnée illisible dans la base locale : la fiche « c1 » de « conventions_honoraires » n'est pas un "
                  "objet JSON lisible.");
    // The unreadable row is neither listed nor counted.
    EXPECT_EQ(table("module4", false), Json::array());
    EXPECT_EQ(resultOf("compter_enregistrements", Json::object(), owner)["module4"], 0);
  }
}

// An operator may not delete, so may not make a record leave the lists
// either: a training save never takes over a real record, nor the reverse.
TEST_F(RecordCommandsTest, TrainingSavesNeverTakeOverRealRecords) {
  const Json real = save("module4", kAgreement);
  const Json practice = save("module4", kAgreement, true);
  const std::string operatorSession = sessionOf("Opérateur", "operateur");
  const auto entries = store->readJournal().value();
  struct Case {
    Json id;
    bool training;
    std::string message;
  };
  const Case cases[] = {
      {real["id"], true,
       "Enregistrement refusé : cette fiche appartient à vos données réelles, elle ne peut pas être modifiée en "
       "mode entraînement."},
      {practice["id"], false,
       "Enregistrement refusé : cette fiche a été créée en mode entraînement, elle ne peut être modifiée qu'en "
       "mode entraînement."},
  };
  // Each case edits a record in the other mode. Both are refused with 409, and the journal
  // comparison below shows no entry was added.
  for (const auto& c : cases) {
    const Json body = {{"moduleId", "module4"},
                       {"fiche", {{"id", c.id}, {"montant_attendu", 1}}},
                       {"entrainement", c.training}};
    expectRefusal(call("enregistrer_fiche", body, operatorSession), 409, c.message);
  }
  EXPECT_EQ(table("module4", false), Json::array({real}));
  EXPECT_EQ(table("module4", true), Json::array({practice}));
  EXPECT_EQ(store->readJournal().value(), entries);
}

// Each round, two partial saves of one agreement race, one naming the agreed
// fee, the other the amount paid; the stored rest must follow both.
TEST_F(RecordCommandsTest, ConcurrentPartialSavesKeepTheComputedFieldRight) {
  const std::string id = save("module4", kAgreement)["id"];
  // Each round sets the agreed fee to 1000 × round and the paid amount to 300 × round from two
  // threads. In whichever order the saves land, the rest must be 700 × round; in round 2, for
  // example, 2000 − 600 = 1400.
  for (int round = 1; round <= 200; ++round) {
    const auto partialSave = [&](const char* key, int amount) {
      const Json body = {{"moduleId", "module4"}, {"fiche", {{"id", id}, {key, amount}}}, {"entrainement", false}};
      EXPECT_EQ(call("enregistrer_fiche", body, owner).status, 200);
    };
    std::thread agreed(partialSave, "montant_attendu", 1000 * round);
    std::thread paid(partialSave, "montant_verse", 300 * round);
    agreed.join();
    paid.join();
    const Json stored = store->readOne("conventions_honoraires", id).value().value();
    ASSERT_EQ(stored["reste_a_payer"], 700 * round) << "round " << round;
  }
}

TEST_F(RecordCommandsTest, ValuesAreBoundedScalars) {
  const std::string bound = " doit rester inférieur à 1 000 000 000 000 000 en valeur absolue.";
  struct Case {
    std::string fiche;  // raw JSON: 1e400 has no double to build it from
    std::string message;
  };
  const std::string unreadable = "Corps de requête invalide : un objet JSON est attendu.";
  // The message names only Honoraires convenus when both amounts break the bound; 1e308 is a
  // finite double but above it. A number written as text with spaces is bounded too.
  const Case cases[] = {
      {R"({"montant_attendu":1e308,"montant_verse":-1e308})",
       "Enregistrement invalide : le champ « Honoraires convenus »" + bound},
      {R"({"montant_verse":-1e308})", "Enregistrement invalide : le champ « Provisions versées »" + bound},
      {R"({"montant_attendu":1e400})", unreadable},
      {R"({"frais_actes":"5 000 000 000 000 000"})", "Enregistrement invalide : le champ « Frais greffe/huissier »" + bound},
      {R"({"client_dossier":{"nom":"Okemba"}})",
       "Enregistrement invalide : le champ « Client & Dossier » doit être un texte, un nombre, un booléen ou vide (ni "
       "liste ni objet)."},
      {R"({"statut":["Soldée"]})",
       "Enregistrement invalide : le champ « Statut » doit être un texte, un nombre, un booléen ou vide (ni liste ni "
       "objet)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fiche);
    // The fiche is spliced in as raw text so that 1e400, beyond any double, reaches the server's
    // parser, which rejects the whole body.
    expectRefusal(command("enregistrer_fiche", R"({"moduleId":"module4","entrainement":false,"fiche":)" + c.fiche + "}", owner),
                  400, c.message);
  }
  expectRefusal(call("enregistrer_parametres", {{"structure", {{"nomOrganisme", 5}}}}, owner), 400,
                "Paramètres invalides : « nomOrganisme » doit être un texte.");
  EXPECT_EQ(table("module4", false), Json::array());
  // A stored version no save could have written is refused, never wrapped.
  writeRaw("conventions_honoraires", "c1", R"({"id":"c1","version_enregistrement":9223372036854775807})");
  // The stored version is the largest signed 64-bit value, so no next version exists; the answer
  // is 500, as for other unreadable rows.
  expectRefusal(call("enregistrer_fiche", {{"moduleId", "module4"}, {"fiche", {{"id", "c1"}}}, {"entrainement", false}}, owner),
                500,
                "Donnée illisible dans la base locale : la fiche « c1 » de « conventions_honoraires » porte une "
                "version d'enregistrement hors limites.");
}

// The interface shows a country chosen on the settings screen before it is
// saved: the form it asks for then reads in that currency.
TEST_F(RecordCommandsTest, TheFormModelFollowsTheCurrencyAskedFor) {
  // devise asks for the model in a currency not yet saved; it changes the amount field's label and
  // its phone width.
  const Json unsaved = resultOf("lire_modele_formulaire", {{"moduleId", "module2"}, {"devise", "CDF"}}, owner);
  EXPECT_EQ(fieldOfModel(unsaved, "frais_deplacement")["label"], "Frais palais (CDF) *");
  EXPECT_EQ(fieldOfModel(unsaved, "frais_deplacement")["largeurTelephone"], "half");
  const Json stored = resultOf("lire_modele_formulaire", {{"moduleId", "module2"}}, owner);
  EXPECT_EQ(fieldOfModel(stored, "frais_deplacement")["label"], "Frais palais (FCFA) *");
  EXPECT_EQ(fieldOfModel(stored, "frais_deplacement")["largeurTelephone"], "full");
  // Asking for FCFA, the stored currency, gives exactly the model returned without devise.
  EXPECT_EQ(resultOf("lire_modele_formulaire", {{"moduleId", "module2"}, {"devise", "FCFA"}}, owner), stored);
}

// A collaborator deletes a record while the owner's form is open on it: the
// owner's save is refused with who and when, the record stays deleted, and
// only a save that asks to restore brings it back.
TEST_F(RecordCommandsTest, SavingOverADeletionAsksBeforeRestoring) {
  const Json created = save("module4", kAgreement);
  const std::string id = created["id"];
  const std::string clerk = sessionOf("Gestionnaire", "gestionnaire");
  ASSERT_EQ(resultOf("supprimer_fiches", {{"moduleId", "module4"}, {"ids", Json::array({id})}}, clerk)["supprimes"], 1);
  const auto tombstone = store->readTombstones().value().at(0);
  // The refusal shows the day that businessDate takes from the tombstone's timestamp.
  const std::string day = core::businessDate(core::parseIsoTimestamp(tombstone.deleted_at).value());

  const Json edit = {{"moduleId", "module4"},
                     {"fiche", {{"id", id}, {"montant_verse", 200000}}},
                     {"entrainement", false}};
  expectRefusal(call("enregistrer_fiche", edit, owner), 410,
                "Cette fiche a été supprimée par Gestionnaire le " + day + ".");
  Json notRestored = edit;
  notRestored["restaurer"] = false;
  // restaurer set to false is refused like a save that leaves it out.
  EXPECT_EQ(call("enregistrer_fiche", notRestored, owner).status, 410);
  EXPECT_EQ(table("module4", false), Json::array());
  EXPECT_EQ(store->readTombstones().value().size(), 1u);

  // A new record is never asked about, even with a deleted one's content.
  Json copy = kAgreement;
  // A save without an id creates a new record at version 1 and leaves the tombstone alone.
  EXPECT_EQ(save("module4", copy)["version_enregistrement"], 1);

  Json restore = edit;
  restore["restaurer"] = true;
  // restaurer set to true brings the record back under its old id with the edit applied, and
  // removes the tombstone.
  const Json restored = resultOf("enregistrer_fiche", restore, owner);
  EXPECT_EQ(restored["id"], id);
  EXPECT_EQ(restored["montant_verse"], 200000);
  EXPECT_TRUE(store->readTombstones().value().empty());
  EXPECT_EQ(store->readOne("conventions_honoraires", id).value(), restored);
}

// The owner's form read version 1; a collaborator saved version 2 since: the
// owner's save is refused rather than silently written over it, and a save
// that no longer names the version read replaces it.
TEST_F(RecordCommandsTest, AnEditOfARecordSavedElsewhereSinceIsRefused) {
  const Json created = save("module4", kAgreement);
  const std::string id = created["id"];
  const std::string clerk = sessionOf("Gestionnaire", "gestionnaire");
  resultOf("enregistrer_fiche",
           {{"moduleId", "module4"}, {"fiche", {{"id", id}, {"montant_verse", 150000}}}, {"entrainement", false}}, clerk);

  Json edit = {{"moduleId", "module4"},
               {"fiche", {{"id", id}, {"mode_reglement", "Espèces contre reçu"}}},
               {"entrainement", false},
               {"versionLue", 1}};
  // versionLue is 1 while the clerk's save made the stored version 2, so the save is refused with
  // 409 and nothing is written.
  expectRefusal(call("enregistrer_fiche", edit, owner), 409, "Conflit de version : cette fiche a été modifiée ailleurs.");
  EXPECT_EQ(store->readOne("conventions_honoraires", id).value().value()["version_enregistrement"], 2);

  edit["versionLue"] = 2;
  // Naming the current version succeeds and keeps the clerk's 150000.
  const Json saved = resultOf("enregistrer_fiche", edit, owner);
  EXPECT_EQ(saved["version_enregistrement"], 3);
  EXPECT_EQ(saved["montant_verse"], 150000);
  edit.erase("versionLue");
  // Without versionLue no version is compared, and the save becomes version 4.
  EXPECT_EQ(resultOf("enregistrer_fiche", edit, owner)["version_enregistrement"], 4);
  edit["versionLue"] = "3";
  // A version given as text is refused as a bad argument, not read as a number.
  EXPECT_EQ(call("enregistrer_fiche", edit, owner).status, 400);
}

// The mark open lists poll moves with a write of this process and with one
// of another connection to the same file, and only then.
TEST_F(RecordCommandsTest, ChangeMarkMovesWithEveryWriteToTheStore) {
  // The mark is only compared for equality; its content has no meaning here.
  const auto mark = [&] { return resultOf("lire_marque_modifications", Json::object(), owner); };
  const Json start = mark();
  ASSERT_TRUE(start.is_string()) << start;
  EXPECT_EQ(mark(), start);

  save("module4", kAgreement);
  const Json afterSave = mark();
  EXPECT_NE(afterSave, start);

  // writeRaw uses its own connection, so this checks that the mark moves with writes made outside
  // the server's connection.
  writeRaw("conventions_honoraires", "autre", kAgreement.dump());
  EXPECT_NE(mark(), afterSave);
  // Reading the mark needs an unlocked session, like the other commands.
  expectRefusal(call("lire_marque_modifications", Json::object(), ""), 401, kLocked);
}

}  // namespace
}  // namespace lexora::host
