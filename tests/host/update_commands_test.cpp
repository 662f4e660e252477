/*
 * Tests the update commands against a loopback HTTP server that stands for the maker's site. The
 * server is built once for the suite and reset before each test. Each test then builds a fresh
 * HostApi whose launcher only records its arguments, with update settings aimed at that server and
 * the test's keys, and the owner unlocks again. verifier_mises_a_jour fetches and verifies a
 * signed manifest and keeps it as the current offer. installer_mise_a_jour and
 * telecharger_et_lancer_maj_exe act only on that offer: backup, download, digest check, launch and
 * journal. The tests also check that refusals leave the journal, the backup and the server
 * untouched, and that the commands need the settings right.
 */
#include "backup/backup_operations.h"
#include "host/app_server_fixture.h"
#include "updates/update_check.h"
#include "updates/update_fixture.h"
#include "updates/update_installer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>

namespace lexora::host {
namespace {

namespace fs = std::filesystem;
using lexora::testing::debianPackage;
using lexora::testing::LocalUpdateServer;
using lexora::testing::TestKeys;

// The manifest's path on the maker's server. It is routed before each check and used to build a
// manifest address.
constexpr std::string_view kFirstPath = "/wp-json/talmor/v2/update/manifest";
constexpr std::string_view kRoleRefusal = "Action refusée pour votre rôle.";

// The update commands through the real app server, the owner "Maître"
// signed in, the host pointed at the maker's server on loopback with the
// test's own keys.
class UpdateCommandsTest : public lexora::testing::OwnerWithExamplesTest {
 protected:
  static void SetUpTestSuite() {
    // The server answers for maj.test and also for autre.test, the second host serving as the
    // off-site target of redirects.
    maker = std::make_unique<LocalUpdateServer>("maj.test", std::vector<std::string>{"autre.test"});
  }
  static void TearDownTestSuite() { maker.reset(); }

  void SetUp() override {
    OwnerWithExamplesTest::SetUp();
    if (HasFatalFailure()) return;
    // Clears the routes and recorded requests of the shared server, so requests() only shows what
    // this test caused.
    maker->reset();
    // The running app server is dropped before its HostApi is replaced. restartWith then serves
    // the new API.
    server.reset();
    // The launcher stores each argument list under launchedMutex and reports success without
    // running anything.
    api = std::make_unique<HostApi>(
        *store, documents(),
        [this](const std::vector<std::string>& arguments) -> Status {
          std::lock_guard lock(launchedMutex);
          launched.push_back(arguments);
          return Done{};
        },
        folder.path() / "donnees" / "depots", team::TeamSharingOptions{},
        maker->settings(folder.path() / "donnees" / "updates", keys.listed()));
    // The deposits folder is prepared before any command is served.
    ASSERT_TRUE(api->prepareDeposits().ok());
    restartWith({});
    owner = createOwnerSessionAgain();
  }

  // The new host API knows no session yet: the owner unlocks again.
  std::string createOwnerSessionAgain() {
    return resultOf("deverrouiller", {{"identifiant", "Maître"}, {"pin", "123456"}}, "")["session"];
  }

  Json offeredManifest() const {
    // Signed with the second of the test keys for version 2.2.0, naming the package's digest and
    // its address on the maker's server. Each call builds it anew, and the tests expect equal
    // calls to compare equal.
    return signedManifest(keys.second, "2.2.0", digest, maker->address("/paquets/lexora-2.2.0.deb"));
  }

  // The maker serves `manifest` and the owner's check verifies it.
  void offer(const Json& manifest) {
    // The ASSERT only leaves this helper on failure; the calling test goes on.
    maker->route(std::string(kFirstPath), 200, manifest.dump());
    ASSERT_EQ(resultOf("verifier_mises_a_jour", Json::object(), owner)["miseAJourDisponible"], true);
  }

  // The journal's actions in stored order. Comparing them before and after a call shows whether
  // anything was journaled.
  std::vector<std::string> journalActions() {
    std::vector<std::string> actions;
    const std::vector<Json> journal = store->readJournal().value();
    for (const Json& entry : journal) actions.push_back(entry["action"].get<std::string>());
    return actions;
  }

