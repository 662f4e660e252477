// The command table and real answers against tests/vectors/host_api.json,
// the description of the host API the interface is checked against too.
#include "answer_shape.h"
#include "app_server_fixture.h"
#include "host/host_commands.h"
#include "support/vectors.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using lexora::host::ArgumentType;
using lexora::host::Json;
using lexora::testing::shapeMismatch;
using lexora::testing::vectorGroup;

// Both read groups of host_api.json. The commands group maps each command name to its arguments,
// its answer shape under reponse and, for some, a body kind under corps.
const Json& describedCommands() { return vectorGroup("host_api.json", "commandes"); }
const Json& describedTypes() { return vectorGroup("host_api.json", "types"); }

// Maps each ArgumentType to the type word the description uses; the trailing empty string only
// answers a value outside the enum.
std::string typeName(ArgumentType type) {
  switch (type) {
    case ArgumentType::Text:
      return "texte";
    case ArgumentType::Boolean:
      return "booleen";
    case ArgumentType::Object:
      return "objet";
    case ArgumentType::TextList:
      return "listeTextes";
    case ArgumentType::Integer:
      return "entier";
  }
  return "";
}

// An argument as the description writes it.
Json describedArgument(const lexora::host::ArgumentSpec& argument) {
  Json described = {{"nom", argument.name}, {"type", typeName(argument.type)}};
  // Only optional arguments carry facultatif, so a required one equals a description that leaves
  // the key out.
  if (!argument.required) described["facultatif"] = true;
  return described;
}

// The arguments the table checks: those of type `valeur` are read and checked
// by the command itself.
Json tableCheckedArguments(const Json& described) {
  Json checked = Json::array();
  for (const auto& argument : described) {
    // Drops arguments of type valeur, leaving the same entries in the same order as the table's
    // list.
    if (argument.at("type") != "valeur") checked.push_back(argument);
  }
  return checked;
}

TEST(HostApiDescription, TheCommandTableHoldsTheDescribedCommandsWithTheirArguments) {
  std::set<std::string> inTable;
  // Each table entry must be described with exactly the arguments the table checks, in the same
  // order, because JSON arrays compare position by position.
  for (const auto& spec : lexora::host::commandTable()) {
    const std::string name(spec.name);
    inTable.insert(name);
    ASSERT_TRUE(describedCommands().contains(name)) << name << " is missing from host_api.json";
    Json arguments = Json::array();
    for (const auto& argument : spec.arguments) arguments.push_back(describedArgument(argument));
    EXPECT_EQ(arguments, tableCheckedArguments(describedCommands().at(name).at("arguments"))) << name;
  }
  // The reverse direction: every described command must be in the table unless its body is a file.
  for (const auto& [name, command] : describedCommands().items()) {
    // A file body goes to the deposit route, not to the table.
    const bool fileBody = command.value("corps", "") == "fichier";
    // count is 1 exactly when the name is in the table, so a file-body command found in the table
    // fails as well.
    EXPECT_EQ(inTable.count(name) == 1, !fileBody) << name;
  }
}

