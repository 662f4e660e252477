/*
 * Tests the update check and the installer download end to end against one local server that plays
 * the maker's site. The fixture builds `UpdateSettings` rooted in a per-test temporary folder and
 * an `InstallerPlace` whose launcher only records what it would have run. Each test drives
 * `checkForUpdate`, `requestManifest` or `downloadAndStartInstaller`. It then checks the returned
 * outcome, the requests the server recorded, the files left on disk and the launched commands.
 */
#include "host/app_server_fixture.h"
#include "updates/update_check.h"
#include "updates/update_fixture.h"
#include "updates/update_installer.h"
#include "updates/update_manifest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace lexora::updates {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using lexora::testing::debianPackage;
using lexora::testing::LocalUpdateServer;
using lexora::testing::TestKeys;

// The first endpoint asked; the recorded request path carries `kQuery` after a `?`, so checks
// append it when comparing.
constexpr std::string_view kFirstPath = "/wp-json/talmor/v2/update/manifest";
// The fallback endpoint; its recorded path adds a `rest_route` for the manifest route before
// `kQuery`.
constexpr std::string_view kSecondPath = "/index.php";
// The query the check sends for the current version 2.1.0 on linux, as the recorded paths show.
constexpr std::string_view kQuery = "app=lexora&current=2.1.0&platform=linux";
// Expected message when the served version equals the current one; a served "2.1" counts as equal
// to 2.1.0.
constexpr std::string_view kUpToDate = "Votre application est à jour (version 2.1.0). Vos données restent 100 % hors ligne.";

// The real transfers against the maker's server on loopback; one server for
// the suite, its routes and requests reset before each test.
class UpdateTransferTest : public ::testing::Test {
 protected:
  // Starts the server once with "maj.test" as its host and "autre.test" as a second name that
  // tests use, through `addressOn`, as the off-site destination.
  static void SetUpTestSuite() {
    server = std::make_unique<LocalUpdateServer>("maj.test", std::vector<std::string>{"autre.test"});
  }
  static void TearDownTestSuite() { server.reset(); }

  // Clears routes and recorded requests so nothing served or asked in one test is seen by the
  // next; tests also reset mid-way for the same reason.
  void SetUp() override { server->reset(); }

  // Puts the updates folder under this test's temporary folder and trusts the listed test keys;
  // `keys.second` is accepted and `keys.stranger` refused in the tests below.
  UpdateSettings settings() const { return server->settings(folder.path() / "updates", keys.listed()); }

  // Takes the folder, maker host and transfer options from the same settings, so download checks
  // match the manifest checks.
  InstallerPlace place() {
    const UpdateSettings s = settings();
    return {.folder = s.folder,
            .makerHost = s.makerHost,
            .transfer = s.transfer,
            .launcher = [this](const std::vector<std::string>& arguments) -> Status {
              // Records the command instead of running it, so tests can assert what would start;
              // the lambda captures `this` and must not outlive the fixture.
              launched.push_back(arguments);
              return Done{};
            }};
  }

  // Paths in the order the server received them, query strings included.
  std::vector<std::string> requestedPaths() const {
    std::vector<std::string> paths;
    for (const auto& request : server->requests()) paths.push_back(request["path"].get<std::string>());
    return paths;
  }

  // Serves the JSON text with status 200 on the given path.
  void serveManifest(std::string_view path, const Json& manifest) { server->route(std::string(path), 200, manifest.dump()); }

  // Static so the one server started in `SetUpTestSuite` is shared by every test.
  static inline std::unique_ptr<LocalUpdateServer> server;
  lexora::testing::TempDir folder;
  TestKeys keys;
  std::vector<std::vector<std::string>> launched;
  const std::string package = debianPackage();
  // Hex SHA-256 of the default package, passed as the expected digest unless a test alters it.
  const std::string digest = security::sha256Hex(package);
};

