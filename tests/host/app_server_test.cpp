/*
 * Exercises the app server end to end, each test on the fixture's fresh store, recorded launcher
 * and optional command gate. Requests go out as raw HTTP/1.1 text built by send, command or
 * Request::wire, and replies are checked for status, headers and the exact French JSON refusal
 * body. Several tests also check that a refused request left nothing behind: no account, no
 * Documents folder, no launched program. The concurrency tests must call holdCommands before
 * opening their connections, because it restarts the server with a hook that parks matching
 * commands in the gate; TearDown opens the gate again so no parked command stays blocked.
 */
#include "host/app_server_fixture.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace lexora::host {
namespace {

using lexora::testing::AppServerTest;
using lexora::testing::HttpReply;
using lexora::testing::kLocked;
using lexora::testing::kToken;
using lexora::testing::RawConnection;
using lexora::testing::Request;
using namespace std::chrono_literals;

TEST_F(AppServerTest, CommandsNeedTheLaunchToken) {
  // Each value fails in its own way: header left out, empty, right length but wrong characters,
  // one character short, one character long. All five must get the same 401 and message, so the
  // reply does not tell the cases apart.
  const std::optional<std::string> tokens[] = {std::nullopt, "", std::string(64, 'b'), kToken.substr(1),
                                               kToken + "a"};
  for (const auto& token : tokens) {
    expectRefusal(send({.path = "/api/hote/lire_contexte", .token = token}), 401,
                  "Jeton de lancement absent ou invalide.");
  }
  // The fixture's default token is accepted on the same command, which shows the refusals above
  // come from the token alone.
  EXPECT_EQ(command("lire_contexte").status, 200);
}

TEST_F(AppServerTest, OnlyItsOwnAddressIsServed) {
  const std::string port = std::to_string(server->port());
  // A port that differs from the server's: port + 1, wrapping to 1 when the server sits on 65535
  // so the number stays in range.
  const std::string other = std::to_string(server->port() == 65535 ? 1 : server->port() + 1);
  // Refused Host values: foreign names with and without the right port, the right address on the
  // wrong port, the address with no port, an empty value, a name that only begins with localhost,
  // and the IPv6 loopback. Both a command and the interface page must answer 403 for each.
  for (const std::string& host : std::vector<std::string>{"evil.example", "evil.example:" + port, "127.0.0.1:" + other,
                                 "127.0.0.1", "", "localhost.evil.example:" + port, "[::1]:" + port}) {
    expectRefusal(send({.path = "/api/hote/lire_contexte", .host = host}), 403,
                  "Adresse refusée : l'application ne répond qu'à 127.0.0.1 et localhost.");
    EXPECT_EQ(send({.method = "GET", .path = "/", .host = host}).status, 403) << host;
  }
  for (const std::string& host : std::vector<std::string>{"127.0.0.1:" + port, "localhost:" + port, "LocalHost:" + port}) {
    EXPECT_EQ(send({.path = "/api/hote/lire_contexte", .host = host}).status, 200) << host;
  }
}

TEST_F(AppServerTest, RoutesMethodsAndCommandNames) {
  // GET on the command prefix or on a command path gets 405 with an Allow: POST header instead of
  // the interface page.
  for (const std::string& path : std::vector<std::string>{"/api/hote", "/api/hote/lire_contexte"}) {
    const auto reply = send({.method = "GET", .path = path});
    expectRefusal(reply, 405, "Méthode non autorisée : les commandes de l'hôte s'appellent en POST.");
    EXPECT_EQ(reply.header("allow"), "POST");
  }
  // Unknown names, a known name with an extra path segment, and the bare prefix all get 404; the
  // bare prefix is an empty name, hence "Commande inconnue : .".
  expectRefusal(command("effacer_tout"), 404, "Commande inconnue : effacer_tout.");
  expectRefusal(command("lire_contexte/plus"), 404, "Commande inconnue : lire_contexte/plus.");
  expectRefusal(send({.path = "/api/hote"}), 404, "Commande inconnue : .");
  // PUT on an interface path is refused with 405 as well.
  EXPECT_EQ(send({.method = "PUT", .path = "/index.html"}).status, 405);
}

TEST_F(AppServerTest, BodyAndArgumentsAreCheckedBeforeAnythingRuns) {
  struct Case {
    std::string command;
    std::string body;
    std::string message;
  };
  // The three text arguments of enregistrer_fichier_local, shared so the two cases below vary only
  // ouvrirApres.
  const std::string saveArguments = R"("dossierApp":"TALMOR","nomFichier":"a.txt","contenuBase64":"QUJD")";
  // Each case breaks one thing: a body that is empty, an array or cut-off JSON, a number where
  // text is wanted, a missing text argument, a missing or array structure, a non-boolean or absent
  // ouvrirApres, a null url. The message names the argument and the type expected.
  const Case cases[] = {
      {"lire_contexte", "", "Corps de requête invalide : un objet JSON est attendu."},
      {"lire_contexte", "[]", "Corps de requête invalide : un objet JSON est attendu."},
      {"lire_contexte", "{", "Corps de requête invalide : un objet JSON est attendu."},
      {"deverrouiller", R"({"identifiant":"Maître","pin":123456})",
       "Argument manquant ou invalide : pin (texte attendu)."},
      {"deverrouiller", R"({"pin":"123456"})", "Argument manquant ou invalide : identifiant (texte attendu)."},
      {"creer_proprietaire", R"({"identifiant":"Maître","pin":"123456"})",
       "Argument manquant ou invalide : structure (objet attendu)."},
      {"creer_proprietaire", R"({"identifiant":"Maître","pin":"123456","structure":[]})",
       "Argument manquant ou invalide : structure (objet attendu)."},
      {"enregistrer_fichier_local", "{" + saveArguments + R"(,"ouvrirApres":"oui"})",
       "Argument manquant ou invalide : ouvrirApres (booléen attendu)."},
      {"enregistrer_fichier_local", "{" + saveArguments + "}",
       "Argument manquant ou invalide : ouvrirApres (booléen attendu)."},
      {"ouvrir_url_externe", R"({"url":null})", "Argument manquant ou invalide : url (texte attendu)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.body);
    expectRefusal(command(c.command, c.body), 400, c.message);
  }
  // After every 400 above nothing has run: no account was created, no Documents folder was
  // written, no program was launched.
  EXPECT_TRUE(json(command("lire_contexte"))["resultat"]["comptes"].empty());
  EXPECT_FALSE(std::filesystem::exists(documents()));
  EXPECT_TRUE(launchedPrograms().empty());
}

TEST_F(AppServerTest, DataCommandsNeedAnUnlockedSession) {
  // Each of these commands changes data or acts on the desktop. The save and URL calls carry valid
  // arguments, so their refusal can only come from the missing session.
  const std::pair<std::string, std::string> calls[] = {
      {"verrouiller", "{}"},
      {"compter_enregistrements", "{}"},
      {"charger_exemples", "{}"},
      {"enregistrer_fichier_local",
       R"({"dossierApp":"TALMOR","nomFichier":"a.txt","contenuBase64":"QUJD","ouvrirApres":false})"},
      {"ouvrir_url_externe", R"({"url":"https://wa.me/242060000000"})"},
  };
  for (const auto& [name, body] : calls) {
    SCOPED_TRACE(name);
    expectRefusal(command(name, body), 401, kLocked);
    // A well-formed 64-character session id that was never issued is treated the same as no
    // session.
    expectRefusal(command(name, body, std::string(64, 'f')), 401, kLocked);
  }
  EXPECT_FALSE(std::filesystem::exists(documents()));
  EXPECT_TRUE(launchedPrograms().empty());
}

TEST_F(AppServerTest, OwnerIsCreatedOnceAndItsSessionLocks) {
  // "12a456" has six characters but one is not a digit, so creation is refused with 400.
  expectRefusal(command("creer_proprietaire", R"({"identifiant":"Maître","pin":"12a456","structure":{}})"),
                400, "Le code PIN doit comporter exactement 6 chiffres.");

  const auto created = command("creer_proprietaire",
                               R"({"identifiant":"Maître","pin":"123456","structure":{"nomOrganisme":"Cabinet"}})");
  ASSERT_EQ(created.status, 200) << created.body;
  const Json info = json(created)["resultat"];
  const std::string session = info["session"];
  // Session ids are 64 characters long, the same length as the launch token.
  EXPECT_EQ(session.size(), 64u);
  EXPECT_EQ(info["compte"]["identifiant"], "Maître");
  EXPECT_EQ(info["compte"]["role"], "proprietaire");
  // The owner gets all five permission flags set.
  EXPECT_EQ(info["permissions"], Json({{"peutEcrire", true},
                                       {"peutSupprimer", true},
                                       {"peutGererEquipe", true},
                                       {"peutGererParametres", true},
                                       {"peutVoirAudit", true}}));

  // A second creation gets 409 once any account exists, whatever name and PIN it asks for.
  expectRefusal(command("creer_proprietaire", R"({"identifiant":"Autre","pin":"654321","structure":{}})"), 409,
                "Un compte existe déjà sur cet appareil.");

  const auto counted = command("compter_enregistrements", "{}", session);
  ASSERT_EQ(counted.status, 200) << counted.body;
  // A fresh store reports zero records in each of the five modules.
  EXPECT_EQ(json(counted)["resultat"],
            Json({{"module1", 0}, {"module2", 0}, {"module3", 0}, {"module4", 0}, {"module5", 0}}));

  // Locking answers ok with a null result, and afterwards the same session id is refused as
  // locked.
  EXPECT_EQ(json(command("verrouiller", "{}", session)), Json({{"ok", true}, {"resultat", nullptr}}));
  expectRefusal(command("compter_enregistrements", "{}", session), 401, kLocked);
}

TEST_F(AppServerTest, UnlockFindsTheAccountAndRefusesWrongPins) {
  createOwner();
  // The identifier matches after trimming spaces and ignoring case, accented letter included, and
  // the reply gives back the stored spelling.
  const auto unlocked = command("deverrouiller", R"({"identifiant":"  MAÎTRE ","pin":"123456"})");
  ASSERT_EQ(unlocked.status, 200) << unlocked.body;
  EXPECT_EQ(json(unlocked)["resultat"]["compte"]["identifiant"], "Maître");
  EXPECT_EQ(command("compter_enregistrements", "{}", json(unlocked)["resultat"]["session"]).status, 200);

  // A wrong PIN and an unknown identifier both get 401 with distinct messages; a PIN that is not
  // six digits gets 400 with its own message.
  expectRefusal(command("deverrouiller", R"({"identifiant":"Maître","pin":"000000"})"), 401,
                "Code PIN incorrect. Veuillez réessayer.");
  expectRefusal(command("deverrouiller", R"({"identifiant":"Inconnu","pin":"123456"})"), 401,
                "Identifiant introuvable sur cet appareil.");
  expectRefusal(command("deverrouiller", R"({"identifiant":"Maître","pin":"12"})"), 400,
                "Saisissez votre code PIN personnel à 6 chiffres.");
}

TEST_F(AppServerTest, ReaderCannotLoadExamplesButTheOwnerCan) {
  const std::string owner = createOwner();
  // The reader row is written straight into the store with PIN 654321; unlocking with lower-case
  // "lecteur" again relies on the case-insensitive lookup.
  storeAccount("Lecteur", "lecteur");
  const auto unlocked = command("deverrouiller", R"({"identifiant":"lecteur","pin":"654321"})");
  ASSERT_EQ(unlocked.status, 200) << unlocked.body;
  const Json reader = json(unlocked)["resultat"];
  EXPECT_EQ(reader["permissions"]["peutEcrire"], false);

  // The reader's refusal is 403 and names its role, yet reading the counts still works for it.
  expectRefusal(command("charger_exemples", "{}", reader["session"]), 403,
                "Rôle Lecteur : la création d'enregistrements n'est pas autorisée.");
  EXPECT_EQ(json(command("compter_enregistrements", "{}", reader["session"]))["resultat"]["module1"], 0);

  // The examples give 15 records; the test sums every module's count so it does not depend on how
  // they are split across modules.
  EXPECT_EQ(json(command("charger_exemples", "{}", owner))["resultat"], Json({{"crees", 15}}));
  const Json counts = json(command("compter_enregistrements", "{}", owner))["resultat"];
  int total = 0;
  for (const auto& [module, count] : counts.items()) total += count.get<int>();
  EXPECT_EQ(total, 15);
}

TEST_F(AppServerTest, SessionEndsWithItsAccount) {
  const std::string session = createOwner();
  // The only account row is the owner's. Marking it inactive directly in the store must end its
  // open session at the next request.
  Json owner = store->readAll("comptes").value().front();
  owner["actif"] = false;
  ASSERT_TRUE(store->writeSystemRows({{"comptes", owner["id"], owner}}).ok());

  expectRefusal(command("compter_enregistrements", "{}", session), 401, kLocked);
  // lire_contexte still answers for that session id, only with no session in it.
  EXPECT_TRUE(json(command("lire_contexte", "{}", session))["resultat"]["session"].is_null());
}

TEST_F(AppServerTest, ContextShowsAccountsWithoutTheirSecrets) {
  const std::string session = createOwner();
  const Json stored = store->readAll("comptes").value().front();

  const auto anonymous = command("lire_contexte");
  const auto signedIn = command("lire_contexte", "{}", session);
  // Both contexts must open with the accounts array and keys in ascending byte order, so "actif"
  // comes before "id". Neither body may contain the salt or hash field names or the stored values
  // of either.
  for (const auto* reply : {&anonymous, &signedIn}) {
    ASSERT_EQ(reply->status, 200);
    EXPECT_TRUE(reply->body.starts_with(R"({"ok":true,"resultat":{"comptes":[{"actif":true,"id":)"))
        << "keys in ascending byte order: " << reply->body.substr(0, 80);
    for (const std::string& secret : std::vector<std::string>{"sel_hex", "pin_hash_hex", stored["sel_hex"].get<std::string>(),
                                     stored["pin_hash_hex"].get<std::string>()}) {
      EXPECT_EQ(reply->body.find(secret), std::string::npos) << secret;
    }
  }

  const Json context = json(anonymous)["resultat"];
  EXPECT_EQ(context["comptes"].size(), 1u);
  // Each public account entry has exactly six keys, libelle_role among them.
  EXPECT_EQ(context["comptes"][0].size(), 6u);
  EXPECT_EQ(context["comptes"][0]["libelle_role"], "Propriétaire");
  EXPECT_TRUE(context["session"].is_null());
  EXPECT_EQ(context["profil"]["nom"], "TALMOR Lexora Pro");
  EXPECT_EQ(context["profil"]["codeCourt"], "LEX");
  ASSERT_EQ(context["modules"].size(), 5u);
  EXPECT_EQ(context["modules"][0]["id"], "module1");
  // Module definitions are sent without their example records.
  EXPECT_FALSE(context["modules"][0].contains("exemples"));
  // A field definition carries every key even when unused, such as empty options and a null
  // calcule, so each field has one fixed shape.
  EXPECT_EQ(context["modules"][0]["champs"][0],
            Json({{"cle", "code_dossier"}, {"libelle", "Réf. dossier"}, {"type", "texte"}, {"obligatoire", true},
                  {"court", true}, {"options", Json::array()}, {"auto", {{"code", "DOS"}}},
                  {"calcule", nullptr}, {"alignement", "left"}}));
  EXPECT_EQ(context["modules"][0]["champs"][1]["auto"], "aujourdhui");
  EXPECT_EQ(context["modules"][3]["champs"][7]["cle"], "reste_a_payer");
  // A computed field names the two fields it subtracts, here the amount paid taken from the amount
  // expected.
  EXPECT_EQ(context["modules"][3]["champs"][7]["calcule"],
            Json({{"minuend", "montant_attendu"}, {"subtrahend", "montant_verse"}}));
  EXPECT_EQ(context["pays"][2], Json({{"nom", "République du Congo"}, {"code", "CG"}, {"indicatif", "+242"},
                                      {"devise", "XAF"}, {"deviseAffichee", "FCFA"},
                                      {"mentionsDroite", "République du Congo\nDevise : FCFA (XAF)"}}));
  EXPECT_EQ(context["structure"]["nomOrganisme"], "Cabinet");
  EXPECT_EQ(context["serveurWifi"]["actif"], false);

  const Json view = json(signedIn)["resultat"]["session"];
  EXPECT_EQ(view["compte"]["identifiant"], "Maître");
  // The signed-in view holds the account but not the session id a second time.
  EXPECT_FALSE(view.contains("session")) << "the session id is not repeated";
}

TEST_F(AppServerTest, TeamStateIsTheInactiveStatusAsText) {
  // The result is the status encoded as a JSON string rather than an object, so it is compared
  // with text whose keys are sorted; it shows the team server off with no sessions.
  EXPECT_EQ(json(command("etat_serveur_wifi"))["resultat"],
            R"({"actif":false,"ip":"127.0.0.1","port":47820,"revision":0,"sessions":[],"url_base":""})");
}

TEST_F(AppServerTest, SavesFilesAndOpensAllowedLinks) {
  const std::string session = createOwner();
  // "QUJD" is base64 for "ABC". With ouvrirApres true the saved path goes to the launcher, which
  // the fixture records as the first launch; the result is the full path under Documents/TALMOR.
  const auto saved = command("enregistrer_fichier_local",
                             R"({"dossierApp":"TALMOR","nomFichier":"note.txt","contenuBase64":"QUJD","ouvrirApres":true})",
                             session);
  ASSERT_EQ(saved.status, 200) << saved.body;
  const auto path = documents() / "TALMOR" / "note.txt";
  EXPECT_EQ(json(saved)["resultat"], path.string());
  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  EXPECT_EQ(content.str(), "ABC");

  // A trailing "!" makes the base64 invalid, so b.txt is refused with 400.
  expectRefusal(command("enregistrer_fichier_local",
                        R"({"dossierApp":"TALMOR","nomFichier":"b.txt","contenuBase64":"QUJD!","ouvrirApres":false})",
                        session),
                400, "Caractère base64 invalide");

  EXPECT_EQ(command("ouvrir_url_externe", R"({"url":"https://wa.me/242060000000"})", session).status, 200);
  // The http link is refused with 403 and launches nothing, so the recorded launches are exactly
  // the saved file and the https link, in that order, both through xdg-open.
  const auto refused = command("ouvrir_url_externe", R"({"url":"http://wa.me/242060000000"})", session);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(launchedPrograms(), (std::vector<std::vector<std::string>>{
                                    {"xdg-open", path.string()}, {"xdg-open", "https://wa.me/242060000000"}}));
}

TEST_F(AppServerTest, ServesTheInterfaceWithItsSecurityHeaders) {
  struct Case {
    std::string path;
    std::string body;
    std::string type;
    std::string cache;
  };
  const std::string page = "<!doctype html><title>Accueil</title>";
  // Paths with no file of their own, including a missing asset and a path with a query, fall back
  // to the page with no-cache. Only the asset that exists is sent as JavaScript with a one-year
  // immutable cache.
  const Case cases[] = {
      {"/", page, "text/html; charset=utf-8", "no-cache"},
      {"/index.html", page, "text/html; charset=utf-8", "no-cache"},
      {"/dossiers/42?vue=fiche", page, "text/html; charset=utf-8", "no-cache"},
      {"/assets/absent.js", page, "text/html; charset=utf-8", "no-cache"},
      {"/assets/app-1234.js", "console.log(1);", "application/javascript; charset=utf-8",
       "public, max-age=31536000, immutable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto reply = get(c.path);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, c.body);
    EXPECT_EQ(reply.header("content-type"), c.type);
    EXPECT_EQ(reply.header("cache-control"), c.cache);
  }
  // HEAD on the page is answered as well.
  EXPECT_EQ(send({.method = "HEAD", .path = "/", .body = ""}).status, 200);

  const auto page1 = get("/");
  const std::string policy = page1.header("content-security-policy");
  // Each directive is looked for as a substring, so their order and any other directives do not
  // matter.
  for (const std::string& directive : std::vector<std::string>{"default-src 'self'", "style-src 'self' 'unsafe-inline'",
                                      "img-src 'self' data: blob:", "connect-src 'self'"}) {
    EXPECT_NE(policy.find(directive), std::string::npos) << directive;
  }
  EXPECT_EQ(page1.header("x-content-type-options"), "nosniff");
  // No reply, whether the page, a command or a 404, carries any access-control header.
  for (const auto& reply : {page1, command("lire_contexte"), command("inconnue")}) {
    for (const auto& [name, value] : reply.headers) {
      EXPECT_FALSE(name.starts_with("access-control-")) << name;
    }
  }
}

TEST_F(AppServerTest, PinChecksDoNotHoldOtherRequests) {
  createOwner();
  holdCommands("deverrouiller");
  // The unlock request is built once and sent over two raw connections so that both can be parked
  // at the gate together.
  const std::string unlock = Request{.path = "/api/hote/deverrouiller",
                                     .body = R"({"identifiant":"Maître","pin":"123456"})"}
                                 .wire(server->port());
  RawConnection first(server->port());
  RawConnection second(server->port());
  first.send(unlock);
  second.send(unlock);
  // Blocks until both unlocks sit in the hook, so the checks below run while two PIN checks are in
  // flight.
  gate.waitForArrivals(2);

  // Another command and the page are answered while both unlocks wait, and neither unlock may
  // reply before the gate opens.
  EXPECT_EQ(command("lire_contexte").status, 200);
  EXPECT_EQ(get("/").status, 200);
  EXPECT_FALSE(first.hasReplied()) << "answered before the PIN checks finished";
  EXPECT_FALSE(second.hasReplied());
  gate.open();
  // Once the gate opens, both parked unlocks finish with 200.
  EXPECT_EQ(lexora::testing::parseReply(first.receiveAll()).status, 200);
  EXPECT_EQ(lexora::testing::parseReply(second.receiveAll()).status, 200);
}

TEST_F(AppServerTest, LongCommandsLeaveTheInterfaceAndLightCommandsServed) {
  const std::string session = createOwner();
  holdCommands("compter_enregistrements");
  const std::string count = Request{.path = "/api/hote/compter_enregistrements", .session = session}.wire(server->port());
  // As many long commands as the server has I/O threads.
  RawConnection first(server->port());
  RawConnection second(server->port());
  first.send(count);
  second.send(count);
  // With both long commands parked, the page, a command without session and a command with session
  // must still be served, so held commands do not take the threads these need.
  gate.waitForArrivals(2);

  EXPECT_EQ(get("/").status, 200);
  EXPECT_EQ(command("etat_serveur_wifi").status, 200);
  EXPECT_EQ(command("lire_contexte", "{}", session).status, 200);
  gate.open();
  EXPECT_EQ(lexora::testing::parseReply(first.receiveAll()).status, 200);
  EXPECT_EQ(lexora::testing::parseReply(second.receiveAll()).status, 200);
}

TEST_F(AppServerTest, ACommandThatThrowsGetsAnInternalErrorAndTheServerGoesOn) {
  const std::string session = createOwner();
  // The hook throws a runtime_error, a logic_error and a plain int. The first two reach the reply
  // through their message text; the int gets a fixed message.
  restartWith({.beforeCommand = [](std::string_view name) {
    if (name == "etat_serveur_wifi") throw std::runtime_error("panne simulée");
    if (name == "deverrouiller") throw std::logic_error("dérivation en panne");
    if (name == "verrouiller") throw 42;
  }});
  expectRefusal(command("etat_serveur_wifi"), 500, "Erreur interne : panne simulée");
  expectRefusal(command("deverrouiller", R"({"identifiant":"Maître","pin":"123456"})"), 500,
                "Erreur interne : dérivation en panne");
  expectRefusal(command("verrouiller", "{}", session), 500, "Erreur interne : exception inattendue.");
  // An untouched command still answers 200, so the server kept running after all three throws.
  EXPECT_EQ(command("lire_contexte").status, 200);
}

TEST_F(AppServerTest, HeadsAreCheckedBeforeAnyBodyIsRead) {
  const std::string port = std::to_string(server->port());
  // Builds a request whose Content-Length promises length bytes while only "{" follows, so any
  // answer must come from the head alone.
  const auto head = [&](const std::string& path, const std::string& extra, std::uint64_t length) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n" + extra +
           "Content-Length: " + std::to_string(length) + "\r\n\r\n{";
  };
  const std::string token = "X-Lexora-Jeton: " + kToken + "\r\n";
  // 255 MiB, far above either body limit.
  constexpr std::uint64_t kHuge = 255ull * 1024 * 1024;
  struct Case {
    std::string request;
    int status;
    std::string message;
  };
  // The order of checks shown: a missing token gives 401 and an unknown command 404 even with a
  // huge length, then the per-command limit gives 413 naming its size in Mio. The last case's
  // foreign Host is refused before its 256 MiB length.
  const Case cases[] = {
      {head("/api/hote/lire_contexte", "", kHuge), 401, "Jeton de lancement absent ou invalide."},
      {head("/api/hote/effacer_tout", token, kHuge), 404, "Commande inconnue : effacer_tout."},
      {head("/api/hote/lire_contexte", token, host::kMaxCommandBodyBytes + 1), 413,
       "Requête trop volumineuse : 8 Mio au plus pour lire_contexte."},
      {head("/api/hote/enregistrer_fichier_local", token, host::kMaxSavedFileBodyBytes + 1), 413,
       "Requête trop volumineuse : 64 Mio au plus pour enregistrer_fichier_local."},
      {"POST /api/hote/lire_contexte HTTP/1.1\r\nHost: evil.example\r\nContent-Length: 268435456\r\n\r\n{", 403,
       "Adresse refusée : l'application ne répond qu'à 127.0.0.1 et localhost."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.substr(0, 60));
    RawConnection connection(server->port());
    connection.send(c.request);
    // Fails the test if the server waits for the promised body instead of answering on the head.
    ASSERT_TRUE(connection.repliesWithin(5s)) << "answered on the head, the body never sent";
    expectRefusal(lexora::testing::parseReply(connection.receiveAll()), c.status, c.message);
  }
  // The file command takes a body above the others' limit: here it waits for
  // it, and a body cut short is a bad request.
  RawConnection saving(server->port());
  // One byte over the general limit is still within the file command's limit, so the server waits
  // for the body; sending then ends after a single body byte, and the short body gets 400.
  saving.send(head("/api/hote/enregistrer_fichier_local", token, host::kMaxCommandBodyBytes + 1));
  saving.finishSending();
  EXPECT_EQ(lexora::testing::parseReply(saving.receiveAll()).status, 400);
}

TEST_F(AppServerTest, HttpDetailsGetTheProperAnswer) {
  const std::string own = "Host: 127.0.0.1:" + std::to_string(server->port()) + "\r\n";
  const std::string token = "X-Lexora-Jeton: " + kToken + "\r\n";
  struct Case {
    std::string request;
    int status;
  };
  // Two Host headers are a 400 even when one is right; a chunked body without Content-Length gets
  // 411; lines ended by bare LF instead of CRLF are still accepted.
  const Case cases[] = {
      {"GET / HTTP/1.1\r\nHost: evil.example\r\n" + own + "\r\n", 400},
      {"POST /api/hote/lire_contexte HTTP/1.1\r\nHost: evil.example\r\n" + own + token +
           "Content-Length: 2\r\n\r\n{}",
       400},
      {"POST /api/hote/lire_contexte HTTP/1.1\r\n" + own + token + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
       411},
      {"POST /api/hote/lire_contexte HTTP/1.1\n" + own.substr(0, own.size() - 2) + "\n" +
           token.substr(0, token.size() - 2) + "\nContent-Length: 2\n\n{}",
       200},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lexora::testing::exchange(server->port(), c.request).status, c.status) << c.request;
  }

  // HEAD returns an empty body but the same length and content type as the GET of the same page.
  const auto full = get("/");
  const auto head = send({.method = "HEAD", .path = "/", .body = ""});
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");
  EXPECT_EQ(head.header("content-length"), std::to_string(full.body.size()));
  EXPECT_EQ(head.header("content-type"), full.header("content-type"));
}

}  // namespace
}  // namespace lexora::host
