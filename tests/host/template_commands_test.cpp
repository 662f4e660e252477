/*
 * Exercises the template commands end to end through the real app server: adding a .docx or .odt
 * template, listing it with the placeholders it holds, removing it, and making a document from it
 * for one stored record. Each call expected to succeed goes through describedResult, which also
 * checks the answer against the shape host_api.json gives for that command. Documents that are
 * made are read back from disk as archives so the filled XML can be searched. The launches the
 * fixture records show what was opened or converted. Refusals cover an archive path leaving the
 * document, bad file names, a record of the other mode and an unknown template.
 */
#include "host/answer_shape.h"
#include "host/app_server_fixture.h"

#include "core/profile.h"
#include "templates/template_archive.h"
#include "templates/template_fixtures.h"
#include "support/vectors.h"

#include <algorithm>

namespace lexora::host {
namespace {

// A letter whose client placeholder Word split over two runs, with the file's
// reference in a table, a question, an unknown placeholder and the
// organisation in the header.
std::string letterTemplate() {
  // The first run closes in the middle of the client placeholder, so the expectations below hold
  // only if placeholder text is joined across adjacent runs, even when the first run carries its
  // own bold property. The last argument is the header content.
  return lexora::testing::docxTemplate(
      R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Cher {{Client /</w:t></w:r><w:r><w:t> Justiciable}},</w:t></w:r></w:p>)"
      R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>{{code_dossier}}</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"
      R"(<w:p><w:r><w:t>Objet : {{?Objet du courrier}} {{signature_manuscrite}}</w:t></w:r></w:p>)",
      "<w:p><w:r><w:t>{{cabinet.nom}}</w:t></w:r></w:p>");
}

// Joins every entry under word/, which covers the body and the header, so one search finds a
// filled value wherever it landed. When the archive cannot be read, the failure is recorded and an
// empty string is returned, so the later find checks fail instead of dereferencing nothing.
std::string documentXml(const std::filesystem::path& file) {
  const auto entries = templates::readArchive(lexora::testing::readFile(file));
  EXPECT_TRUE(entries) << file;
  if (!entries) return {};
  std::string all;
  for (const auto& entry : *entries) {
    if (entry.name.starts_with("word/")) all += entry.data;
  }
  return all;
}

class TemplateCommandsTest : public lexora::testing::OwnerWithExamplesTest {
 protected:
  // The answer of a call expected to succeed, in the shape host_api.json gives.
  Json describedResult(const std::string& name, const Json& arguments) {
    // shapeMismatch gives nullopt when the result matches the "reponse" shape of this command
    // under "commandes", with named types taken from the "types" group. The command name is
    // streamed so a failure says which command broke. The result is returned even on mismatch, so
    // the test can go on checking its fields.
    const Json result = resultOf(name, arguments, owner);
    const Json& described = lexora::testing::vectorGroup("host_api.json", "commandes").at(name).at("reponse");
    EXPECT_EQ(lexora::testing::shapeMismatch(result, described, lexora::testing::vectorGroup("host_api.json", "types")),
              std::nullopt)
        << name;
    return result;
  }
  Json addTemplate(const std::string& name, const std::string& bytes) {
    // The bytes are first deposited for the owner, and the command receives the deposit, not the
    // bytes.
    return describedResult("ajouter_modele", {{"depot", depositOf(bytes, owner)}, {"nomFichier", name}});
  }
  Json createDocument(const std::string& moduleId, const std::string& id, const std::string& templateName,
                      const Json& answers, bool pdf = false) {
    // Always in real mode (entrainement false). The record is chosen by moduleId and id, and
    // answers maps question texts to values.
    return describedResult("creer_document_modele",
                           {{"moduleId", moduleId}, {"id", id}, {"entrainement", false}, {"modele", templateName},
                            {"reponses", answers}, {"pdf", pdf}});
  }
};

TEST_F(TemplateCommandsTest, ATemplateIsAddedListedWithItsPlaceholdersAndRemoved) {
  EXPECT_EQ(addTemplate("Lettre au client.docx", letterTemplate())["message"], "Modèle ajouté : Lettre au client.docx.");
  // Templates are kept in a Modèles subfolder of the application folder inside the documents
  // folder.
  const std::filesystem::path folder = documents() / core::applicationFolderName() / "Modèles";
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "Lettre au client.docx"));

  const Json listed = describedResult("lister_modeles", Json::object());
  EXPECT_EQ(listed["dossier"], folder.string());
  ASSERT_EQ(listed["modeles"].size(), 1u);
  const Json& letter = listed["modeles"][0];
  EXPECT_EQ(letter["nom"], "Lettre au client.docx");
  EXPECT_EQ(letter["format"], "docx");
  // Known placeholders come in order of appearance, as written: the split client placeholder is
  // joined into one name, and the question keeps its leading ?. signature_manuscrite is reported
  // apart as unknown, and questions lists the question text without the ?.
  EXPECT_EQ(letter["connus"], Json({"Client / Justiciable", "code_dossier", "?Objet du courrier", "cabinet.nom"}));
  EXPECT_EQ(letter["inconnus"], Json({"signature_manuscrite"}));
  EXPECT_EQ(letter["questions"], Json({"Objet du courrier"}));

  describedResult("retirer_modele", {{"nom", "Lettre au client.docx"}});
  // After removal, the list is empty again.
  EXPECT_TRUE(resultOf("lister_modeles", Json::object(), owner)["modeles"].empty());
}