TEST_F(UpdateTransferTest, ManifestSignedByTheSecondKeyIsOffered) {
  const Json manifest = signedManifest(keys.second, "2.2.0", digest, server->address("/paquets/lexora.deb"));
  serveManifest(kFirstPath, manifest);

  // The outcome must match exactly, so no extra field may appear; `manifesteRecu` is true because
  // a manifest arrived.
  const Json outcome = checkForUpdate(settings());
  EXPECT_EQ(outcome, (Json{{"ok", true},
                           {"miseAJourDisponible", true},
                           {"versionActuelle", "2.1.0"},
                           {"derniereVersion", "2.2.0"},
                           {"message", "Nouvelle version 2.2.0 disponible et vérifiée. Vos données resteront "
                                       "intactes pendant la mise à jour."},
                           {"manifeste", manifest},
                           {"manifesteRecu", true}}));
  const auto requests = server->requests();
  // A single request proves the fallback endpoint is not asked once the first one answers.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["path"], std::string(kFirstPath) + "?" + std::string(kQuery));
  EXPECT_EQ(requests[0]["user_agent"], "TALMOR-App/2.1");
  EXPECT_EQ(requests[0]["accept"], "application/json");
}

TEST_F(UpdateTransferTest, FirstEndpointUnavailableThenSecondOffers) {
  // A 503 on the first endpoint makes the check move on to the second one, in that order.
  server->route(std::string(kFirstPath), 503, "maintenance");
  serveManifest(kSecondPath, signedManifest(keys.second, "2.2.0", digest));

  const Json outcome = checkForUpdate(settings());
  EXPECT_TRUE(outcome["miseAJourDisponible"]) << outcome.dump();
  EXPECT_EQ(requestedPaths(),
            (std::vector<std::string>{std::string(kFirstPath) + "?" + std::string(kQuery),
                                      "/index.php?rest_route=/talmor/v2/update/manifest&" + std::string(kQuery)}));
}

// The certification is judged first even when the signature is good; the
// others each break one check, in order.
TEST_F(UpdateTransferTest, RefusedManifestsGiveTheirReason) {
  // Each case starts from a valid manifest and changes one field after signing, so the expected
  // reason points at that change.
  const auto manifest = [&](auto change) {
    Json m = signedManifest(keys.second, "2.2.0", digest);
    change(m);
    return m;
  };
  const std::pair<Json, std::string_view> cases[] = {
      {manifest([](Json& m) { m["statut_certification"] = "EN_COURS"; }), kNotCertified},
      {manifest([](Json& m) { m["sha256_binaire"] = "abc"; }), kMissingDigest},
      {manifest([](Json& m) {
         // `get_ref` needs the field to hold a string; dropping the last four characters yields a
         // shortened signature.
         std::string& text = m["signature_ed25519_v2"].get_ref<std::string&>();
         text.resize(text.size() - 4);
       }),
       kTruncatedSignature},
      {signedManifest(keys.stranger, "2.2.0", digest), kRefusedSignature},
  };
  // The route is overwritten each round without a reset, so each check sees only the current case.
  for (const auto& [served, reason] : cases) {
    serveManifest(kFirstPath, served);
    const Json outcome = checkForUpdate(settings());
    EXPECT_EQ(outcome["ok"], false) << reason;
    EXPECT_EQ(outcome["miseAJourDisponible"], false) << reason;
    EXPECT_EQ(outcome["message"], reason);
    // A refused manifest still counts as received, but it must not be handed back under
    // `manifeste`.
    EXPECT_EQ(outcome["manifesteRecu"], true) << reason;
    EXPECT_FALSE(outcome.contains("manifeste")) << reason;
  }
}

TEST_F(UpdateTransferTest, SameVersionIsUpToDateWithoutLookingAtTheSignature) {
  // The signature is garbage and from an unlisted key, yet the outcome is up to date, so the
  // version is compared before any signature check.
  Json manifest = signedManifest(keys.stranger, "2.1", digest);
  manifest["signature_ed25519_v2"] = "tronquée";
  serveManifest(kFirstPath, manifest);
  const Json outcome = checkForUpdate(settings());
  EXPECT_EQ(outcome["ok"], true);
  EXPECT_EQ(outcome["miseAJourDisponible"], false);
  EXPECT_EQ(outcome["message"], kUpToDate);
}

TEST_F(UpdateTransferTest, ManifestWithoutAnUpdateGivesItsMessage) {
  // A manifest with `ok` false passes its own message through; one with `ok` true and no version
  // reports the current version as the latest.
  serveManifest(kFirstPath, Json{{"ok", false}, {"message", "Aucune mise à jour pour le moment."}});
  EXPECT_EQ(checkForUpdate(settings())["message"], "Aucune mise à jour pour le moment.");
  serveManifest(kFirstPath, Json{{"ok", true}});
  const Json outcome = checkForUpdate(settings());
  EXPECT_EQ(outcome["message"], "Vous utilisez déjà la dernière version certifiée (2.1.0).");
  EXPECT_EQ(outcome["ok"], true);
}