TEST(HostApiDescription, AnswerShapesAreCheckedMemberByMember) {
  // One type Compte with two required members and an optional integer n; members on neither list
  // are ignored, as the first check shows with autre.
  const Json types = {{"Compte", {{"membres", {{"id", "texte"}, {"actif", "booleen"}}}, {"facultatifs", {{"n", "entier"}}}}}};
  const Json list = {{"liste", "Compte"}};
  EXPECT_EQ(shapeMismatch(Json::parse(R"([{"id":"a","actif":true,"autre":1}])"), list, types), std::nullopt);
  // A missing required member is reported with its path from resultat.
  EXPECT_EQ(shapeMismatch(Json::parse(R"([{"id":"a"}])"), list, types), "resultat[0].actif (absent)");
  // 1.5 is a number but not an integer, so n fails the entier check.
  EXPECT_EQ(shapeMismatch(Json::parse(R"([{"id":"a","actif":true,"n":1.5}])"), list, types),
            "resultat[0].n (entier attendu)");
  // texteJson means the answer is a string holding JSON, which is parsed before its shape is
  // checked; the path then reads resultat(JSON).
  EXPECT_EQ(shapeMismatch(Json::parse(R"("{\"id\":1,\"actif\":true}")"), {{"texteJson", "Compte"}}, types),
            "resultat(JSON).id (texte attendu)");
  // 2026-3-2 has a one-digit month and day, so the pattern fails; only the presence of a mismatch
  // is checked, not its text.
  EXPECT_EQ(shapeMismatch("2026-3-2", {{"motif", "^[0-9]{4}-[0-9]{2}-[0-9]{2}$"}}, types).has_value(), true);
  // ou accepts any of its listed alternatives; the null alternative matches a JSON null.
  EXPECT_EQ(shapeMismatch(nullptr, {{"ou", {"Compte", "null"}}}, types), std::nullopt);
  // dictionnaire checks every value of an object against one type; b holds a string where an
  // integer is wanted.
  EXPECT_EQ(shapeMismatch(Json::parse(R"({"a":1,"b":"2"})"), {{"dictionnaire", "entier"}}, types),
            "resultat.b (entier attendu)");
}

// Real answers of the app server, from a store holding the examples.
class DescribedAnswersTest : public lexora::testing::OwnerWithExamplesTest {
 protected:
  // Calls `name` and checks that its answer has the described shape.
  Json described(const std::string& name, const Json& arguments) {
    // Runs under the fixture's owner session, so each command is called on a store that holds the
    // examples.
    const Json result = resultOf(name, arguments, owner);
    expectShape(name, result);
    return result;
  }

  void expectShape(const std::string& name, const Json& result) {
    // Prints at most 2000 characters of the answer so a large result does not flood the log.
    EXPECT_EQ(shapeMismatch(result, describedCommands().at(name).at("reponse"), describedTypes()), std::nullopt)
        << name << ": " << result.dump().substr(0, 2000);
  }

  // A file the host saved, deposited again for the command that reads it.
  std::string redeposited(const Json& saved) {
    // Commands that read a file take a deposit id, so the file the host wrote is read back and
    // deposited under the owner's session.
    return depositOf(lexora::testing::readFile(saved.at("chemin").get<std::string>()), owner);
  }
};

TEST_F(DescribedAnswersTest, RecordsSettingsAndDocumentsAnswerAsDescribed) {
  described("lire_contexte", Json::object());
  described("deverrouiller", {{"identifiant", "Maître"}, {"pin", "123456"}});
  described("compter_enregistrements", Json::object());
  described("lire_modele_formulaire", {{"moduleId", "module1"}, {"devise", "FCFA"}});
  // lire_table must return at least one row; the id of the first one feeds the commands below that
  // need an existing record.
  const Json records = described("lire_table", {{"moduleId", "module1"}, {"entrainement", false}});
  ASSERT_FALSE(records.empty());
  const Json ids = {records[0].at("id")};
  // Saves the first row exactly as lire_table returned it.
  described("enregistrer_fiche", {{"moduleId", "module1"}, {"fiche", records[0]}, {"entrainement", false}});
  described("lire_marque_modifications", Json::object());
  described("enregistrer_parametres", {{"structure", {{"nomOrganisme", "Cabinet"}}}});
  described("composer_document",
            {{"document", "module"}, {"moduleId", "module1"}, {"typeDocument", "liste"}, {"ids", ids},
             {"entrainement", false}});
  described("enregistrer_pdf", {{"document", "journal"}, {"action", "enregistrer"}});
  described("lien_whatsapp", {{"moduleId", "module1"}, {"id", ids[0]}, {"entrainement", false}});
  described("lire_journal", Json::object());
  described("verifier_journal", Json::object());
  const Json csv = described("exporter_csv", {{"moduleId", "module1"}, {"ids", ids}, {"entrainement", false}});
  // The CSV file is deposited again, so importer_csv reads exactly what exporter_csv wrote.
  described("importer_csv", {{"moduleId", "module1"}, {"depot", redeposited(csv)}, {"entrainement", false}});
  described("supprimer_fiches", {{"moduleId", "module1"}, {"ids", ids}});
  described("effacer_exemples", Json::object());
  described("charger_exemples", Json::object());
  described("enregistrer_fichier_local",
            {{"dossierApp", "Lexora"}, {"nomFichier", "note.txt"}, {"contenuBase64", "YQ=="}, {"ouvrirApres", false}});
  described("ouvrir_url_externe", {{"url", "https://wa.me/242066000000"}});
}

TEST_F(DescribedAnswersTest, BackupSyncAndSharingAnswerAsDescribed) {
  const Json backup = described("exporter_sauvegarde", {{"phrase", "phrase secrète"}});
  // deposer_fichier goes through the deposit route rather than the command table, so its answer is
  // checked with expectShape directly.
  const auto depositReply = deposit(lexora::testing::readFile(backup.at("chemin").get<std::string>()), owner);
  ASSERT_EQ(depositReply.status, 200) << depositReply.body;
  const Json deposited = json(depositReply)["resultat"];
  expectShape("deposer_fichier", deposited);
  // The same passphrase that protected the export opens it again.
  described("restaurer_sauvegarde", {{"phrase", "phrase secrète"}, {"depot", deposited.at("depot")}});
  const Json package = described("exporter_paquet_sync", Json::object());
  described("importer_paquet_sync", {{"depot", redeposited(package)}});
  described("etat_serveur_wifi", Json::object());
  // An unknown token must still get an answer of the described shape.
  described("revoquer_session_wifi", {{"token", "inconnu"}});
  described("arreter_serveur_wifi", Json::object());
  described("verrouiller", Json::object());
}

TEST_F(DescribedAnswersTest, TeamTrainingAndDeadlineAnswersAsDescribed) {
  const Json created = described("creer_collaborateur",
                                 {{"nom_complet", "Awa Mboumba"}, {"identifiant", "awa"}, {"pin", "012345"},
                                  {"mot_de_passe", "secret1"}, {"telephone_whatsapp", "+242 06"},
                                  {"role", "operateur"}, {"origine", "http://127.0.0.1:5173"},
                                  {"nom_wifi", "Cabinet-5G"}});
  // The new account's id feeds the invitation renewal, revocation and reactivation below.
  const Json account = created.at("compte").at("id");
  described("presenter_invitation", {{"invitation", created.at("invitation")}, {"nom_wifi", "Cabinet"}});
  described("renouveler_invitation", {{"id", account}, {"origine", "http://127.0.0.1:5173"}, {"nom_wifi", ""}});
  described("lire_equipe", Json::object());
  described("verifier_invitation", {{"code", created.at("invitation").at("code")}});
  described("revoquer_compte", {{"id", account}});
  described("reactiver_compte", {{"id", account}});
  described("lire_formation", Json::object());
  Json answers = Json::object();
  // Answers every question with choice 0, keyed by question id; a good score is not needed, only
  // the shape of the answer.
  for (const auto& question : described("quiz_formation", {{"moduleId", "module1"}})) answers[question.at("id")] = 0;
  described("noter_evaluation", {{"moduleId", "module1"}, {"reponses", answers}});
  Json settings = described("lire_reglages_echeances", Json::object());
  // Drops champsDate from the settings read back before they are saved again.
  settings.erase("champsDate");
  described("enregistrer_reglages_echeances", settings);
  described("radar_echeances", {{"aujourdhui", "2026-12-01"}, {"premiers", 3}});
  described("lire_echeances", {{"du", "2026-11-01"}, {"au", "2027-01-31"}});
  described("exporter_calendrier_ics", {{"aujourdhui", "2026-12-01"}});
  described("calculer_delai", {{"depart", "2026-12-01"}, {"quantite", 1}, {"unite", "mois"}});
}

}  // namespace