TEST_F(TemplateCommandsTest, HostileOrMisnamedTemplatesAreRefused) {
  // The file name a.docx is acceptable, so this refusal comes from the archive content: an entry
  // named ../evil.xml would resolve outside the document.
  expectRefusal(call("ajouter_modele",
                     {{"depot", depositOf(lexora::testing::zipped({{"../evil.xml", "<a/>"}}), owner)}, {"nomFichier", "a.docx"}},
                     owner),
                400, "Modèle refusé : un chemin de l'archive sort du document.");
  // Each name is refused for its own reason: a parent path, a leading dot, a wrong extension, and
  // a folder part ahead of an otherwise valid .odt name.
  for (const std::string name : {"../a.docx", ".cache.docx", "lettre.pdf", "dos/a.odt"}) {
    expectRefusal(call("ajouter_modele", {{"depot", depositOf(letterTemplate(), owner)}, {"nomFichier", name}}, owner), 400,
                  "Nom de modèle invalide : un fichier .docx ou .odt est attendu.");
  }
  // None of the refused adds left a template behind.
  EXPECT_TRUE(resultOf("lister_modeles", Json::object(), owner)["modeles"].empty());
}

TEST_F(TemplateCommandsTest, ADocumentIsMadeFromAFileSavedOpenedAndJournaled) {
  addTemplate("Lettre au client.docx", letterTemplate());
  // Only the question is answered here. Record fields fill the client and the file reference, and
  // the organisation name fills the header.
  const Json made = createDocument("module1", "ex-module1-1", "Lettre au client.docx", {{"Objet du courrier", "Relance"}});

  // The saved name is the record's file reference, " - ", then the template name. It lands
  // directly in the application folder, not in Modèles.
  const std::filesystem::path saved = documents() / core::applicationFolderName() / "DOS-LEX-2026-01 - Lettre au client.docx";
  EXPECT_EQ(made["chemin"], saved.string());
  EXPECT_EQ(made["inconnus"], Json({"signature_manuscrite"}));
  EXPECT_EQ(made["message"], "Document créé : " + saved.string() +
                                 ". Repères inconnus laissés tels quels : {{signature_manuscrite}}.");
  const std::string xml = documentXml(saved);
  // The > and < around the values show each one is the whole text of its run, so the split
  // placeholder became a single run. The last value is searched in the header part.
  for (const std::string_view expected : {">Cher M. Serge Mabiala<", ">DOS-LEX-2026-01<", "Objet : Relance {{signature_manuscrite}}",
                                          ">Cabinet<"}) {
    EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;
  }
  {
    // launched is filled by the fixture's launcher callback under launchedMutex, so it is read
    // under the same lock.
    std::lock_guard lock(launchedMutex);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", saved.string()}));
  }
  // The journal entry names the record's file reference as target and the template name as
  // details.
  const Json journal = resultOf("lire_journal", Json::object(), owner);
  EXPECT_EQ(journal[0]["action"], "DOCUMENT_MODELE");
  EXPECT_EQ(journal[0]["cible"], "DOS-LEX-2026-01");
  EXPECT_EQ(journal[0]["details"], "Lettre au client.docx");
}