TEST_F(UpdateTransferTest, EveryEndpointFailingMeansNoConnection) {
  // Both endpoints fail in every case, so exactly two requests are expected. The reset lets the
  // next pair start with no routes and a zero count.
  const auto expectNoConnection = [&](const char* what) {
    const Json outcome = checkForUpdate(settings());
    EXPECT_EQ(outcome["ok"], false) << what;
    EXPECT_EQ(outcome["message"], kNoConnection) << what;
    EXPECT_EQ(outcome["manifesteRecu"], false) << what;
    EXPECT_EQ(server->requests().size(), 2u) << what;
    server->reset();
  };
  // A non-200 status is refused even when the body is valid JSON.
  server->route(std::string(kFirstPath), 503, "{}");
  server->route(std::string(kSecondPath), 404);
  expectNoConnection("503 then 404");
  server->route(std::string(kFirstPath), 200, "<html>pas du JSON</html>");
  server->route(std::string(kSecondPath), 200, "   ");
  expectNoConnection("not JSON, then empty");
  server->route(std::string(kFirstPath), 200, "[1, 2]");
  // 300 opening brackets then 300 closing ones, which the check rejects as nested too deep.
  server->route(std::string(kSecondPath), 200, std::string(300, '[') + std::string(300, ']'));
  expectNoConnection("not an object, then nested too deep");
}

TEST_F(UpdateTransferTest, ManifestAnswerKeepsStatusAndTrimmedBody) {
  server->route(std::string(kFirstPath), 503, "\n  indisponible \n");
  // `ok()` only means a transfer happened: a 503 still comes back with its status and an empty
  // error.
  const auto answer = requestManifest(server->address(std::string(kFirstPath)), settings());
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer->status, 503);
  // Leading and trailing whitespace, newlines included, is trimmed from the body.
  EXPECT_EQ(answer->body, "indisponible");
  EXPECT_EQ(answer->error, "");
}

TEST_F(UpdateTransferTest, RedirectionsAreFollowedOverHttpsOnly) {
  // A 301 to another page on the maker's host is followed, and the final status and body are
  // returned.
  server->redirect(std::string(kFirstPath), server->address("/manifeste-du-jour", false), 301);
  server->route("/manifeste-du-jour", 200, "{}");
  const auto followed = requestManifest(server->address(std::string(kFirstPath)), settings());
  EXPECT_EQ(followed->status, 200);
  EXPECT_EQ(followed->body, "{}");

  // A redirect to plain http on the maker's host stops the download. Only the first path is
  // requested and no file remains.
  server->redirect("/paquet.deb", "http://www." + server->makerHost() + "/paquet-clair.deb");
  const auto started = downloadAndStartInstaller({server->address("/paquet.deb"), "paquet.deb", digest}, place());
  EXPECT_EQ(started.error(), "Téléchargement interrompu. Appuyez sur Réessayer.");
  EXPECT_EQ(requestedPaths().back(), "/paquet.deb");
  EXPECT_FALSE(fs::exists(folder.path() / "updates" / "paquet.deb"));
}

