/*
 * Drives the principal's computation routes under /api/wifi/calcul/ on the team-sharing server,
 * with one signed-in collaborator for each role, the owner included. Each test signs in an account
 * from accountOf, posts raw HTTP through compute, and often compares the answer with what the
 * owner's own host command produces. In this way the documents, PDFs and CSVs served to
 * collaborators must match the principal's files byte for byte. Session states are produced by
 * revoking a token or by shifting the fixture clock through clockShiftMs between sign-in and
 * request. Other tests check that training records stay hidden, that argument checks mirror the
 * host commands, and that an account deactivated in the store is refused.
 */
#include "team_sharing_fixture.h"

#include "accounts/accounts.h"
#include "accounts/roles.h"

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace lexora::testing {
namespace {

using namespace std::chrono_literals;

// The four roles, the owner included, that the route test loops over.
const std::vector<std::string> kRoles = {"proprietaire", "gestionnaire", "operateur", "lecteur"};

// A module document request for module4 with the given document type and record ids.
host::Json computationRequest(const std::string& kind, const host::Json& ids) {
  return {{"document", "module"}, {"moduleId", "module4"}, {"typeDocument", kind}, {"ids", ids}};
}

// Collaborators of each role signed in on the principal's local-network
// server, the owner among them, over the store with its examples.
class TeamComputationsTest : public TeamSharingTest {
 protected:
  void SetUp() override {
    TeamSharingTest::SetUp();
    if (HasFatalFailure()) return;
    // Loading the examples must create 15 records; the ex-module4-N ids used below come from them.
    ASSERT_EQ(resultOf("charger_exemples", Json::object(), owner)["crees"], 15);
    const auto stored = accounts::readAccounts(*store).value();
    // Before the collaborators are written, the store holds only the owner's account.
    ASSERT_EQ(stored.size(), 1u);
    accountOf["proprietaire"] = stored.front();
    for (const std::string role : {"gestionnaire", "operateur", "lecteur"}) {
      // Written directly with placeholder salt and hash values and first access already done.
      const Json account = {{"id", "c-" + role}, {"identifiant", role}, {"nom_complet", "Nom " + role},
                            {"role", role},      {"actif", true},       {"sel_hex", "5e1"},
                            {"pin_hash_hex", "a1b2"}, {"premier_acces", false}};
      ASSERT_TRUE(store->writeSystemRows({{"comptes", account["id"], account}}).ok());
      accountOf[role] = account;
    }
    // Started last, once all four accounts are stored.
    startSharing();
  }

  // Builds the HTTP/1.1 request by hand, so an empty token sends no Authorization header at all;
  // Content-Length is the byte size of the body.
  HttpReply compute(const std::string& name, const std::string& body, const std::string& token) {
    std::string wire = "POST /api/wifi/calcul/" + name + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.empty()) wire += "Authorization: Bearer " + token + "\r\n";
    wire += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    return testing::exchange(teamPort, wire);
  }

  HttpReply compute(const std::string& name, const Json& body, const std::string& token) {
    return compute(name, body.dump(), token);
  }

  // The stored account row for each role, used to sign in.
  std::map<std::string, Json> accountOf;
};

TEST_F(TeamComputationsTest, EachRouteAnswersEachRoleAndSessionState) {
  struct Route {
    std::string name;
    Json body;
    // When true, only roles whose permissions grant peutVoirAudit may get this route.
    bool needsAudit = false;
    std::string contentType = "application/json; charset=utf-8";
  };
  const std::string pdf = "application/pdf";
  // The "inconnu" route must give 404 to any valid session.
  const Route routes[] = {
      {"contexte", Json::object()},
      {"modele_formulaire", {{"moduleId", "module4"}}},
      {"document", computationRequest("liste", {"ex-module4-1", "ex-module4-2"})},
      {"document", {{"document", "journal"}}, true},
      {"pdf", {{"document", "synthese"}}, false, pdf},
      {"pdf", {{"document", "journal"}, {"verifie", true}}, true, pdf},
      {"csv", {{"moduleId", "module4"}, {"ids", {"ex-module4-1"}}}, false, "text/csv; charset=utf-8"},
      {"whatsapp", {{"moduleId", "module4"}, {"id", "ex-module4-1"}}},
      {"inconnu", Json::object()},
  };
  struct Session {
    std::string name;
    // Prepares the session of the token and answers the token to present.
    std::function<std::string(const std::string& token)> prepare;
    // How far the clock is shifted after sign-in and before the request.
    std::chrono::milliseconds later;
    std::string refusal;  // empty: accepted
  };
  // Each limit is overshot by 1 ms: 24 h plus 1 ms for the maximum lifetime and 5 min plus 1 ms
  // for the idle timeout.
  const Session sessions[] = {
      {"valid", [](const std::string& token) { return token; }, 0ms, ""},
      {"missing Bearer", [](const std::string&) { return std::string(); }, 0ms, "Jeton de session manquant."},
      {"revoked",
       [&](const std::string& token) {
         EXPECT_EQ(call("revoquer_session_wifi", {{"token", token}}, owner).status, 200);
         return token;
       },
       0ms, "Session révoquée par le Propriétaire."},
      {"expired", [](const std::string& token) { return token; }, 24h + 1ms,
       "Session expirée (durée maximale de 24 heures atteinte)."},
      {"idle", [](const std::string& token) { return token; }, 5min + 1ms,
       "Session expirée après 5 minutes d'inactivité."},
  };
  // 4 roles × 5 session states × 9 routes, each with a fresh sign-in.
  for (const auto& role : kRoles) {
    const bool audits = accounts::permissionsForRole(role).peutVoirAudit;
    for (const auto& session : sessions) {
      for (const auto& route : routes) {
        const std::string label = role + " / " + session.name + " / " + route.name + " " + route.body.dump();
        SCOPED_TRACE(label);
        // The clock is reset before signing in, so each session starts at unshifted time and only
        // the request sees the shift.
        clockShiftMs = 0;
        const std::string token = session.prepare(signIn(accountOf.at(role)));
        clockShiftMs = session.later.count();
        const HttpReply reply = compute(route.name, route.body, token);
        // Precedence expected: a session refusal comes first, even on the unknown route, then the
        // unknown route, then the audit permission.
        if (!session.refusal.empty()) {
          expectRefusal(reply, 401, session.refusal);
        } else if (route.name == "inconnu") {
          expectRefusal(reply, 404, "Calcul inconnu.");
        } else if (route.needsAudit && !audits) {
          expectRefusal(reply, 403, kRefusedForRole);
        } else {
          EXPECT_EQ(reply.status, 200) << label << " " << reply.body.substr(0, 200);
          EXPECT_EQ(reply.header("content-type"), route.contentType) << label;
        }
        // The context answers the role's permissions, 5 modules and a non-empty country list, and
        // never the accounts.
        if (session.refusal.empty() && route.name == "contexte") {
          const Json context = json(reply)["resultat"];
          EXPECT_EQ(context["permissions"], accounts::permissionsJson(accounts::permissionsForRole(role))) << label;
          EXPECT_EQ(context["modules"].size(), 5u);
          EXPECT_FALSE(context["pays"].empty());
          EXPECT_FALSE(context.contains("comptes"));
        }
      }
    }
  }
  // Leaves the clock unshifted for whatever runs next.
  clockShiftMs = 0;
}

TEST_F(TeamComputationsTest, APdfIsTheOneThePrincipalSaves) {
  struct Case {
    Json request;
    // A regex for the file name the collaborator's Content-Disposition must carry.
    std::string namePattern;
  };
  Json sheet = computationRequest("fiche", {"ex-module4-1"});
  sheet["orientation"] = "portrait";
  const Case cases[] = {
      {sheet, "module4-portrait-[0-9]{13}\\.pdf"},
      {computationRequest("liste", {"ex-module4-3", "ex-module4-1"}), "module4-landscape-[0-9]{13}\\.pdf"},
      {{{"document", "synthese"}}, "Synthese-lex-portrait\\.pdf"},
      {{{"document", "journal"}, {"verifie", true}}, "Journal-Audit-SHA256-lex-landscape\\.pdf"},
  };
  const std::string token = signIn(accountOf.at("gestionnaire"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.dump());
    // The same request saved by the owner outside training mode; the collaborator's PDF must equal
    // that saved file.
    Json principal = c.request;
    principal["action"] = "enregistrer";
    principal["entrainement"] = false;
    const Json saved = resultOf("enregistrer_pdf", principal, owner);
    const HttpReply reply = compute("pdf", c.request, token);
    ASSERT_EQ(reply.status, 200) << reply.body.substr(0, 200);
    EXPECT_TRUE(reply.body.starts_with("%PDF-"));
    EXPECT_EQ(reply.body, readFile(saved["chemin"].get<std::string>()));
    EXPECT_EQ(reply.header("content-type"), "application/pdf");
    std::smatch named;
    const std::string disposition = reply.header("content-disposition");
    // Captures both the plain filename and its RFC 5987 UTF-8 form, which must be identical.
    const std::regex attachment(R"re(attachment; filename="([^"]+)"; filename\*=UTF-8''(.+))re");
    ASSERT_TRUE(std::regex_match(disposition, named, attachment)) << disposition;
    EXPECT_TRUE(std::regex_match(named[1].str(), std::regex(c.namePattern))) << disposition;
    EXPECT_EQ(named[2].str(), named[1].str());
    // Module documents embed a 13-digit number in their name, so only the pattern is checked; the
    // other documents must match the saved name exactly.
    if (!c.request.contains("moduleId")) {
      EXPECT_EQ(named[1].str(), saved["nomFichier"]);
    }
  }
}

TEST_F(TeamComputationsTest, ACsvIsTheTextThePrincipalExports) {
  // Even a lecteur may fetch the CSV.
  const std::string token = signIn(accountOf.at("lecteur"));
  // The list holds an unknown id and a duplicate; the collaborator's CSV must still equal the
  // owner's export for the same list.
  const Json ids = {"ex-module4-3", "inconnu", "ex-module4-1", "ex-module4-3"};
  const Json exported =
      resultOf("exporter_csv", {{"moduleId", "module4"}, {"ids", ids}, {"entrainement", false}}, owner);
  const HttpReply reply = compute("csv", Json{{"moduleId", "module4"}, {"ids", ids}}, token);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body, readFile(exported["chemin"].get<std::string>()));
  // The CSV starts with the UTF-8 byte-order mark.
  EXPECT_TRUE(reply.body.starts_with("\xEF\xBB\xBF"));
  EXPECT_EQ(reply.header("content-type"), "text/csv; charset=utf-8");
  const std::string name = exported["nomFichier"];
  EXPECT_EQ(reply.header("content-disposition"), "attachment; filename=\"" + name + "\"; filename*=UTF-8''" + name);
}

TEST_F(TeamComputationsTest, CollaboratorsNeverSeeTrainingRecords) {
  const Json practice = resultOf(
      "enregistrer_fiche",
      {{"moduleId", "module4"}, {"fiche", {{"code_convention", "FORM-1"}}}, {"entrainement", true}}, owner);
  // A training-mode record, which collaborators must never receive.
  const std::string id = practice["id"];
  const std::string token = signIn(accountOf.at("gestionnaire"));
  // A browser asking for them gets the principal's real records all the same.
  Json list = computationRequest("liste", {id, "ex-module4-1"});
  // Asking for training mode in the request changes nothing on this route.
  list["entrainement"] = true;

  const HttpReply document = compute("document", list, token);
  ASSERT_EQ(document.status, 200) << document.body;
  const Json lines = json(document)["resultat"]["lignes"];
  // Only the real example is left; its first column is HON-LEX-01.
  ASSERT_EQ(lines.size(), 1u) << lines;
  EXPECT_EQ(lines[0][0], "HON-LEX-01");
  const HttpReply csv = compute("csv", Json{{"moduleId", "module4"}, {"ids", {id}}, {"entrainement", true}}, token);
  ASSERT_EQ(csv.status, 200);
  EXPECT_EQ(csv.body.find("FORM-1"), std::string::npos);
  // With no CRLF at all, the CSV holds only its heading and the training record is absent.
  EXPECT_EQ(csv.body.find("\r\n"), std::string::npos) << "the heading alone";
  // The WhatsApp route reports the training record as not found.
  expectRefusal(compute("whatsapp", Json{{"moduleId", "module4"}, {"id", id}, {"entrainement", true}}, token), 400,
                "Enregistrement introuvable.");
}

TEST_F(TeamComputationsTest, RequestsAreReadAsTheHostCommandsReadThem) {
  // The owner's session, so that no permission check gets in the way of the validation under test.
  const std::string token = signIn(accountOf.at("proprietaire"));
  Json manyIds = Json::array();
  // 100001 ids, one above the 100000 limit.
  for (int i = 0; i <= 100000; ++i) manyIds.push_back("x");
  Json longTitle = computationRequest("liste", Json::array());
  // 301 characters, one above the 300 limit.
  longTitle["titre"] = std::string(301, 't');
  struct Case {
    std::string name;
    std::string body;
    std::string erreur;
  };
  // Each case breaks one rule and expects the host command's exact 400 message.
  const Case cases[] = {
      {"contexte", "[]", "Corps de requête invalide : un objet JSON est attendu."},
      {"modele_formulaire", "{}", "Argument manquant ou invalide : moduleId (texte attendu)."},
      {"modele_formulaire", R"({"moduleId":"module4","devise":7})",
       "Argument manquant ou invalide : devise (texte attendu)."},
      {"csv", R"({"moduleId":"module4","ids":[1]})", "Argument manquant ou invalide : ids (liste de textes attendue)."},
      {"csv", Json{{"moduleId", "module4"}, {"ids", manyIds}}.dump(),
       "Trop d'enregistrements pour un document : 100000 au plus."},
      {"whatsapp", R"({"moduleId":"module9","id":"x"})", "Module inconnu : module9."},
      {"whatsapp", R"({"moduleId":"module4"})", "Argument manquant ou invalide : id (texte attendu)."},
      {"document", R"({"document":"equipe"})", "Document inconnu : module, synthese, journal ou guide attendu."},
      {"pdf", R"({"document":"autre"})", "Document inconnu : module, synthese, journal ou guide attendu."},
      {"document", R"({"document":"module","moduleId":"module4"})",
       "Argument manquant ou invalide : typeDocument (texte attendu)."},
      {"pdf", R"({"document":"synthese","orientation":"diagonale"})",
       "Orientation inconnue : portrait ou landscape attendue."},
      {"document", longTitle.dump(), "Titre trop long : 300 caractères au plus."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + c.body.substr(0, 80));
    expectRefusal(compute(c.name, c.body, token), 400, c.erreur);
  }
}

TEST_F(TeamComputationsTest, AnAccountRevokedOnThePrincipalIsRefusedAtOnce) {
  // Signs in while the account is still active.
  const std::string token = signIn(accountOf.at("operateur"));
  Json revoked = accountOf.at("operateur");
  revoked["actif"] = false;
  // Written behind the sharing's back: the computation reads the store, so it
  // is refused whether or not the sharing's next snapshot has already revoked
  // the session.
  ASSERT_TRUE(store->writeSystemRows({{"comptes", revoked["id"], revoked}}).ok());
  const HttpReply reply = compute("contexte", Json::object(), token);
  EXPECT_EQ(reply.status, 401) << reply.body;
  // value() with an empty default makes a missing erreur fail the comparison instead of throwing.
  const std::string message = json(reply).value("erreur", "");
  EXPECT_TRUE(message == "Ce compte a été révoqué par le Propriétaire." ||
              message == "Session révoquée par le Propriétaire.")
      << message;
}

}  // namespace
}  // namespace lexora::testing