  // Shared across the suite and reset per test in SetUp.
  static inline std::unique_ptr<LocalUpdateServer> maker;
  TestKeys keys;
  const std::string package = debianPackage();
  // The SHA-256 hex of the package, the digest every offered manifest names.
  const std::string digest = security::sha256Hex(package);
};

TEST_F(UpdateCommandsTest, CheckThenInstallBacksUpDownloadsStartsAndJournals) {
  const Json manifest = offeredManifest();
  maker->route(std::string(kFirstPath), 200, manifest.dump());
  maker->route("/paquets/lexora-2.2.0.deb", 200, package);

  const Json check = resultOf("verifier_mises_a_jour", Json::object(), owner);
  EXPECT_EQ(check["miseAJourDisponible"], true) << check.dump();
  EXPECT_EQ(check["manifesteRecu"], true);
  // The verified manifest comes back unchanged, so the client can hand it straight to the install
  // command.
  EXPECT_EQ(check["manifeste"], manifest);

  const Json installed = resultOf("installer_mise_a_jour", {{"manifeste", check["manifeste"]}}, owner);
  // The package is saved in the updates folder under a name carrying the version, not the name in
  // its address.
  const fs::path path = folder.path() / "donnees" / "updates" / "talmor-lexora-2.2.0.deb";
  EXPECT_EQ(installed, (Json{{"ok", true}, {"cheminLocal", path.string()}, {"message", updates::kInstallerStarted}}));
  EXPECT_EQ(launchedPrograms(), (std::vector<std::vector<std::string>>{{"xdg-open", path.string()}}));

  // The preventive backup is stored under kPreventiveBackupKey in meta and counts the 15 records
  // present.
  const Json backup = store->readValue("meta", backup::kPreventiveBackupKey).value().value();
  EXPECT_EQ(backup["total_fiches"], 15);
  const std::vector<Json> journal = store->readJournal().value();
  ASSERT_GE(journal.size(), 2u);
  // The backup entry comes just before the start entry, so the backup is made before the package
  // is started.
  const Json& backedUp = journal[journal.size() - 2];
  const Json& started = journal.back();
  EXPECT_EQ(backedUp["action"], "SAUVEGARDE_PREVENTIVE_MAJ");
  EXPECT_EQ(backedUp["utilisateur"], "Maître");
  EXPECT_EQ(started["action"], "INSTALLATION_MAJ_VERIFIEE");
  EXPECT_EQ(started["utilisateur"], "Maître");
  EXPECT_EQ(started["cible"], "2.2.0");
  // The details keep the first 16 hex characters of the package digest.
  EXPECT_EQ(started["details"], digest.substr(0, 16));
}

TEST_F(UpdateCommandsTest, InstallRefusesABadManifestBeforeBackupOrDownload) {
  Json manifest = offeredManifest();
  // Changing the version after signing breaks the signature, so the manifest is refused before any
  // backup, journal entry or request.
  manifest["latest_version"] = "9.9.9";
  const auto before = journalActions();
  const Json refused = resultOf("installer_mise_a_jour", {{"manifeste", manifest}}, owner);
  EXPECT_EQ(refused, (Json{{"ok", false}, {"cheminLocal", ""}, {"message", updates::kRefusedSignature}}));
  EXPECT_EQ(journalActions(), before);
  EXPECT_FALSE(store->readValue("meta", backup::kPreventiveBackupKey).value().has_value());
  EXPECT_TRUE(maker->requests().empty());
}

TEST_F(UpdateCommandsTest, FailedDownloadKeepsTheBackupAndSaysLinux) {
  offer(offeredManifest());
  // The address now serves a 500-byte package with another digest, so the download is refused
  // after the backup was already made.
  maker->route("/paquets/lexora-2.2.0.deb", 200, debianPackage(500));
  const Json failed = resultOf("installer_mise_a_jour", {{"manifeste", offeredManifest()}}, owner);
  EXPECT_EQ(failed, (Json{{"ok", false},
                          {"cheminLocal", ""},
                          {"message", "Échec de la mise à jour Linux : " + std::string(updates::kInvalidInstaller)}}));
  EXPECT_TRUE(store->readValue("meta", backup::kPreventiveBackupKey).value().has_value());
  // The backup's entry stays the last one: no install entry is added.
  EXPECT_EQ(journalActions().back(), "SAUVEGARDE_PREVENTIVE_MAJ");
  EXPECT_TRUE(launchedPrograms().empty());
}

TEST_F(UpdateCommandsTest, LowLevelCommandsAnswerJsonText) {
  // A 503 answer whose body has spaces around it.
  maker->route(std::string(kFirstPath), 503, " occupé ");
  const Json answer = resultOf("verifier_manifeste_maj_http", {{"url", maker->address(std::string(kFirstPath))}}, owner);
  ASSERT_TRUE(answer.is_string()) << answer.dump();
  // The low-level command answers JSON text. Once parsed, the body is trimmed, error is empty and
  // the HTTP status is kept.
  EXPECT_EQ(Json::parse(answer.get<std::string>()), (Json{{"body", "occupé"}, {"error", ""}, {"status", 503}}));

  // The download command needs a verified offer, so this manifest naming /paquet.deb is offered
  // first.
  offer(signedManifest(keys.second, "2.2.0", digest, maker->address("/paquet.deb")));
  maker->route("/paquet.deb", 200, package);
  const Json started = resultOf(
      "telecharger_et_lancer_maj_exe",
      {{"url", maker->address("/paquet.deb")}, {"nomFichier", "paquet"}, {"sha256Attendu", digest}}, owner);
  ASSERT_TRUE(started.is_string()) << started.dump();
  // nomFichier "paquet" is saved with the .deb extension in the updates folder.
  const fs::path path = folder.path() / "donnees" / "updates" / "paquet.deb";
  EXPECT_EQ(Json::parse(started.get<std::string>()),
            (Json{{"message", updates::kInstallerStarted}, {"ok", true}, {"path", path.string()}, {"sha256", digest}}));

  // A manifest address on a host other than the maker's is refused.
  expectRefusal(call("verifier_manifeste_maj_http", {{"url", "https://www.autre.test" + std::string(kFirstPath)}}, owner),
                400, "Destination manifeste non autorisée (UNI-33).");
  // A digest other than the offer's is refused as not the verified offer.
  expectRefusal(call("telecharger_et_lancer_maj_exe",
                     {{"url", maker->address("/paquet.deb")}, {"nomFichier", "paquet"}, {"sha256Attendu", "abc"}},
                     owner),
                400, updates::kNotTheVerifiedOffer);
}

struct OfferedDownload {
  // A label streamed with a failed check to tell the cases apart.
  const char* what;
  std::string path;
  std::string served;
  std::string sha256;
};

// The caller's address and digest are those of the manifest the host
// verified, or nothing is fetched: here each would have been a package that
// passes every other check.
TEST_F(UpdateCommandsTest, DownloadCommandTakesOnlyThePackageTheVerifiedManifestNames) {
  const auto download = [&](const std::string& path, const std::string& sha256) {
    return call("telecharger_et_lancer_maj_exe",
                {{"url", maker->address(path)}, {"nomFichier", "paquet"}, {"sha256Attendu", sha256}}, owner);
  };
  maker->route("/paquets/lexora-2.2.0.deb", 200, package);
  // With no check done yet there is no offer, and the refusal comes before any request.
  expectRefusal(download("/paquets/lexora-2.2.0.deb", digest), 400, updates::kNoVerifiedOffer);
  EXPECT_TRUE(maker->requests().empty());

  offer(offeredManifest());
  const std::string other = debianPackage(4096, 'y');
  // In each case the bytes served match the digest given, so only the comparison with the offer's
  // address and digest can refuse it.
  const OfferedDownload refused[] = {
      {"another address", "/paquets/autre.deb", package, digest},
      {"another digest", "/paquets/lexora-2.2.0.deb", other, security::sha256Hex(other)},
      {"another address and digest", "/paquets/autre.deb", other, security::sha256Hex(other)},
  };
  for (const auto& item : refused) {
    // Reset per case, so the request check below only sees this case's requests.
    maker->reset();
    maker->route(item.path, 200, item.served);
    expectRefusal(download(item.path, item.sha256), 400, updates::kNotTheVerifiedOffer);
    EXPECT_TRUE(maker->requests().empty()) << item.what;
  }
  EXPECT_TRUE(launchedPrograms().empty());

  // The offered package, its address spelt otherwise and its digest in
  // capitals, is fetched and started.
  maker->route("/paquets/lexora-2.2.0.deb", 200, package);
  std::string upperDigest = digest;
  for (char& c : upperDigest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The address has a dot segment and a percent-encoded letter, and the digest is in capitals with
  // spaces around it. The expected success shows both are normalised before being compared with
  // the offer.
  const Json started = resultOf("telecharger_et_lancer_maj_exe",
                                {{"url", maker->address("/paquets/./%6cexora-2.2.0.deb")},
                                 {"nomFichier", "paquet"},
                                 {"sha256Attendu", " " + upperDigest + " "}},
                                owner);
  const fs::path path = folder.path() / "donnees" / "updates" / "paquet.deb";
  EXPECT_EQ(Json::parse(started.get<std::string>())["path"], path.string());
  EXPECT_EQ(launchedPrograms(), (std::vector<std::vector<std::string>>{{"xdg-open", path.string()}}));
  // The request went out on the normalised path.
  EXPECT_EQ(maker->requests().back()["path"], "/paquets/lexora-2.2.0.deb");
}

// A manifest signed by the maker but not the one the last check offered: its
// download address is not signed, and an older version must not come back.
TEST_F(UpdateCommandsTest, InstallTakesOnlyTheManifestTheLastCheckOffered) {
  // Each refusal must leave the journal's actions exactly as they were.
  const auto expectRefused = [&](const Json& manifest, std::string_view message) {
    const auto before = journalActions();
    EXPECT_EQ(resultOf("installer_mise_a_jour", {{"manifeste", manifest}}, owner),
              (Json{{"ok", false}, {"cheminLocal", ""}, {"message", message}}));
    EXPECT_EQ(journalActions(), before);
  };
  maker->route("/paquets/lexora-2.2.0.deb", 200, package);
  // No check has run in this test, so there is no offer yet.
  expectRefused(offeredManifest(), updates::kNoVerifiedOffer);
  EXPECT_TRUE(maker->requests().empty());

  offer(offeredManifest());
  // Clears the check's manifest request and routes, so the request check below only sees install
  // attempts.
  maker->reset();
  const std::string older = debianPackage(3000, 'o');
  maker->route("/paquets/lexora-2.1.5.deb", 200, older);
  maker->route("/paquets/lexora-2.2.0.deb", 200, package);
  Json elsewhere = offeredManifest();
  // The manifest keeps its signed fields but its download address is changed. It differs from the
  // offer and is refused.
  elsewhere["download_url"] = maker->address("/paquets/lexora-2.1.5.deb");
  expectRefused(elsewhere, updates::kNotTheVerifiedOffer);
  // A correctly signed manifest for an older version is refused too, because it is not the
  // manifest the last check offered.
  expectRefused(signedManifest(keys.second, "2.1.5", security::sha256Hex(older),
                               maker->address("/paquets/lexora-2.1.5.deb")),
                updates::kNotTheVerifiedOffer);
  EXPECT_TRUE(maker->requests().empty());
  EXPECT_FALSE(store->readValue("meta", backup::kPreventiveBackupKey).value().has_value());

  // The refusals did not clear the offer: the offered manifest still installs.
  EXPECT_EQ(resultOf("installer_mise_a_jour", {{"manifeste", offeredManifest()}}, owner)["ok"], true);
  EXPECT_EQ(launchedPrograms().size(), 1u);
}

// The package the manifest names sends elsewhere: the other site holds a
// package of the very digest, yet it is never asked for it.
TEST_F(UpdateCommandsTest, PackageRedirectedOffTheMakersHostIsNeitherFetchedNorStarted) {
  // The offered address redirects to autre.test, where a package with the very digest is served.
  maker->redirect("/paquets/lexora-2.2.0.deb", maker->addressOn("autre.test", "/paquets/lexora-2.2.0-bis.deb"));
  maker->route("/paquets/lexora-2.2.0-bis.deb", 200, package);
  offer(offeredManifest());

  expectRefusal(call("telecharger_et_lancer_maj_exe",
                     {{"url", maker->address("/paquets/lexora-2.2.0.deb")},
                      {"nomFichier", "paquet"},
                      {"sha256Attendu", digest}},
                     owner),
                400, "Destination de téléchargement non autorisée (UNI-33).");
  // The install command reports the same refusal behind its Linux failure prefix.
  const Json installed = resultOf("installer_mise_a_jour", {{"manifeste", offeredManifest()}}, owner);
  EXPECT_EQ(installed["ok"], false);
  EXPECT_EQ(installed["message"],
            "Échec de la mise à jour Linux : Destination de téléchargement non autorisée (UNI-33).");

  EXPECT_TRUE(launchedPrograms().empty());
  // Every request went to the maker's www host, so the redirect target was never fetched.
  for (const auto& request : maker->requests()) {
    EXPECT_EQ(request["host"], "www." + maker->makerHost()) << request.dump();
  }
  // No package file was left behind.
  EXPECT_FALSE(fs::exists(folder.path() / "donnees" / "updates" / "paquet.deb"));
}

TEST_F(UpdateCommandsTest, OnlyTheSettingsRightMayUpdate) {
  storeAccount("lecteur1", "lecteur");
  const std::string reader =
      resultOf("deverrouiller", {{"identifiant", "lecteur1"}, {"pin", "654321"}}, "")["session"];
  // Each of the four update commands with arguments that are otherwise well formed.
  const std::pair<const char*, Json> commands[] = {
      {"verifier_manifeste_maj_http", Json{{"url", maker->address(std::string(kFirstPath))}}},
      {"telecharger_et_lancer_maj_exe",
       Json{{"url", maker->address("/paquet.deb")}, {"nomFichier", "paquet"}, {"sha256Attendu", digest}}},
      {"verifier_mises_a_jour", Json::object()},
      {"installer_mise_a_jour", Json{{"manifeste", offeredManifest()}}},
  };
  for (const auto& [name, arguments] : commands) {
    // A reader is refused for its role, and a call without a session is refused as locked.
    expectRefusal(call(name, arguments, reader), 403, kRoleRefusal);
    expectRefusal(call(name, arguments, ""), 401, lexora::testing::kLocked);
  }
  // A manifest that is not an object is refused as an argument error.
  expectRefusal(call("installer_mise_a_jour", {{"manifeste", "texte"}}, owner), 400,
                "Argument manquant ou invalide : manifeste (objet attendu).");
  // None of the refused calls reached the maker's server.
  EXPECT_TRUE(maker->requests().empty());
}

}  // namespace
}  // namespace lexora::host