// The other site is trusted and reachable, as a real one would be: only the
// check stops the transfer, before the other site is asked anything.
TEST_F(UpdateTransferTest, RedirectionsOffTheMakersHostAreRefusedBeforeAnythingIsAskedThere) {
  server->route("/ailleurs.deb", 200, package);
  server->route("/ailleurs.json", 200, "{}");
  // Keeps the colon and port from the maker host, e.g. ":8443" from "maj.test:8443", to build a
  // scheme-relative address to the other host.
  const std::string port = server->makerHost().substr(server->makerHost().find(':'));
  // Each row gives the same off-site target twice: as an absolute address, and scheme-relative
  // with "//", which must resolve to that host too.
  const std::pair<std::string, std::string> locations[] = {
      {server->addressOn("autre.test", "/ailleurs.deb"), server->addressOn("autre.test", "/ailleurs.json")},
      {"//autre.test" + port + "/ailleurs.deb", "//autre.test" + port + "/ailleurs.json"},
  };
  for (const auto& [toPackage, toManifest] : locations) {
    server->redirect("/paquet.deb", toPackage, 302);
    server->redirect(std::string(kFirstPath), toManifest, 301);
    const auto started = downloadAndStartInstaller({server->address("/paquet.deb"), "paquet.deb", digest}, place());
    ASSERT_FALSE(started.ok()) << toPackage;
    EXPECT_EQ(started.error(), "Destination de téléchargement non autorisée (UNI-33).") << toPackage;
    const auto answer = requestManifest(server->address(std::string(kFirstPath)), settings());
    ASSERT_FALSE(answer.ok()) << toManifest;
    EXPECT_EQ(answer.error(), "Destination manifeste non autorisée (UNI-33).") << toManifest;

    // Only the two original requests reach the server, both with the maker's host header, so
    // neither redirect was followed.
    EXPECT_EQ(requestedPaths(), (std::vector<std::string>{"/paquet.deb", std::string(kFirstPath)})) << toPackage;
    for (const auto& request : server->requests()) EXPECT_EQ(request["host"], "www." + server->makerHost());
    EXPECT_FALSE(fs::exists(folder.path() / "updates" / "paquet.deb")) << toPackage;
    // The reset also drops the off-site routes, so they are added again for the next row.
    server->reset();
    server->route("/ailleurs.deb", 200, package);
    server->route("/ailleurs.json", 200, "{}");
  }
  EXPECT_TRUE(launched.empty());
}

// "/sortie" is a page of the maker's host that sends elsewhere.
TEST_F(UpdateTransferTest, DotSegmentsAreRemovedBeforeTheCheckAndTheRequest) {
  // Tails climb above the root with plain, percent-encoded (either case), mixed, encoded-slash and
  // backslash dot segments. Each must end on "/sortie", which is not the manifest path, so every
  // request is refused.
  server->redirect("/sortie", server->addressOn("autre.test", "/ailleurs"));
  server->route("/ailleurs", 200, "{}");
  for (const char* tail : {"/../../../../../sortie", "/%2e%2e/%2E%2E/%2e%2e/.%2e/%2e./sortie",
                           "/./x/../../../../../../sortie", "/..%2f..%2f..%2f..%2f..%2fsortie",
                           "/..\\..\\..\\..\\..\\sortie"}) {
    const auto answer = requestManifest(server->address(std::string(kFirstPath) + tail), settings());
    ASSERT_FALSE(answer.ok()) << tail;
    EXPECT_EQ(answer.error(), "Destination manifeste non autorisée (UNI-33).") << tail;
  }
  // No request at all: the refusal comes from the check on the normalized address, not from the
  // server.
  EXPECT_TRUE(server->requests().empty());

  // On the installer's list, the request goes to the path the check saw.
  const auto started =
      downloadAndStartInstaller({server->address("/paquets/%2e%2e/sortie"), "paquet.deb", digest}, place());
  // The normalized "/sortie" is on the maker's host and is requested. Its redirect elsewhere is
  // then refused, and nothing is launched.
  EXPECT_EQ(started.error(), "Destination de téléchargement non autorisée (UNI-33).");
  EXPECT_EQ(requestedPaths(), std::vector<std::string>{"/sortie"});
  EXPECT_TRUE(launched.empty());
}

TEST_F(UpdateTransferTest, RedirectionsOnTheMakersHostAreResolvedAndBounded) {
  // A relative target is resolved against the current path: "../versions/./2.2.0.deb" from
  // "/paquets/actuel.deb" gives "/versions/2.2.0.deb"; 307 and 308 are both followed.
  server->redirect("/paquets/actuel.deb", "../versions/./2.2.0.deb", 307);
  server->redirect("/versions/2.2.0.deb", server->address("/fichiers/lexora.deb", false), 308);
  server->route("/fichiers/lexora.deb", 200, package);
  const auto started =
      downloadAndStartInstaller({server->address("/paquets/actuel.deb"), "paquet.deb", digest}, place());
  ASSERT_TRUE(started.ok()) << started.error();
  EXPECT_EQ(requestedPaths(),
            (std::vector<std::string>{"/paquets/actuel.deb", "/versions/2.2.0.deb", "/fichiers/lexora.deb"}));
  EXPECT_EQ(lexora::testing::readFile(started->path), package);
  server->reset();

  server->redirect("/boucle", "/boucle");
  const auto looped = downloadAndStartInstaller({server->address("/boucle"), "boucle.deb", digest}, place());
  EXPECT_EQ(looped.error(), "Téléchargement interrompu. Appuyez sur Réessayer.");
  // One first request plus `kMaxRedirections` followed redirects, after which the download gives
  // up.
  EXPECT_EQ(requestedPaths().size(), static_cast<std::size_t>(kMaxRedirections) + 1);
  // The one launch comes from the first download in this test; the server reset does not clear
  // `launched`.
  EXPECT_EQ(launched.size(), 1u);
}

