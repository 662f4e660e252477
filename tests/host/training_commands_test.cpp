/*
 * Drives the training commands through the real app server: grading a module evaluation, reading
 * each learner's progress, fetching a quiz, and composing the answer key, the subject and the
 * certificate as PDFs. A result is keyed by the account's full name. sessionNamed therefore makes
 * accounts with a chosen name, and the tests check that two accounts sharing a name share a result
 * while the owner does not. grade always grades module2, and kFourRight is one answer set for its
 * five questions that the tests expect to score 16.
 */
#include "host/app_server_fixture.h"

#include <cstdio>

namespace lexora::host {
namespace {

// The training commands through the real app server.
class TrainingCommandsTest : public lexora::testing::OwnerWithExamplesTest {
 protected:
  // An account of that role whose full name is `name`; answers its session.
  std::string sessionNamed(const std::string& identifiant, const std::string& role, const std::string& name) {
    // The account made by storeAccount gets its full name overwritten and written back as a system
    // row before unlocking, so the new session carries that name as its learner.
    Json account = storeAccount(identifiant, role);
    account["nom_complet"] = name;
    EXPECT_TRUE(store->writeSystemRows({{"comptes", account["id"], account}}).ok());
    // Unlocking takes no session, hence the empty third argument.
    return resultOf("deverrouiller", {{"identifiant", identifiant}, {"pin", "654321"}}, "")["session"];
  }

  Json grade(const std::string& session, const Json& answers) {
    return resultOf("noter_evaluation", {{"moduleId", "module2"}, {"reponses", answers}}, session);
  }

  // Returns a null Json when no entry names that module.
  static Json moduleState(const Json& state, const std::string& moduleId) {
    for (const Json& entry : state["modules"]) {
      if (entry["moduleId"] == moduleId) return entry;
    }
    return Json();
  }
};

// Expected to score 16, that is four right answers at four points each, above the 14/20 threshold
// the answer key states.
const Json kFourRight = {{"q1", 0}, {"q2", 1}, {"q3", 1}, {"q4", 0}, {"q5", 0}};

TEST_F(TrainingCommandsTest, AReaderTrainsAndAnotherAccountOfTheSameNameSharesTheResult) {
  const std::string reader = sessionNamed("lecteur1", "lecteur", "Me Nkounkou");
  const Json graded = grade(reader, kFourRight);
  EXPECT_EQ(graded["resultat"]["note"], 16);
  EXPECT_EQ(graded["resultat"]["etat"], "reussi");
  // The result id joins the learner's full name and the module with "::", so an account with a
  // different identifier but the same name finds it.
  EXPECT_EQ(graded["resultat"]["id"], "Me Nkounkou::module2");

  const std::string twin = sessionNamed("operateur1", "operateur", "Me Nkounkou");
  const Json state = resultOf("lire_formation", Json::object(), twin);
  EXPECT_EQ(state["apprenant"], "Me Nkounkou");
  EXPECT_EQ(moduleState(state, "module2")["resultat"]["note"], 16);
  // Only module2 was graded, so module1 has no result.
  EXPECT_TRUE(moduleState(state, "module1")["resultat"].is_null());
  // The owner is another learner.
  EXPECT_TRUE(moduleState(resultOf("lire_formation", Json::object(), owner), "module2")["resultat"].is_null());
}

TEST_F(TrainingCommandsTest, MissingAnswerIsRefusedAndNothingIsStored) {
  // Only two of the five answers are given, and the refusal names the full count. The check below
  // shows no partial result was stored.
  expectRefusal(call("noter_evaluation", {{"moduleId", "module2"}, {"reponses", {{"q1", 0}, {"q2", 7}}}}, owner), 400,
                "Répondez à l'ensemble des 5 questions avant de valider votre évaluation.");
  EXPECT_TRUE(moduleState(resultOf("lire_formation", Json::object(), owner), "module2")["resultat"].is_null());
  // Without a session the command is refused as locked.
  expectRefusal(command("lire_formation"), 401, lexora::testing::kLocked);
}

TEST_F(TrainingCommandsTest, QuizCarriesNoAnswer) {
  const Json quiz = resultOf("quiz_formation", {{"moduleId", "module1"}}, owner);
  // Each question has exactly three fields and three options. The three-field check would catch
  // any extra field, such as a correct answer, sent with a question.
  ASSERT_EQ(quiz.size(), 5u);
  for (const Json& question : quiz) {
    EXPECT_EQ(question.size(), 3u) << question;
    EXPECT_EQ(question["options"].size(), 3u);
  }
}

TEST_F(TrainingCommandsTest, AnswerKeyOfTheLearnerAndItsFileName) {
  // Composed before any grading. The second paragraph of the first section gives the grade line
  // with the 14/20 threshold and four points per right answer.
  const Json key = resultOf("composer_document", {{"document", "corrige"}, {"moduleId", "module2"}}, owner);
  EXPECT_EQ(key["orientation"], "portrait");
  EXPECT_EQ(key["sections"][0]["paragraphes"][1],
            "Note validée : 14/20 (seuil officiel : 14/20 — 4 points par bonne réponse).");
  grade(owner, kFourRight);
  const Json saved = resultOf("enregistrer_pdf",
                              {{"document", "corrige"}, {"moduleId", "module2"}, {"action", "partager"}}, owner);
  // The file name is built from the document kind, the module and a fixed suffix. It is the same
  // shape for sharing and for saving.
  EXPECT_EQ(saved["nomFichier"], "corrige-module2-lex.pdf");
  const Json subject = resultOf("enregistrer_pdf",
                                {{"document", "sujet"}, {"moduleId", "module2"}, {"action", "enregistrer"}}, owner);
  EXPECT_EQ(subject["nomFichier"], "sujet-module2-lex.pdf");
}

TEST_F(TrainingCommandsTest, CertificateSavedUnderItsReference) {
  const Json graded = grade(owner, kFourRight);
  // The reference the grading made is the one the certificate view and its file name must carry.
  const std::string reference = graded["resultat"]["reference"];
  const Json view = resultOf("composer_certificat", {{"nature", "certificat"}, {"moduleId", "module2"}}, owner);
  EXPECT_EQ(view["reference"], reference);
  EXPECT_EQ(view["titre"], "CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE");
  EXPECT_EQ(view["note"], 16);
  const Json saved = resultOf("enregistrer_certificat",
                              {{"nature", "certificat"}, {"moduleId", "module2"}, {"action", "enregistrer"}}, owner);
  EXPECT_EQ(saved["nomFichier"], "Certificat-TALMOR-" + reference + ".pdf");
  // The saved file is checked to be a PDF by its leading signature.
  EXPECT_EQ(lexora::testing::readFile(saved["chemin"].get<std::string>()).substr(0, 5), "%PDF-");
  // The diploma asks for all five modules at 14/20, and only module2 has been graded here.
  expectRefusal(call("composer_certificat", {{"nature", "diplome"}}, owner), 400,
                "Diplôme indisponible : les 5 modules doivent d'abord atteindre 14/20.");
}

}  // namespace
}  // namespace lexora::host