TEST_F(TemplateCommandsTest, AHearingReadsItsLinkedFileAndAsksForThePdf) {
  // In an ODT template, dossier.* placeholders read the file record linked to the hearing, while
  // code_audience is the hearing's own field.
  addTemplate("Convocation.odt",
              lexora::testing::odtTemplate("<text:p>{{code_audience}} pour {{dossier.client_nom}} ({{dossier.code_dossier}})</text:p>"));
  const Json hearings = resultOf("lire_table", {{"moduleId", "module2"}, {"entrainement", false}}, owner);
  const auto hearing = std::ranges::find_if(hearings, [](const Json& row) { return row["id"] == "ex-module2-1"; });
  ASSERT_NE(hearing, hearings.end());
  // The hearing's code is read from its stored row and is then expected both in the filled text
  // and in the file name.
  const std::string reference = (*hearing)["code_audience"];

  const Json made = createDocument("module2", "ex-module2-1", "Convocation.odt", Json::object(), true);
  const auto entries = templates::readArchive(lexora::testing::readFile(made["chemin"].get<std::string>()));
  ASSERT_TRUE(entries);
  // An ODT document's body is the content.xml entry.
  const auto content = std::ranges::find(*entries, "content.xml", &templates::ArchiveEntry::name);
  ASSERT_NE(content, entries->end());
  EXPECT_NE(content->data.find(reference + " pour M. Serge Mabiala (DOS-LEX-2026-01)"), std::string::npos) << content->data;
  // For a hearing, the file name starts with the hearing's own code, not the file reference.
  EXPECT_EQ(made["nomFichier"], reference + " - Convocation.odt");
  EXPECT_TRUE(made["pdf"]);
  std::lock_guard lock(launchedMutex);
  // The PDF conversion is the second launch recorded.
  ASSERT_EQ(launched.size(), 2u);
  EXPECT_TRUE(launched[1][0].ends_with("soffice"));
  // The comparison starts at index 2, so the argument at index 1 is left unchecked. The PDF is
  // written beside the made document in the application folder.
  EXPECT_EQ(std::vector<std::string>(launched[1].begin() + 2, launched[1].end()),
            (std::vector<std::string>{"--headless", "--convert-to", "pdf", "--outdir",
                                      (documents() / core::applicationFolderName()).string(), made["chemin"]}));
}

TEST_F(TemplateCommandsTest, ARecordOfTheOtherModeOrAMissingTemplateIsRefused) {
  addTemplate("Lettre.docx", letterTemplate());
  // The record exists in real mode only, so asking for it with entrainement true finds no record,
  // even though the template exists.
  expectRefusal(call("creer_document_modele",
                     {{"moduleId", "module1"}, {"id", "ex-module1-1"}, {"entrainement", true}, {"modele", "Lettre.docx"},
                      {"reponses", Json::object()}, {"pdf", false}},
                     owner),
                400, "Enregistrement introuvable.");
  // An unknown template is refused with its name in the message.
  expectRefusal(call("creer_document_modele",
                     {{"moduleId", "module1"}, {"id", "ex-module1-1"}, {"entrainement", false}, {"modele", "Autre.docx"},
                      {"reponses", Json::object()}, {"pdf", false}},
                     owner),
                400, "Modèle introuvable : Autre.docx.");
}

}  // namespace
}  // namespace lexora::host