TEST_F(UpdateTransferTest, ServerNotTrustedGivesNoStatusAndCurlsText) {
  UpdateSettings untrusted = settings();
  // An empty CA bundle makes certificate checks fail, so the TLS handshake never completes and no
  // request is recorded.
  untrusted.transfer.caBundle = (folder.path() / "aucun.pem").string();
  std::ofstream(untrusted.transfer.caBundle) << "";
  const auto answer = requestManifest(server->address(std::string(kFirstPath)), untrusted);
  ASSERT_TRUE(answer.ok());
  // A failed transfer still returns `ok()`, with status 0, an empty body and curl's error text.
  EXPECT_EQ(answer->status, 0);
  EXPECT_EQ(answer->body, "");
  EXPECT_FALSE(answer->error.empty());
  EXPECT_TRUE(server->requests().empty());
}

TEST_F(UpdateTransferTest, AddressesOutsideTheAllowListsAreRefusedBeforeAnyTransfer) {
  // The routes exist, so each refusal below comes from the address check, not from a missing page.
  server->route(std::string(kFirstPath), 200, "{}");
  server->route("/paquet.deb", 200, package);
  const std::string otherHost = "https://www.autre.test/wp-json/talmor/v2/update/manifest";
  // A manifest address is refused on another host, on another path of the maker's host, or over
  // http.
  for (const std::string& url : {otherHost, server->address("/wp-json/talmor/v2/update/autre"),
                                 "http://www." + server->makerHost() + std::string(kFirstPath)}) {
    const auto answer = requestManifest(url, settings());
    ASSERT_FALSE(answer.ok()) << url;
    EXPECT_EQ(answer.error(), "Destination manifeste non autorisée (UNI-33).");
  }
  // A package address is refused on another host, on a longer host name that only starts with the
  // maker's host, or over http.
  for (const std::string& url : {std::string("https://www.autre.test/paquet.deb"),
                                 "https://www." + server->makerHost() + ".autre.test/paquet.deb",
                                 "http://www." + server->makerHost() + "/paquet.deb"}) {
    const auto started = downloadAndStartInstaller({url, "paquet.deb", digest}, place());
    ASSERT_FALSE(started.ok()) << url;
    EXPECT_EQ(started.error(), "Destination de téléchargement non autorisée (UNI-33).");
  }
  EXPECT_TRUE(server->requests().empty());
  // The updates folder is not even created, so addresses are checked before the folder is made.
  EXPECT_FALSE(fs::exists(folder.path() / "updates"));
  EXPECT_TRUE(launched.empty());
}

TEST_F(UpdateTransferTest, RightPackageIsSavedAndStartedWithXdgOpen) {
  server->route("/paquets/lexora.deb", 200, package);
  // What an earlier download left under the same name is replaced.
  fs::create_directories(folder.path() / "updates");
  std::ofstream(folder.path() / "updates" / "talmor-lexora-2.2.0.deb") << "ancien";

  // A name without ".deb" gets the extension added, and spaces around the expected digest are
  // trimmed before comparing.
  const auto started = downloadAndStartInstaller(
      {server->address("/paquets/lexora.deb", false), "talmor-lexora-2.2.0", " " + digest + " "}, place());
  ASSERT_TRUE(started.ok()) << started.error();
  const fs::path path = folder.path() / "updates" / "talmor-lexora-2.2.0.deb";
  EXPECT_EQ(started->path, path.string());
  EXPECT_EQ(started->sha256, digest);
  EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"xdg-open", path.string()}}));
  EXPECT_EQ(lexora::testing::readFile(path), package);
  // The folder is made owner-only (rwx) and the saved package owner read/write only.
  EXPECT_EQ(fs::status(folder.path() / "updates").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(server->requests().at(0)["user_agent"], "TALMOR-App/2.1");
}

