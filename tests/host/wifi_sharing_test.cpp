/*
 * Tests LAN sharing. The owner starts and stops a local HTTP server through the host API. A device
 * account signs in over loopback, reads snapshots and posts changes. Posted changes are pulled
 * into the store by a loop, with the device account journaled as author. Changes made on the
 * principal reach the next snapshot. Because pulls and refreshes happen off the test's thread,
 * checks wait with eventually. Further cases cover role refusals, refresh timing, first-access
 * personalisation, expiring invitations, pulls the store cannot write yet, device revocation, and
 * a restart that resumes the loop.
 */
#include "wifi_sharing_fixture.h"

#include "store/database.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace lexora::testing {
namespace {

using namespace std::chrono_literals;

// A fee agreement row in conventions_honoraires, posted by devices as an upsert.
const host::Json kAgreement = {{"id", "conv-1"},
                               {"code_convention", "CON-2026-0001"},
                               {"date_convention", "01/12/2026"},
                               {"client_dossier", "M. Okemba"},
                               {"mode_reglement", "Mobile Money"},
                               {"frais_actes", 15000}};

// True once `condition` holds, false if it still does not after 10 seconds.
bool eventually(const std::function<bool()>& condition) {
  // Polls every 10 ms until the deadline. The final check counts a condition that becomes true
  // just as the time runs out.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return condition();
}

TEST_F(WifiSharingTest, StartStateAndStopThroughTheHostApi) {
  const Json before = sharingState();
  EXPECT_EQ(before["actif"], false);
  EXPECT_EQ(before["url_base"], "");

  const Json started = startSharing();
  EXPECT_EQ(started["actif"], true);
  EXPECT_EQ(started["ip"], "127.0.0.1");
  const std::string base = "http://127.0.0.1:" + std::to_string(lanPort);
  EXPECT_EQ(started["url_base"], base);
  Json state = sharingState();
  // Starting journals an entry, which moves the store's revision between the two reads, so
  // revision is removed from both before comparing.
  state.erase("revision");  // the start's journal entry moved the store: the snapshot followed
  Json expected = started;
  expected.erase("revision");
  EXPECT_EQ(state, expected);
  // The LAN info route answers with the organisation name from the settings.
  EXPECT_EQ(json(lan("GET", "/api/wifi/info", {}))["structure_nom"], "Cabinet");

  const auto starts = journalOf("DEMARRAGE_WIFI_LOCAL");
  ASSERT_EQ(starts.size(), 1U);
  EXPECT_EQ(starts[0]["utilisateur"], "Maître");
  EXPECT_EQ(starts[0]["cible"], base);
  EXPECT_EQ(starts[0]["details"], "actif");

  // Stopping answers null.
  EXPECT_TRUE(resultOf("arreter_serveur_wifi", Json::object(), owner).is_null());
  const Json stopped = sharingState();
  EXPECT_EQ(stopped["actif"], false);
  EXPECT_EQ(stopped["url_base"], "");
  // The port is kept after stopping, while the base URL is cleared.
  EXPECT_EQ(stopped["port"], lanPort);
  // Status 0 means no HTTP answer came back.
  EXPECT_EQ(lan("GET", "/api/wifi/info", {}).status, 0);
  const auto stops = journalOf("ARRET_WIFI_LOCAL");
  ASSERT_EQ(stops.size(), 1U);
  EXPECT_EQ(stops[0]["cible"], "serveur_lan");
  EXPECT_EQ(stops[0]["details"], "arrete");
  // The context command reports the same sharing state.
  EXPECT_EQ(json(command("lire_contexte", "{}", owner))["resultat"]["serveurWifi"], stopped);
}

TEST_F(WifiSharingTest, OnlyTeamManagersStartStopOrRevoke) {
  const Json account = storeAccount("secretaire", "operateur");
  // An operator session made through a raw command.
  const std::string session =
      json(command("deverrouiller", R"({"identifiant":"secretaire","pin":"654321"})"))["resultat"]["session"];
  for (const auto& name : {"demarrer_serveur_wifi", "arreter_serveur_wifi"}) {
    expectRefusal(call(name, Json::object(), session), 403, "Action refusée pour votre rôle.");
  }
  // Revoking a device is refused to an operator as well.
  expectRefusal(call("revoquer_session_wifi", {{"token", "abc"}}, session), 403, "Action refusée pour votre rôle.");
  expectRefusal(call("demarrer_serveur_wifi", Json::object(), ""), 401, kLocked);
  // The refused start left sharing off.
  EXPECT_EQ(sharingState()["actif"], false);
}

TEST_F(WifiSharingTest, ACollaboratorsChangeReachesTheStoreWithItsAuthor) {
  const Json account = storeAccount("secretaire", "operateur");
  startSharing();
  const std::string token = signIn(account);

  const auto reply = mutate(token, upsertOf(kAgreement, "op-1"));
  ASSERT_EQ(reply.status, 200) << reply.body;
  // The pull is written asynchronously, so the test waits for the row.
  ASSERT_TRUE(eventually([&] { return storedAgreement("conv-1").has_value(); }));
  EXPECT_EQ((*storedAgreement("conv-1"))["client_dossier"], "M. Okemba");
  const auto created = journalOf("CREATION");
  ASSERT_EQ(created.size(), 1U);
  // The journal names the device account as author and the table:id as target.
  EXPECT_EQ(created[0]["utilisateur"], "secretaire");
  EXPECT_EQ(created[0]["cible"], "conventions_honoraires:conv-1");

  const auto removed = mutate(token, {{"type", "delete"}, {"table", "conventions_honoraires"}, {"op_uuid", "op-2"},
                                      {"id", "conv-1"}});
  // The HTTP reply is 403 because an operator may not delete.
  EXPECT_EQ(removed.status, 403) << removed.body;  // an operator may not delete
}

TEST_F(WifiSharingTest, APrincipalChangeReachesTheNextSnapshot) {
  // A gestionnaire account, which may also delete.
  const Json account = storeAccount("secretaire", "gestionnaire");
  startSharing();
  const std::string token = signIn(account);
  EXPECT_EQ(json(lan("GET", "/api/wifi/snapshot", {}, token))["tables"]["conventions_honoraires"], Json::array());

  const Json saved =
      resultOf("enregistrer_fiche", {{"moduleId", "module4"}, {"fiche", kAgreement}, {"entrainement", false}}, owner);
  // A training-mode save. The snapshot is expected to hold only the real-mode row.
  resultOf("enregistrer_fiche",
           {{"moduleId", "module4"}, {"fiche", {{"code_convention", "ENTR-1"}}}, {"entrainement", true}}, owner);
  EXPECT_TRUE(eventually([&] {
    return json(lan("GET", "/api/wifi/snapshot", {}, token))["tables"]["conventions_honoraires"] ==
           Json::array({saved});
  }));

  // And the other way round once more, by delete.
  ASSERT_EQ(mutate(token, {{"type", "delete"}, {"table", "conventions_honoraires"}, {"op_uuid", "op-3"},
                           {"id", "conv-1"}}).status, 200);
  EXPECT_TRUE(eventually([&] { return !storedAgreement("conv-1").has_value(); }));
  EXPECT_EQ(journalOf("SUPPRESSION_GROUPEE").back()["utilisateur"], "secretaire");
}

TEST_F(WifiSharingTest, PulledChangesRefreshTheSnapshotOncePerIntervalAndPrincipalWritesAtOnce) {
  const Json account = storeAccount("secretaire", "operateur");
  startSharing();
  std::string token = signIn(account);
  // The revision before any change, used as the baseline below.
  const std::uint64_t started = serverRevision();

  // The change moves the revision; its pull alone does not rebuild the
  // snapshot: the server's copy already holds it. The status waits for the
  // turn that wrote it.
  ASSERT_EQ(mutate(token, upsertOf(kAgreement, "op-1")).status, 200);
  ASSERT_TRUE(eventually([&] { return storedAgreement("conv-1").has_value(); }));
  // The pulled change moves the revision by exactly one.
  EXPECT_EQ(serverRevision(), started + 1);
  // The snapshot already shows the change without a rebuild.
  EXPECT_EQ(json(lan("GET", "/api/wifi/snapshot", {}, token))["tables"]["conventions_honoraires"].size(), 1U);

  // A command on the principal refreshes at once, the pulled change with it.
  command("compter_enregistrements", "{}", owner);
  // The refresh triggered by the principal's command is the second revision step.
  ASSERT_TRUE(eventually([&] { return serverRevision() == started + 2; }));
  EXPECT_EQ(json(lan("GET", "/api/wifi/snapshot", {}, token))["tables"]["conventions_honoraires"],
            Json::array({*storedAgreement("conv-1")}));

  // Once the interval has passed, the next pull refreshes it too.
  clockShiftMs.store(3'600'000);
  token = signIn(account);
  Json second = kAgreement;
  second["id"] = "conv-2";
  ASSERT_EQ(mutate(token, upsertOf(second, "op-2")).status, 200);
  // The second change and the refresh it triggers make two more steps, from +2 to +4.
  ASSERT_TRUE(eventually([&] { return serverRevision() == started + 4; }));
  EXPECT_EQ(json(lan("GET", "/api/wifi/snapshot", {}, token))["tables"]["conventions_honoraires"].size(), 2U);
  EXPECT_TRUE(storedAgreement("conv-2").has_value());
}

TEST_F(WifiSharingTest, AFirstAccessPersonalisationIsStoredAsTheServerMadeIt) {
  Json account = storeAccount("stagiaire", "operateur");
  account["premier_acces"] = true;
  ASSERT_TRUE(store->writeSystemRows({{"comptes", account["id"], account}}).ok());
  startSharing();
  // A first-access sign-in sends a new salt and new hashes. The test expects them stored exactly
  // as sent, with premier_acces cleared.
  signIn(account, {{"nouveau_sel_hex", "5e15"}, {"nouveau_pin_hash_hex", "b2c3"}, {"nouveau_mdp_hash_hex", "d4e5"}});
  ASSERT_TRUE(eventually([&] {
    return (*store->readOne("comptes", account["id"].get<std::string>()).value())["premier_acces"] == false;
  }));
  const Json stored = *store->readOne("comptes", account["id"].get<std::string>()).value();
  EXPECT_EQ(stored["sel_hex"], "5e15");
  EXPECT_EQ(stored["pin_hash_hex"], "b2c3");
  EXPECT_EQ(stored["mot_de_passe_hash_hex"], "d4e5");
}

TEST_F(WifiSharingTest, InvitationsExpireOnTheServerAndComeBackChanged) {
  const Json account = storeAccount("secretaire", "operateur");
  const auto invitation = [&](const std::string& code, const std::string& expiry) {
    return Json{{"code", code},          {"collaborateur_id", account["id"]}, {"identifiant", "secretaire"},
                {"nom_complet", "Secrétaire"}, {"statut", "active"},        {"expire_le", expiry}};
  };
  // One invitation has an expiry long past and the other one far ahead.
  const Json stored = Json::array({invitation("111111", "2000-01-01T00:00:00.000Z"),
                                   invitation("222222", "2999-01-01T00:00:00.000Z")});
  ASSERT_TRUE(store->writeValue("meta", "invitations_equipe", stored).ok());
  startSharing();

  const auto expired = lan("POST", "/api/wifi/rejoindre", {{"code", "111111"}});
  EXPECT_EQ(expired.status, 400);
  EXPECT_EQ(json(expired)["erreur"],
            "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.");
  EXPECT_EQ(lan("POST", "/api/wifi/rejoindre", {{"code", "222222"}}).status, 200);

  EXPECT_TRUE(eventually([&] {
    const Json list = store->readValue("meta", "invitations_equipe").value().value_or(Json());
    // The list is written back in the same order: the expired invitation marked expiree and the
    // one used marked reservee.
    return list.size() == 2 && list[0]["statut"] == "expiree" && list[1]["statut"] == "reservee";
  }));
}

TEST_F(WifiSharingTest, APullTheStoreCannotWriteIsKeptAndWrittenLater) {
  const Json account = storeAccount("secretaire", "operateur");
  startSharing();
  const std::string token = signIn(account);
  // Another connection to the same file makes every write of that table fail.
  auto other = store::Database::open(folder.path() / "donnees" / store::RecordStore::fileName());
  ASSERT_TRUE(other.ok()) << other.error();
  (*other)->execute(
      "CREATE TRIGGER disque_plein BEFORE INSERT ON conventions_honoraires BEGIN SELECT RAISE(ABORT, 'disque plein'); "
      "END");

  ASSERT_EQ(mutate(token, upsertOf(kAgreement, "op-1")).status, 200);
  // waitingPulls counts pulls kept after failing to write. It goes to 1 and then to 2 as each
  // change waits.
  ASSERT_TRUE(eventually([&] { return api->sharing().waitingPulls() == 1; }));
  Json second = kAgreement;
  second["id"] = "conv-2";
  ASSERT_EQ(mutate(token, upsertOf(second, "op-2")).status, 200);
  ASSERT_TRUE(eventually([&] { return api->sharing().waitingPulls() == 2; }));
  EXPECT_FALSE(storedAgreement("conv-1").has_value());
  // What devices see keeps the changes not yet written.
  EXPECT_EQ(json(lan("GET", "/api/wifi/snapshot", {}, token))["tables"]["conventions_honoraires"].size(), 2U);

  (*other)->execute("DROP TRIGGER disque_plein");
  command("compter_enregistrements", "{}", owner);  // any command wakes the loop
  // Once the trigger is gone, the kept pulls are written and none wait.
  ASSERT_TRUE(eventually([&] { return api->sharing().waitingPulls() == 0; }));
  EXPECT_TRUE(storedAgreement("conv-1").has_value());
  EXPECT_TRUE(storedAgreement("conv-2").has_value());
  // Each kept pull gets its own CREATION entry once written.
  EXPECT_EQ(journalOf("CREATION").size(), 2U);
}

TEST_F(WifiSharingTest, RevokingADeviceSignsItOutWithAJournalEntry) {
  const Json account = storeAccount("secretaire", "operateur");
  startSharing();
  const std::string token = signIn(account);
  // The state command answers JSON text even without a session, and lists the one signed-in
  // device.
  EXPECT_EQ(Json::parse(resultOf("etat_serveur_wifi", Json::object(), "").get<std::string>())["sessions"].size(), 1U);

  EXPECT_TRUE(resultOf("revoquer_session_wifi", {{"token", token}}, owner).is_null());
  const auto refused = lan("GET", "/api/wifi/snapshot", {}, token);
  EXPECT_EQ(refused.status, 401);
  // The device's next request is refused with a revocation message.
  EXPECT_EQ(json(refused)["erreur"], "Session révoquée par le Propriétaire.");
  const auto revoked = journalOf("REVOCATION_APPAREIL_WIFI");
  ASSERT_EQ(revoked.size(), 1U);
  EXPECT_EQ(revoked[0]["cible"], "secretaire (Téléphone)");
  // The target is the account identifier with its device label, and the details keep the first 10
  // characters of the token.
  EXPECT_EQ(revoked[0]["details"], token.substr(0, 10));

  // Revoking an unknown token also answers null but journals nothing.
  EXPECT_TRUE(resultOf("revoquer_session_wifi", {{"token", "inconnu"}}, owner).is_null());
  EXPECT_EQ(journalOf("REVOCATION_APPAREIL_WIFI").size(), 1U);
}

TEST_F(WifiSharingTest, StoppingEndsTheLoopAndAStartAgainResumesIt) {
  const Json account = storeAccount("secretaire", "operateur");
  startSharing();
  std::string token = signIn(account);
  resultOf("arreter_serveur_wifi", Json::object(), owner);
  EXPECT_EQ(lan("GET", "/api/wifi/info", {}).status, 0);

  startSharing();
  // A token issued before the stop still works after the restart, and the pulled change gets
  // written, so the loop resumed.
  ASSERT_EQ(mutate(token, upsertOf(kAgreement, "op-1")).status, 200);
  EXPECT_TRUE(eventually([&] { return storedAgreement("conv-1").has_value(); }));
}

}  // namespace
}  // namespace lexora::testing
