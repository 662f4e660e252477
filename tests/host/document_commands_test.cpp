/*
 * Drives the document, PDF, journal and CSV commands through the app server fixture, where the
 * owner "Maître" holds the session `owner` and the examples are loaded. Each request is a JSON
 * body sent by name with a session token: call returns the raw reply, resultOf the result, and
 * compose wraps composer_document. Tests check the fields of the described document, the PDF saved
 * under documents() with the text pdftotext finds in it, which actions start an opener as recorded
 * in `launched`, refusals with their HTTP status and French message, and CSV files that go out
 * through exporter_csv and come back in through a deposit and importer_csv.
 */
#include "host/app_server_fixture.h"

#include "core/dates.h"
#include "core/profile.h"
#include "documents/csv_format.h"
#include "store/database.h"

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace lexora::host {
namespace {

using lexora::testing::HttpReply;
using lexora::testing::kLocked;
using lexora::testing::kRefusedForRole;


// The document and journal commands through the real app server, with the
// owner "Maître" signed in and the examples loaded.
class DocumentCommandsTest : public lexora::testing::OwnerWithExamplesTest {
 protected:
  Json compose(const Json& request, const std::string& session) {
    return resultOf("composer_document", request, session);
  }

  // Creates an account with the given role and unlocks it with PIN 654321, so storeAccount must
  // give accounts that PIN.
  std::string sessionOf(const std::string& identifiant, const std::string& role) {
    storeAccount(identifiant, role);
    return resultOf("deverrouiller", {{"identifiant", identifiant}, {"pin", "654321"}}, "")["session"];
  }
};

// A module4 request outside training mode; callers change the type, the ids and extra keys.
Json moduleRequest(const std::string& kind, const Json& ids) {
  return {
      {"document", "module"}, {"moduleId", "module4"}, {"typeDocument", kind}, {"ids", ids}, {"entrainement", false}};
}

TEST_F(DocumentCommandsTest, RecordSheetOfTheFirstFeeAgreementExample) {
  Json request = moduleRequest("fiche", Json::array({"ex-module4-1"}));
  request["orientation"] = "portrait";
  request["titre"] = "Convention d'honoraires";
  // The date is taken before and after, so a run that crosses midnight still matches one of the
  // two.
  const auto before = core::businessDate(std::chrono::system_clock::now());
  const Json sheet = compose(request, owner);
  const auto after = core::businessDate(std::chrono::system_clock::now());

  EXPECT_EQ(sheet["typeDocument"], "fiche");
  EXPECT_EQ(sheet["titre"], "Convention d'honoraires");
  EXPECT_EQ(sheet["reference"], "HON-LEX-01");
  EXPECT_EQ(sheet["orientation"], "portrait");
  EXPECT_TRUE(sheet["dateDocument"] == before || sheet["dateDocument"] == after) << sheet["dateDocument"];
  EXPECT_EQ(sheet["structure"]["nomOrganisme"], "Cabinet");
  EXPECT_EQ(sheet["pairesFiche"].size(), 10u);
  EXPECT_EQ(sheet["mentionSommeEnLettres"], "Deux cent mille francs CFA");
}

// What pdftotext reads in a saved PDF.
std::string pdfText(const std::filesystem::path& file) {
  // Runs pdftotext in layout mode to standard output with errors merged, so a failing file puts
  // its error text into the message of the failing check.
  std::string text;
  FILE* pipe = ::popen(("pdftotext -layout '" + file.string() + "' - 2>&1").c_str(), "r");
  if (pipe == nullptr) return text;
  char chunk[4096];
  while (const std::size_t size = std::fread(chunk, 1, sizeof chunk, pipe)) text.append(chunk, size);
  ::pclose(pipe);
  return text;
}

// Saving and opening add a thirteen-digit suffix to the name, sharing does not, and only "ouvrir"
// launches a program, with the file path as its last argument.
TEST_F(DocumentCommandsTest, PdfIsSavedUnderItsNameAndOpenedOnlyWhenAsked) {
  struct Case {
    Json request;
    std::string action;
    std::string namePattern;
    bool opened;
    std::string text;
  };
  Json sheet = moduleRequest("fiche", Json::array({"ex-module4-1"}));
  sheet["orientation"] = "portrait";
  Json blank = moduleRequest("vierge", Json::array());
  blank["orientation"] = "landscape";
  const Case cases[] = {
      {sheet, "enregistrer", "module4-portrait-[0-9]{13}\\.pdf", false,
       "Arrêté le présent document à la somme de : Deux cent mille francs CFA."},
      {sheet, "ouvrir", "module4-portrait-[0-9]{13}\\.pdf", true, "CONVENTION D'HONORAIRES"},
      {sheet, "partager", "module4-portrait\\.pdf", false, "HON-LEX-01"},
      {blank, "enregistrer", "fiche-vierge-module4-landscape-[0-9]{13}\\.pdf", false, "Reporté"},
      {{{"document", "synthese"}}, "enregistrer", "Synthese-lex-portrait\\.pdf", false, "SYN-LEX"},
      {{{"document", "journal"}, {"verifie", true}}, "partager", "Journal-Audit-SHA256-lex-landscape\\.pdf",
       false, "Chaîne SHA-256 intacte"},
      {{{"document", "equipe"}}, "enregistrer", "Equipe-WiFi-lex-portrait\\.pdf", false,
       "Serveur Wi-Fi local arrêté"},
      {{{"document", "guide"}, {"orientation", "landscape"}}, "enregistrer", "Guide-Aide-lex\\.pdf", false,
       "Manuel pratique pas-à-pas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action + " " + c.request.dump());
    // Cleared for each case, so `launched` counts only this case's launches.
    launched.clear();
    Json request = c.request;
    request["action"] = c.action;
    const Json saved = resultOf("enregistrer_pdf", request, owner);
    const std::string name = saved["nomFichier"];
    EXPECT_TRUE(std::regex_match(name, std::regex(c.namePattern))) << name;
    const std::filesystem::path file = saved["chemin"].get<std::string>();
    // Every PDF goes into the application folder under documents(), under the name returned.
    EXPECT_EQ(file, documents() / core::applicationFolderName() / name);
    EXPECT_NE(pdfText(file).find(c.text), std::string::npos) << pdfText(file);
    EXPECT_EQ(launched.size(), c.opened ? 1u : 0u);
    if (c.opened && !launched.empty()) {
      EXPECT_EQ(launched[0].back(), file.string());
    }
  }
}

// A bad action (400) and a role refusal (403) both come before anything is written: the documents
// folder is never created.
TEST_F(DocumentCommandsTest, PdfRequestsAreCheckedBeforeAnythingIsWritten) {
  Json unknownAction = moduleRequest("fiche", Json::array({"ex-module4-1"}));
  unknownAction["action"] = "imprimer";
  expectRefusal(call("enregistrer_pdf", unknownAction, owner), 400,
                "Action inconnue : enregistrer, ouvrir ou partager attendue.");
  const std::string reader = sessionOf("lecteur1", "lecteur");
  expectRefusal(call("enregistrer_pdf", {{"document", "journal"}, {"action", "enregistrer"}}, reader), 403,
                kRefusedForRole);
  EXPECT_FALSE(std::filesystem::exists(documents()));
}

TEST_F(DocumentCommandsTest, ListKeepsTheOrderGivenAndSkipsUnknownIds) {
  // A training record that a normal-mode list must leave out.
  const Json training = resultOf("enregistrer_fiche",
                                 {{"moduleId", "module4"},
                                  {"fiche", {{"code_convention", "FORM-1"}, {"montant_verse", 5}}},
                                  {"entrainement", true}},
                                 owner);
  // The ids hold an unknown id, the training record and ex-module4-3 twice; only two rows come
  // back, in the order first given.
  Json request =
      moduleRequest("liste", Json::array({"ex-module4-3", "inconnu", "ex-module4-1", training["id"], "ex-module4-3"}));
  // Column and cell alignment requests; "milieu" comes back as "middle", and the cell rule applies
  // only to row ex-module4-1.
  request["alignement"] = {{"colonnes", {{"client_dossier", {{"h", "right"}, {"v", "milieu"}}}}},
                           {"cellules", {{"ex-module4-1::client_dossier", {{"h", "center"}}}}},
                           {"densiteGlobale", "serre"}};
  const Json list = compose(request, owner);
  EXPECT_EQ(list["orientation"], "landscape") << "a list is recommended in landscape";
  EXPECT_EQ(list["titre"], "État — Conventions d'honoraires & Provisions");
  ASSERT_EQ(list["lignes"].size(), 2u);
  EXPECT_EQ(list["lignes"][0][0], "HON-LEX-03");
  EXPECT_EQ(list["lignes"][1][0], "HON-LEX-01");
  EXPECT_EQ(list["ligneTotaux"][0], "TOTAL (2)");
  // The table density is "normal" even though "serre" was asked for globally.
  EXPECT_EQ(list["densiteTableau"], "normal");
  EXPECT_EQ(list["alignementsEntetes"][2], Json({{"h", "right"}, {"v", "middle"}, {"pad", "normal"}}));
  EXPECT_EQ(list["alignements"][2], "right");
  EXPECT_TRUE(list["alignementsCellules"][0].is_null()) << "every cell of that row aligns as its column";
  EXPECT_EQ(list["alignementsCellules"][1][2]["h"], "center");

  // The training mode sees its own records only.
  request["entrainement"] = true;
  const Json practice = compose(request, owner);
  ASSERT_EQ(practice["lignes"].size(), 1u);
  EXPECT_EQ(practice["lignes"][0][0], "FORM-1");
}

TEST_F(DocumentCommandsTest, BlankFormNeedsNoRecords) {
  // Without an "ids" key, a blank form still gets 10 empty rows and cannot be signed.
  Json request = moduleRequest("vierge", Json::array());
  request.erase("ids");
  const Json form = compose(request, owner);
  EXPECT_EQ(form["typeDocument"], "vierge");
  EXPECT_EQ(form["orientation"], "landscape");
  EXPECT_EQ(form["lignes"].size(), 10u);
  EXPECT_EQ(form["signable"], false);
}

TEST_F(DocumentCommandsTest, SynthesisCountsEveryModule) {
  const Json report = compose({{"document", "synthese"}}, owner);
  EXPECT_EQ(report["orientation"], "portrait");
  EXPECT_EQ(report["reference"], "SYN-LEX");
  EXPECT_EQ(report["titre"], "Rapport de synthèse — Cabinet");
  // The synthesis counts the 15 example records over all modules.
  EXPECT_EQ(report["pairesFiche"][2]["valeur"], "15 dossier(s)");
  EXPECT_EQ(report["ligneTotaux"], Json::array({"TOTAL GÉNÉRAL", "", "15", ""}));
}

TEST_F(DocumentCommandsTest, TeamDocumentListsTheAccountsForTheOwnerOnly) {
  const std::string manager = sessionOf("Gestionnaire", "gestionnaire");
  const Json team = compose({{"document", "equipe"}}, owner);
  EXPECT_EQ(team["orientation"], "portrait");
  EXPECT_EQ(team["reference"], "EQP-LEX");
  EXPECT_EQ(team["titre"], "État des accès d'équipe & partage Wi-Fi local");
  EXPECT_EQ(team["sousTitre"], "Serveur Wi-Fi local arrêté");
  const Json rows = team["lignes"];
  ASSERT_EQ(rows.size(), 2u);
  // The order of the two accounts is not fixed, so the owner's row is found by looking at the
  // first one.
  const bool ownerFirst = rows[0][0] != "Gestionnaire";
  EXPECT_EQ(rows[ownerFirst ? 0 : 1], Json::array({"Maître", "Maître", "Propriétaire", "—", "Actif"}));
  EXPECT_EQ(rows[ownerFirst ? 1 : 0],
            Json::array({"Gestionnaire", "Gestionnaire", "Gestionnaire", "Personnalisé", "Actif"}));
  // A manager can neither compose nor share the team document.
  expectRefusal(call("composer_document", {{"document", "equipe"}}, manager), 403, kRefusedForRole);
  expectRefusal(call("enregistrer_pdf", {{"document", "equipe"}, {"action", "partager"}}, manager), 403,
                kRefusedForRole);
}

TEST_F(DocumentCommandsTest, GuideIsPrintedForEveryRoleInPortraitAtFirst) {
  const std::string reader = sessionOf("lecteur1", "lecteur");
  // A reader can print the guide: portrait, not signable, 8 sections.
  const Json guide = compose({{"document", "guide"}}, reader);
  EXPECT_EQ(guide["orientation"], "portrait");
  EXPECT_EQ(guide["reference"], "AIDE-LEX");
  EXPECT_EQ(guide["signable"], false);
  EXPECT_EQ(guide["sections"].size(), 8u);
  EXPECT_EQ(guide["sections"][0]["encadre"], "simple");
}

TEST_F(DocumentCommandsTest, BadRequestsAreRefusedWithAFrenchMessage) {
  struct Case {
    Json body;
    std::string message;
  };
  const Json sheet = moduleRequest("fiche", Json::array({"ex-module4-1"}));
  const auto with = [&](const char* key, const Json& value) {
    Json body = sheet;
    body[key] = value;
    return body;
  };
  const auto without = [&](const char* key) {
    Json body = sheet;
    body.erase(key);
    return body;
  };
  // Each malformed body gives 400 with its exact message; orientation is case-sensitive, so
  // "Portrait" is refused. The limits are 100000 ids and a title of 300 characters.
  const Case cases[] = {
      {Json::object(), "Argument manquant ou invalide : document (texte attendu)."},
      {{{"document", "contrat"}}, "Document inconnu : module, synthese, journal, equipe, sujet, corrige ou guide attendu."},
      {with("orientation", "paysage"), "Orientation inconnue : portrait ou landscape attendue."},
      {{{"document", "synthese"}, {"orientation", "Portrait"}},
       "Orientation inconnue : portrait ou landscape attendue."},
      {with("orientation", 1), "Argument manquant ou invalide : orientation (texte attendu)."},
      {with("typeDocument", "contrat"), "Type de document inconnu : fiche, liste ou vierge attendu."},
      {without("typeDocument"), "Argument manquant ou invalide : typeDocument (texte attendu)."},
      {without("moduleId"), "Argument manquant ou invalide : moduleId (texte attendu)."},
      {without("entrainement"), "Argument manquant ou invalide : entrainement (booléen attendu)."},
      {with("moduleId", "module9"), "Module inconnu : module9."},
      {with("ids", Json::array({1})), "Argument manquant ou invalide : ids (liste de textes attendue)."},
      {with("ids", Json(std::vector<std::string>(100001, "x"))),
       "Trop d'enregistrements pour un document : 100000 au plus."},
      {with("titre", std::string(301, 'T')), "Titre trop long : 300 caractères au plus."},
      {with("alignement", "gauche"), "Argument manquant ou invalide : alignement (objet attendu)."},
      {{{"document", "journal"}, {"verifie", "oui"}}, "Argument manquant ou invalide : verifie (booléen attendu)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.dump().substr(0, 200));
    expectRefusal(call("composer_document", c.body, owner), 400, c.message);
  }
  // A title at the bound, counted in characters, passes.
  std::string accented;
  // 300 "é" take 600 bytes and are still accepted, so the title limit counts characters, not
  // bytes.
  for (int k = 0; k < 300; ++k) accented += "é";
  EXPECT_EQ(compose(with("titre", accented), owner)["titre"], accented);
}

TEST_F(DocumentCommandsTest, JournalIsListedNewestFirstAndVerified) {
  // With the 90 entries added the total is 92, so two entries were already there before.
  for (int k = 0; k < 90; ++k)
    ASSERT_TRUE(store->appendJournal("Maître", "CREATION", "t:" + std::to_string(k), "v").ok());
  const Json entries = resultOf("lire_journal", Json::object(), owner);
  // lire_journal returns the 80 newest entries, newest first: t:89 down to t:10.
  ASSERT_EQ(entries.size(), 80u);
  EXPECT_EQ(entries[0]["cible"], "t:89");
  EXPECT_EQ(entries[79]["cible"], "t:10");
  EXPECT_EQ(entries[0]["hash_courant"].get<std::string>().size(), 64u);

  EXPECT_EQ(resultOf("verifier_journal", Json::object(), owner),
            Json({{"intact", true}, {"total", 92}, {"message", "Chaîne SHA-256 intacte (92 entrées)."}}));
  const Json document = compose({{"document", "journal"}, {"verifie", true}}, owner);
  EXPECT_EQ(document["orientation"], "landscape");
  EXPECT_EQ(document["reference"], "AUD-LEX");
  EXPECT_EQ(document["sousTitre"], "Chaîne SHA-256 intacte (92 entrées).");
  ASSERT_EQ(document["lignes"].size(), 80u);
  EXPECT_EQ(document["lignes"][0][3], "t:89");
  // The document shows the first 16 hex characters of each 64-character hash.
  EXPECT_EQ(document["lignes"][0][4], entries[0]["hash_courant"].get<std::string>().substr(0, 16));
  // Without "verifie" the subtitle counts operations instead of reporting the chain check.
  EXPECT_EQ(compose({{"document", "journal"}, {"orientation", "portrait"}}, owner)["sousTitre"],
            "80 opération(s) horodatées et scellées");

  // An entry edited by hand is found at its place in the chain.
  Json edited = store->readJournal().value()[5];
  edited["details"] = "falsifié";
  {
    auto database = store::Database::open(folder.path() / "donnees" / store::RecordStore::fileName()).value();
    // The raw SQL update stores the edited JSON without recomputing its hash.
    auto update = database->statement("UPDATE journal SET donnees = ?1 WHERE cle = ?2");
    update->bind(1, edited.dump()).bind(2, edited["id"].get<std::string>());
    update->run();
  }
  EXPECT_EQ(
      resultOf("verifier_journal", Json::object(), owner),
      Json({{"intact", false}, {"total", 92}, {"anomalieIndex", 5}, {"message", "Anomalie détectée à l'index 5."}}));
}

TEST_F(DocumentCommandsTest, RolesAndSessionsAreChecked) {
  const std::string reader = sessionOf("Lecteur", "lecteur");
  const std::string operatorSession = sessionOf("Opérateur", "operateur");
  const std::string manager = sessionOf("Gestionnaire", "gestionnaire");
  const Json journalDocument = {{"document", "journal"}};

  // Readers and operators are refused every journal command but can still compose the synthesis
  // and module lists.
  for (const std::string& session : {reader, operatorSession}) {
    expectRefusal(call("composer_document", journalDocument, session), 403, kRefusedForRole);
    expectRefusal(call("lire_journal", Json::object(), session), 403, kRefusedForRole);
    expectRefusal(call("verifier_journal", Json::object(), session), 403, kRefusedForRole);
    EXPECT_EQ(compose({{"document", "synthese"}}, session)["reference"], "SYN-LEX");
    EXPECT_EQ(compose(moduleRequest("liste", Json::array({"ex-module4-2"})), session)["lignes"].size(), 1u);
  }
  EXPECT_EQ(compose(journalDocument, manager)["reference"], "AUD-LEX");
  EXPECT_TRUE(resultOf("lire_journal", Json::object(), manager).is_array());
  EXPECT_EQ(resultOf("verifier_journal", Json::object(), manager)["intact"], true);

  // With no session, every command is refused with 401 before its body is read.
  for (const auto& [name, body] :
       std::initializer_list<std::pair<std::string, Json>>{{"composer_document", {{"document", "synthese"}}},
                                                           {"lire_journal", Json::object()},
                                                           {"verifier_journal", Json::object()}}) {
    SCOPED_TRACE(name);
    expectRefusal(call(name, body, ""), 401, kLocked);
  }
}

// The bytes of a saved file.
std::string fileBytes(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// A reader can export: the unknown id is skipped, the given order is kept, and the name carries
// today's business date with "/" turned into "-".
TEST_F(DocumentCommandsTest, CsvExportKeepsTheListOrderAndImportsBackAsNewRecords) {
  const std::string reader = sessionOf("lecteur1", "lecteur");
  const Json exported =
      resultOf("exporter_csv",
               {{"moduleId", "module4"}, {"ids", {"ex-module4-3", "inconnu", "ex-module4-1"}}, {"entrainement", false}},
               reader);
  const std::string name = "module4-" + std::regex_replace(core::businessDate(std::chrono::system_clock::now()),
                                                           std::regex("/"), "-") + ".csv";
  const std::filesystem::path file = documents() / core::applicationFolderName() / name;
  EXPECT_EQ(exported["nomFichier"], name);
  EXPECT_EQ(exported["chemin"], file.string());
  EXPECT_EQ(exported["lignes"], 2);
  EXPECT_EQ(exported["message"], "2 ligne(s) CSV exportée(s). Fichier enregistré dans : " + file.string());
  const std::string bytes = fileBytes(file);
  // The file starts with a UTF-8 byte-order mark and a semicolon-separated header, and does not
  // end with CRLF.
  ASSERT_TRUE(bytes.starts_with("\xEF\xBB\xBF" "N° convention;")) << bytes.substr(0, 40);
  const auto third = bytes.find("HON-LEX-03");
  const auto first = bytes.find("HON-LEX-01");
  EXPECT_TRUE(third != std::string::npos && first != std::string::npos && third < first) << bytes;
  EXPECT_FALSE(bytes.ends_with("\r\n"));

  // Importing the exported bytes adds 2 new records, so HON-LEX-03 then appears twice.
  const Json imported = resultOf(
      "importer_csv", {{"moduleId", "module4"}, {"depot", depositOf(bytes, owner)}, {"entrainement", false}}, owner);
  EXPECT_EQ(imported, Json({{"importees", 2}, {"refusees", 0},
                            {"message", "2 ligne(s) importée(s) depuis le fichier CSV."}}));
  const Json rows = resultOf("lire_table", {{"moduleId", "module4"}, {"entrainement", false}}, owner);
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const Json& row) { return row["code_convention"] == "HON-LEX-03"; }),
            2);
}

TEST_F(DocumentCommandsTest, CsvImportChecksTheRoleFirstAndReportsAnEmptyFile) {
  const std::string reader = sessionOf("lecteur1", "lecteur");
  const Json fileWithData = {
      {"moduleId", "module1"}, {"depot", depositOf("client_nom\nA\n", owner)}, {"entrainement", false}};
  // The reader is refused for its role even though the file is valid; a header followed by a blank
  // line counts as empty, and no row was added.
  expectRefusal(call("importer_csv", fileWithData, reader), 403, "Rôle Lecteur : import CSV refusé.");
  expectRefusal(call("importer_csv",
                     {{"moduleId", "module1"}, {"depot", depositOf("client_nom\n\n", owner)}, {"entrainement", false}},
                     owner),
                400, "Le fichier CSV ne contient aucune donnée à importer.");
  const Json rows = resultOf("lire_table", {{"moduleId", "module1"}, {"entrainement", false}}, owner);
  EXPECT_EQ(rows.size(), 3u);
  expectRefusal(call("importer_csv", fileWithData, ""), 401, kLocked);
}

TEST_F(DocumentCommandsTest, CsvImportReadsTheDepositedBytesOfAnExcelFile) {
  // Windows-1252 bytes with CRLF line ends; the import reports the encoding and stores the
  // accented text as UTF-8.
  const std::string excel = "Client / Justiciable;Statut\r\nSoci\xE9t\xE9 G\xE9n\xE9rale;Mise en \xE9tat\r\n";
  const Json imported = resultOf(
      "importer_csv", {{"moduleId", "module1"}, {"depot", depositOf(excel, owner)}, {"entrainement", false}}, owner);
  EXPECT_EQ(imported["message"],
            "1 ligne(s) importée(s) depuis le fichier CSV. Fichier lu en Windows-1252 (encodage d'Excel).");
  const Json rows = resultOf("lire_table", {{"moduleId", "module1"}, {"entrainement", false}}, owner);
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                          [](const Json& row) {
                            return row["client_nom"] == "Société Générale" && row["statut"] == "Mise en état";
                          }),
            1);
}

TEST_F(DocumentCommandsTest, CsvImportRefusesAFileOverItsBoundUnreadAndAnUnknownDeposit) {
  // kMaxCsvBytes of content plus the header line go one line past the bound.
  const std::string tooLarge = "client_nom\n" + std::string(documents::kMaxCsvBytes, 'a');
  expectRefusal(call("importer_csv",
                     {{"moduleId", "module1"}, {"depot", depositOf(tooLarge, owner)}, {"entrainement", false}}, owner),
                400, "Fichier CSV trop volumineux : 64 Mo au plus.");
  // A deposit id that was never issued is refused; the table keeps its 3 rows.
  expectRefusal(call("importer_csv", {{"moduleId", "module1"}, {"depot", std::string(32, 'f')}, {"entrainement", false}},
                     owner),
                400, kDepositNotFound);
  const Json rows = resultOf("lire_table", {{"moduleId", "module1"}, {"entrainement", false}}, owner);
  EXPECT_EQ(rows.size(), 3u);
}

}  // namespace
}  // namespace lexora::host