TEST_F(UpdateTransferTest, EmptyNameGivesTheDefaultPackageName) {
  server->route("/paquet", 200, package);
  const auto started = downloadAndStartInstaller({server->address("/paquet"), "", digest}, place());
  ASSERT_TRUE(started.ok()) << started.error();
  // An empty name falls back to the default package file name.
  EXPECT_EQ(fs::path(started->path).filename(), "talmor-update-setup.deb");
}

// One refused download case: its label, the HTTP status served, the body served, and the expected
// error message.
struct RefusedPackage {
  const char* what;
  int status;
  std::string bytes;
  std::string_view message;
};

// A file refused for what it is, or never fully received, is deleted and
// nothing is started.
TEST_F(UpdateTransferTest, WrongFilesAreDeletedWithTheirMessage) {
  // Short packages up to 1023 bytes and zip or Windows signatures are refused as invalid
  // installers. A well-formed package with other content fails the digest, and a 404 ends the
  // download as interrupted.
  const RefusedPackage cases[] = {
      {"500 bytes", 200, debianPackage(500), kInvalidInstaller},
      {"1 023 bytes", 200, debianPackage(1023), kInvalidInstaller},
      {"a zip archive", 200, "PK\x03\x04" + std::string(4000, 'z'), kInvalidInstaller},
      {"a Windows program", 200, "MZ" + std::string(4000, 'z'), kInvalidInstaller},
      {"another package", 200, debianPackage(4096, 'y'), kDigestMismatch},
      {"not found", 404, "introuvable", "Téléchargement interrompu. Appuyez sur Réessayer."},
  };
  for (const auto& item : cases) {
    server->route("/paquet.deb", item.status, item.bytes);
    const auto started = downloadAndStartInstaller({server->address("/paquet.deb"), "paquet.deb", digest}, place());
    ASSERT_FALSE(started.ok()) << item.what;
    EXPECT_EQ(started.error(), item.message) << item.what;
    EXPECT_FALSE(fs::exists(folder.path() / "updates" / "paquet.deb")) << item.what;
  }
  EXPECT_TRUE(launched.empty());
}

TEST_F(UpdateTransferTest, ExpectedDigestOfAnotherLengthIsRefusedBeforeDownloading) {
  server->route("/paquet.deb", 200, package);
  // A digest one hex character short is refused before any request is made.
  const auto started =
      downloadAndStartInstaller({server->address("/paquet.deb"), "paquet.deb", digest.substr(1)}, place());
  EXPECT_EQ(started.error(), "Empreinte SHA-256 attendue invalide.");
  EXPECT_TRUE(server->requests().empty());
}

TEST_F(UpdateTransferTest, PackageThatCannotBeStartedStays) {
  server->route("/paquet.deb", 200, package);
  InstallerPlace failing = place();
  // The launcher's error text is appended to the message, and the verified package stays on disk.
  failing.launcher = [](const std::vector<std::string>&) -> Status { return Error{"No such file or directory"}; };
  const auto started = downloadAndStartInstaller({server->address("/paquet.deb"), "paquet.deb", digest}, failing);
  EXPECT_EQ(started.error(), "Ouverture de l'installeur impossible : No such file or directory");
  EXPECT_TRUE(fs::exists(folder.path() / "updates" / "paquet.deb"));
}

TEST_F(UpdateTransferTest, UpdatesFolderThatCannotBeMadeIsSaid) {
  // A regular file where a folder is needed makes folder creation fail. The message begins with
  // the fixed prefix, and no request is made, so the folder is made before any transfer.
  std::ofstream(folder.path() / "fichier") << "x";
  InstallerPlace blocked = place();
  blocked.folder = folder.path() / "fichier" / "updates";
  const auto started = downloadAndStartInstaller({server->address("/paquet.deb"), "paquet.deb", digest}, blocked);
  ASSERT_FALSE(started.ok());
  EXPECT_TRUE(started.error().starts_with("Dossier updates inaccessible : ")) << started.error();
  EXPECT_TRUE(server->requests().empty());
}

}  // namespace
}  // namespace lexora::updates
