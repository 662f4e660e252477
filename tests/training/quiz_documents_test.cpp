/*
 * Checks the training layer from module definitions to printed output. quizFor builds questions
 * from a module's central object, its first required field and its first document, with fixed
 * wording when a module has neither. trainingDocument turns the same questions into a blank
 * subject or an answer key with a mark out of 20. Certificates and diplomas are checked by
 * rendering their PDF into a temporary folder and reading it back with pdftotext, pdfinfo and
 * pdfimages. The diploma test grades every module in a fresh record store between its two
 * requests, so its refusal and its grant depend on that order.
 */
#include "training/certificates.h"
#include "training/quiz.h"
#include "training/training_documents.h"
#include "training/training_results.h"

#include "core/profile.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace lexora::training {
namespace {

// A module with only an id, a name and a central object: no fields and no documents, so each
// question that needs one uses its default wording.
core::ModuleDefinition bareModule() {
  return core::ModuleDefinition{.id = "module9", .nom = "Registre", .objetCentral = "Entrée du registre"};
}

// Question 1 offers the central object at index 0, while questions 2 and 3 put the required
// field's label and the first document's name at index 1.
TEST(Quiz, QuestionsNameTheModuleItsFirstRequiredFieldAndItsFirstDocument) {
  const core::ModuleDefinition& module = *core::moduleById("module1");
  const auto questions = quizFor(module);
  const std::string name(module.nom);
  EXPECT_EQ(questions[0].enonce, "Quel objet métier principal gère le module « " + name + " » ?");
  EXPECT_EQ(questions[0].options[0], module.objetCentral);
  // Question 2 names the first field flagged obligatoire, not simply the first field; the ASSERT
  // stops the test before end() is dereferenced if module1 has none.
  const auto required = std::find_if(module.champs.begin(), module.champs.end(),
                                     [](const core::FieldDefinition& field) { return field.obligatoire; });
  ASSERT_NE(required, module.champs.end());
  EXPECT_EQ(questions[1].options[1], required->libelle);
  EXPECT_EQ(questions[2].options[1], module.documents.front().nom);
  EXPECT_EQ(questions[3].id, "q4");
  EXPECT_EQ(questions[4].bonneIndex, 1u);
}

TEST(Quiz, ModuleWithoutRequiredFieldOrDocumentFallsBack) {
  core::ModuleDefinition module = bareModule();
  // With no fields, question 2 offers the label Référence; with no documents, question 3 offers a
  // document name built from the module name plus A4.
  EXPECT_EQ(quizFor(module)[1].options[1], "Référence");
  EXPECT_EQ(quizFor(module)[2].options[1], "Document Registre A4");
  EXPECT_EQ(quizFor(module)[2].explication,
            "Chaque fiche ou liste permet d'éditer, d'imprimer et d'enregistrer en PDF A4 « Document Registre A4 ».");
  // Neither field sets obligatoire, yet question 2 now names the first one, so Référence is used
  // only when the module has no fields at all.
  module.champs = {{.cle = "date", .libelle = "Date d'entrée"}, {.cle = "objet", .libelle = "Objet"}};
  EXPECT_EQ(quizFor(module)[1].options[1], "Date d'entrée");
  EXPECT_EQ(quizFor(module)[1].explication,
            "Le champ « Date d'entrée » fait partie des informations métier saisies dans ce module.");
}

// An answer key with no recorded mark (nullopt) still reports 14/20, the threshold, as its
// validated note, and is not signable.
TEST(TrainingDocuments, AnswerKeyOfAModuleNeverEvaluatedShowsFourteen) {
  const auto key = trainingDocument(TrainingNature::Corrige, bareModule(), "Me Nkounkou", std::nullopt, {},
                                    "02/03/2026", documents::Orientation::Portrait);
  EXPECT_EQ(key.titre, "Corrigé officiel d'évaluation — Registre");
  EXPECT_EQ(key.reference, "CORR-LEX-MODULE9");
  EXPECT_FALSE(key.signable);
  // One instructions section, then one section per question, section 1 being question 1; the
  // subject loop below relies on the same layout.
  ASSERT_EQ(key.sections.size(), 6u);
  EXPECT_EQ(key.sections[0].paragraphes[1],
            "Note validée : 14/20 (seuil officiel : 14/20 — 4 points par bonne réponse).");
  // In the key, answer sections use the Juridique frame and mark the right option with [X]; the
  // subject uses no frame and leaves every box as [ ].
  EXPECT_EQ(key.sections[1].encadre, documents::SectionFrame::Juridique);
  EXPECT_EQ(key.sections[1].points[0], "[X] Entrée du registre");
  EXPECT_EQ(key.sections[1].paragraphes[0], "Bonne réponse : Entrée du registre");

  // A recorded mark of 8 replaces the threshold in the key even though it is below 14.
  const auto evaluated = trainingDocument(TrainingNature::Corrige, bareModule(), "Me Nkounkou", 8, {}, "02/03/2026",
                                          documents::Orientation::Portrait);
  EXPECT_EQ(evaluated.sections[0].paragraphes[1],
            "Note validée : 8/20 (seuil officiel : 14/20 — 4 points par bonne réponse).");
}

// Even with a mark of 16 supplied, the subject shows no answer: question sections are unframed,
// have no paragraph, and each option starts with an empty box.
TEST(TrainingDocuments, SubjectHasEmptyBoxesAndNoAnswer) {
  const auto subject = trainingDocument(TrainingNature::Sujet, bareModule(), "Me Nkounkou", 16, {}, "02/03/2026",
                                        documents::Orientation::Portrait);
  EXPECT_EQ(subject.titre, "Sujet d'évaluation officielle — Registre");
  // The subtitle depends on the application profile's name, so it is built from appProfile()
  // rather than written out.
  EXPECT_EQ(subject.sousTitre, std::string(core::appProfile().nom) + " · Formation hors ligne certifiante");
  EXPECT_EQ(subject.reference, "SUJ-LEX-MODULE9");
  EXPECT_EQ(subject.sections[0].titre, "Consignes de l'évaluation (/20)");
  EXPECT_EQ(subject.sections[0].paragraphes[0], "Apprenant : Me Nkounkou · Module : Registre (Entrée du registre).");
  for (std::size_t k = 1; k < subject.sections.size(); ++k) {
    EXPECT_EQ(subject.sections[k].encadre, documents::SectionFrame::None);
    EXPECT_TRUE(subject.sections[k].paragraphes.empty());
    for (const std::string& point : subject.sections[k].points) EXPECT_TRUE(point.starts_with("[ ] ")) << point;
  }
  // Names follow nature-moduleId-lex.pdf, with the accent dropped from the answer key's nature.
  EXPECT_EQ(trainingFileName(TrainingNature::Sujet, "module2"), "sujet-module2-lex.pdf");
  EXPECT_EQ(trainingFileName(TrainingNature::Corrige, "module2"), "corrige-module2-lex.pdf");
}

// Runs a shell command through popen and returns all it wrote to stdout, read in 4096-byte chunks.
// It returns an empty string if the pipe cannot open and ignores the exit status, so a missing
// tool shows up as missing text rather than an error.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The certificate's PDF as pdftotext reads it (text kept in reading order,
// lines joined so that a wrapped body reads whole).
std::string certificateText(const documents::Certificate& certificate) {
  lexora::testing::TempDir dir;
  const auto pdf = documents::renderCertificatePdf(certificate);
  EXPECT_TRUE(pdf.ok()) << (pdf.ok() ? "" : pdf.error());
  if (!pdf.ok()) return {};
  const auto path = (dir.path() / "certificat.pdf").string();
  // The temporary ofstream is flushed and closed at the end of this statement, so the file is
  // complete before pdftotext reads it.
  std::ofstream(path, std::ios::binary) << *pdf;
  std::string text = run("pdftotext '" + path + "' -");
  // Newlines become spaces so that a phrase wrapped over two lines is still found by a single
  // find.
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  // pdfinfo and pdfimages output is appended after the text, unchanged, so tests can check page
  // count and creation date in the same string.
  return text + "\n" + run("pdfinfo '" + path + "'") + run("pdfimages -list '" + path + "'");
}

TEST(Certificates, PdfCarriesTheTitleTheLearnerTheBodyAndTheBrand) {
  const documents::Certificate certificate{.kind = documents::CertificateKind::Certificat,
                                           .apprenant = "Me Nkounkou",
                                           .module = "Consultations juridiques",
                                           .note = 16,
                                           .dateReussite = "02/03/2026",
                                           .dateDelivrance = "02/03/2026",
                                           .reference = "CERT-LEX-MODULE3-4821"};
  // Both orientations must carry every expected line, so a layout change cannot drop one of them
  // in a single orientation.
  for (const auto orientation : {documents::Orientation::Portrait, documents::Orientation::Landscape}) {
    documents::Certificate oriented = certificate;
    oriented.orientation = orientation;
    const std::string text = certificateText(oriented);
    for (const std::string& expected : std::vector<std::string>{"CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE", "Décerné à", "Me Nkounkou", "Réf. : CERT-LEX-MODULE3-4821",
          "Réussite : 02/03/2026", "Délivré le : 02/03/2026", "avec la note vérifiée de 16/20 (seuil requis : 14/20).",
          "Module validé", "Consultations juridiques — Note 16/20", "Fait à Brazzaville, le 02/03/2026",
          "POUR TALMOR", "Le Manager", std::string(core::managerName), "WhatsApp officiel : +242 06 600 00 00",
          "Réf. CERT-LEX-MODULE3-4821 · Page 1 sur 1", "Pages:           1",
          // Dated by its day of issue: the same certificate gives the same bytes all day.
          "CreationDate:    Mon Mar  2 00:00:00 2026 UTC"}) {
      // On failure the whole extracted text is printed, to show what was found instead.
      EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
  }
  // The file name is built from the kind and the reference, not from the learner.
  EXPECT_EQ(documents::certificateFileName(certificate), "Certificat-TALMOR-CERT-LEX-MODULE3-4821.pdf");
}

TEST(Certificates, SignatureLinesFollowTheCertificatesCityAndDateOfIssue) {
  const documents::Certificate certificate{.kind = documents::CertificateKind::Diplome,
                                           .apprenant = "Me Nkounkou",
                                           .dateReussite = "02/03/2026",
                                           .dateDelivrance = "05/03/2026",
                                           .reference = "DIPL-LEX-0001",
                                           .city = "Pointe-Noire"};
  const std::string text = certificateText(certificate);
  // The signature line is dated by dateDelivrance, not dateReussite, and names the certificate's
  // own city.
  EXPECT_NE(text.find("Fait à Pointe-Noire, le 05/03/2026"), std::string::npos) << text;
  // The given city replaces the default city completely; it does not appear elsewhere in the text.
  EXPECT_EQ(text.find("Brazzaville"), std::string::npos) << text;
  const nlohmann::json view = documents::certificateToJson(certificate);
  // The JSON view carries the same city under marque.ville.
  EXPECT_EQ(view["marque"]["ville"], "Pointe-Noire");
}

TEST(Certificates, DiplomaNeedsEveryModulePassed) {
  lexora::testing::TempDir dir;
  auto store = store::RecordStore::open(dir.path());
  ASSERT_TRUE(store.ok());
  const auto now = core::systemNow();
  // In a fresh store no module is graded yet, so the diploma is refused.
  const auto refused = diploma(**store, "Me Nkounkou", std::nullopt, documents::Orientation::Portrait, now);
  EXPECT_FALSE(refused.ok());
  for (const core::ModuleDefinition& module : core::modules()) {
    // The answers match the positions seen above: index 0 for question 1 and index 1 for questions
    // 2, 3 and 5. Every grading must succeed for the diploma that follows.
    ASSERT_TRUE(gradeQuiz(**store, "Me Nkounkou", module, {0, 1, 1, 0, 1}, now).ok());
  }
  const auto granted = diploma(**store, "Me Nkounkou", "DIPL-LEX-0042", documents::Orientation::Portrait, now);
  ASSERT_TRUE(granted.ok()) << granted.error();
  EXPECT_EQ(granted->reference, "DIPL-LEX-0042");
  EXPECT_EQ(documents::certificateFileName(*granted), "Diplome-TALMOR-DIPL-LEX-0042.pdf");
  // A requested reference without the DIPL-LEX- prefix is not used; the builder supplies its own
  // reference with that prefix.
  const auto forged = diploma(**store, "Me Nkounkou", "CERT-LEX-X", documents::Orientation::Portrait, now);
  ASSERT_TRUE(forged.ok());
  EXPECT_TRUE(forged->reference.starts_with("DIPL-LEX-")) << forged->reference;
  const std::string text = certificateText(*granted);
  EXPECT_NE(text.find("DIPLÔME OFFICIEL TALMOR DE FIN DE FORMATION"), std::string::npos) << text;
  EXPECT_NE(text.find("Parcours validé"), std::string::npos) << text;
  // The body states how many modules the course counts.
  EXPECT_NE(text.find("l'ensemble des 5 modules"), std::string::npos) << text;
}

TEST(Certificates, CertificateWithoutStoredRowTakesItsDefaults) {
  lexora::testing::TempDir dir;
  auto store = store::RecordStore::open(dir.path());
  ASSERT_TRUE(store.ok());
  const auto certificate = moduleCertificate(**store, "Me Nkounkou", *core::moduleById("module2"),
                                             documents::Orientation::Portrait, core::systemNow());
  ASSERT_TRUE(certificate.ok());
  // With no stored grading row for module2, the certificate defaults to 16/20 and to a reference
  // built from the module id alone.
  EXPECT_EQ(certificate->note, 16);
  EXPECT_EQ(certificate->reference, "CERT-LEX-MODULE2");
  // The printed body of this defaulted certificate leaves out the threshold phrase.
  EXPECT_EQ(documents::certificateBody(*certificate, documents::CertificateRendition::Print).find("seuil requis"),
            std::string::npos);
}

}  // namespace
}  // namespace lexora::training
