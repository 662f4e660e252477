/*
 * Drives the team-sharing server through the host API and raw local-network requests. It checks
 * start, state and stop, role limits, how collaborators' changes reach the store and the snapshot,
 * version conflicts, size bounds, idempotent resends, revocation, first-access personalisation,
 * invitation expiry and failed writes. A typical test stores a collaborator account, starts
 * sharing, and signs that account in for a bearer token. It then posts changes and reads back the
 * store, the journal or the snapshot. Results written back by the server, or saves on the
 * principal reaching the snapshot, are awaited with eventually, which polls for up to ten seconds.
 */
#include "team_sharing_fixture.h"

#include "store/database.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace lexora::testing {
namespace {

using namespace std::chrono_literals;

// Shared record for most tests; its id conv-1 is what storedAgreement reads back.
const host::Json kSharedAgreement = {{"id", "conv-1"},
                               {"code_convention", "CON-2026-0001"},
                               {"date_convention", "01/12/2026"},
                               {"client_dossier", "M. Okemba"},
                               {"mode_reglement", "Mobile Money"},
                               {"frais_actes", 15000}};

// True once `condition` holds, false if it still does not after 10 seconds.
bool eventually(const std::function<bool()>& condition) {
  // Polls every 10 ms until the deadline.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  // One last check after the deadline, so a condition that turned true during the final sleep is
  // not reported as false.
  return condition();
}

TEST_F(TeamSharingTest, StartStateAndStopThroughTheHostApi) {
  // Before any start, the state reports inactive with an empty base URL.
  const Json before = sharingState();
  EXPECT_EQ(before["actif"], false);
  EXPECT_EQ(before["url_base"], "");

  const Json started = startSharing();
  EXPECT_EQ(started["actif"], true);
  EXPECT_EQ(started["ip"], "127.0.0.1");
  const std::string base = "http://127.0.0.1:" + std::to_string(teamPort);
  EXPECT_EQ(started["url_base"], base);
  Json state = sharingState();
  state.erase("revision");  // the start's journal entry moved the store: the snapshot followed
  Json expected = started;
  expected.erase("revision");
  EXPECT_EQ(state, expected);
  // The info route answers without a token and shows the organisation name given at owner
  // creation.
  EXPECT_EQ(json(lan("GET", "/api/wifi/info", {}))["structure_nom"], "Cabinet");

  const auto starts = journalOf("DEMARRAGE_WIFI_LOCAL");
  ASSERT_EQ(starts.size(), 1U);
  EXPECT_EQ(starts[0]["utilisateur"], "Maître");
  EXPECT_EQ(starts[0]["cible"], base);
  EXPECT_EQ(starts[0]["details"], "actif");

  // Stopping returns a null result.
  EXPECT_TRUE(resultOf("arreter_serveur_wifi", Json::object(), owner).is_null());
  const Json stopped = sharingState();
  EXPECT_EQ(stopped["actif"], false);
  EXPECT_EQ(stopped["url_base"], "");
  // The port stays in the state after stopping, while the base URL is cleared.
  EXPECT_EQ(stopped["port"], teamPort);
  // Status 0 means the connection failed, so nothing listens on the port any more.
  EXPECT_EQ(lan("GET", "/api/wifi/info", {}).status, 0);
  const auto stops = journalOf("ARRET_WIFI_LOCAL");
  ASSERT_EQ(stops.size(), 1U);
  EXPECT_EQ(stops[0]["cible"], "serveur_lan");
  EXPECT_EQ(stops[0]["details"], "arrete");
  // The context read by the owner embeds the same sharing state that etat_serveur_wifi returns.
  EXPECT_EQ(json(command("lire_contexte", "{}", owner))["resultat"]["serveurWifi"], stopped);
}

TEST_F(TeamSharingTest, OnlyTeamManagersStartStopOrRevoke) {
  const Json account = storeAccount("secretaire", "operateur");
  const std::string session =
      json(command("deverrouiller", R"({"identifiant":"secretaire","pin":"654321"})"))["resultat"]["session"];
  for (const auto& name : {"demarrer_serveur_wifi", "arreter_serveur_wifi"}) {
    // An operateur session is refused with 403 on start and stop alike. Revocation below gets the
    // same refusal, and no session at all gets 401 with the locked message.
    expectRefusal(call(name, Json::object(), session), 403, "Action refusée pour votre rôle.");
  }
  expectRefusal(call("revoquer_session_wifi", {{"token", "abc"}}, session), 403, "Action refusée pour votre rôle.");
  expectRefusal(call("demarrer_serveur_wifi", Json::object(), ""), 401, kLocked);
  // None of the refused calls started sharing.
  EXPECT_EQ(sharingState()["actif"], false);
}

TEST_F(TeamSharingTest, ACollaboratorsChangeReachesTheStoreWithItsAuthor) {
  const Json account = storeAccount("secretaire", "operateur");
  startSharing();
  const std::string token = signIn(account);

  const auto reply = mutate(token, upsertOf(kSharedAgreement, "op-1"));
  ASSERT_EQ(reply.status, 200) << reply.body;
  // Stored before it was answered, and answered as stored.
  ASSERT_TRUE(storedAgreement("conv-1").has_value());
  EXPECT_EQ((*storedAgreement("conv-1"))["client_dossier"], "M. Okemba");
  // The reply's record equals the stored row, so the answer reflects what the store holds rather
  // than what was sent.
  EXPECT_EQ(json(reply)["record"], *storedAgreement("conv-1"));
  const auto created = journalOf("CREATION");
  ASSERT_EQ(created.size(), 1U);
  // The journal entry is written under the collaborator's identifier, not the owner's.
  EXPECT_EQ(created[0]["utilisateur"], "secretaire");
  EXPECT_EQ(created[0]["cible"], "conventions_honoraires:conv-1");

  const auto removed = mutate(token, {{"type", "delete"}, {"table", "conventions_honoraires"}, {"op_uuid", "op-2"},
                                      {"id", "conv-1"}});
  EXPECT_EQ(removed.status, 403) << removed.body;  // an operator may not delete
}

TEST_F(TeamSharingTest, APrincipalChangeReachesTheNextSnapshot) {
  // A gestionnaire, unlike the operateur of the previous test, may delete, which the end of this
  // test relies on.
  const Json account = storeAccount("secretaire", "gestionnaire");
  startSharing();
  const std::string token = signIn(account);
  // Right after starting, the snapshot holds no agreements.
  EXPECT_EQ(json(lan("GET", "/api/wifi/snapshot", {}, token))["tables"]["conventions_honoraires"], Json::array());

  const Json saved =
      resultOf("enregistrer_fiche", {{"moduleId", "module4"}, {"fiche", kSharedAgreement}, {"entrainement", false}}, owner);
  // A training save (entrainement true) must not appear: the snapshot has to equal exactly the one
  // real save.
  resultOf("enregistrer_fiche",
           {{"moduleId", "module4"}, {"fiche", {{"code_convention", "ENTR-1"}}}, {"entrainement", true}}, owner);
  EXPECT_TRUE(eventually([&] {
    return json(lan("GET", "/api/wifi/snapshot", {}, token))["tables"]["conventions_honoraires"] ==
           Json::array({saved});
  }));

  // And the other way round once more, by delete.
  ASSERT_EQ(mutate(token, {{"type", "delete"}, {"table", "conventions_honoraires"}, {"op_uuid", "op-3"},
                           {"id", "conv-1"}}).status, 200);
  EXPECT_FALSE(storedAgreement("conv-1").has_value());
  // A deletion made through the local network is journalled as SUPPRESSION_GROUPEE under the
  // collaborator's name.
  EXPECT_EQ(journalOf("SUPPRESSION_GROUPEE").back()["utilisateur"], "secretaire");
}

TEST_F(TeamSharingTest, CollaboratorsChangesAreSeenAtOnceAndPrincipalWritesRefreshTheSnapshot) {
  const Json account = storeAccount("secretaire", "operateur");
  startSharing();
  const std::string token = signIn(account);
  // Revision of the server's copy before any change, compared against the mutate reply below.
  const std::uint64_t started = serverRevision();

  // The server's copy takes the stored change before the answer: every
  // device's next snapshot holds it, with no turn of the loop.
  const auto reply = mutate(token, upsertOf(kSharedAgreement, "op-1"));
  ASSERT_EQ(reply.status, 200) << reply.body;
  // A higher revision in the reply shows that the server's copy moved before the answer was sent.
  EXPECT_GT(json(reply)["revision"].get<std::uint64_t>(), started);
  ASSERT_TRUE(storedAgreement("conv-1").has_value());
  EXPECT_EQ(json(lan("GET", "/api/wifi/snapshot", {}, token))["tables"]["conventions_honoraires"],
            Json::array({*storedAgreement("conv-1")}));

  // A save on the principal reaches the devices with the next snapshot.
  Json changed = *storedAgreement("conv-1");
  changed["client_dossier"] = "Mme Okemba";
  // The owner's save returns the stored row, and the snapshot must come to hold exactly that row.
  const Json saved = resultOf("enregistrer_fiche", {{"moduleId", "module4"}, {"fiche", changed}, {"entrainement", false}}, owner);
  EXPECT_TRUE(eventually([&] {
    return json(lan("GET", "/api/wifi/snapshot", {}, token))["tables"]["conventions_honoraires"] == Json::array({saved});
  }));
}

TEST_F(TeamSharingTest, VersionsAreCheckedAgainstTheStoredRow) {
  const Json account = storeAccount("secretaire", "gestionnaire");
  startSharing();
  const std::string token = signIn(account);
  // Written on the principal by a path that tells the server nothing yet: its
  // copy does not hold the row.
  ASSERT_TRUE(store->save("conventions_honoraires", kSharedAgreement, "Maître").ok());
  // Two direct saves leave the stored row at version 2, so a change based on version 1 conflicts.
  ASSERT_TRUE(store->save("conventions_honoraires", {{"id", "conv-1"}, {"frais_actes", 20000}}, "Maître").ok());
  Json change = upsertOf(kSharedAgreement, "op-1");
  change["base_version"] = 1;
  const auto refused = mutate(token, change);
  ASSERT_EQ(refused.status, 409) << refused.body;
  // The 409 reply flags the conflict and carries the current stored row, with frais_actes already
  // at 20000.
  EXPECT_EQ(json(refused)["conflit"], true);
  ASSERT_TRUE(storedAgreement("conv-1").has_value());
  EXPECT_EQ(json(refused)["current"], *storedAgreement("conv-1"));
  EXPECT_EQ((*storedAgreement("conv-1"))["frais_actes"], 20000);
  // Not stored, so not applied: the same change forced is taken.
  change["force"] = true;
  const auto forced = mutate(token, change);
  ASSERT_EQ(forced.status, 200) << forced.body;
  // A null idempotent means the change was applied as new rather than recognised as a repeat.
  EXPECT_EQ(json(forced)["idempotent"], nullptr);
  // Forcing applies over stored version 2, giving 2 + 1 = 3.
  EXPECT_EQ((*storedAgreement("conv-1"))["version_enregistrement"], 3);
}

TEST_F(TeamSharingTest, ARecordPastTheStoresBoundIsRefusedWhenItArrives) {
  const Json account = storeAccount("secretaire", "operateur");
  startSharing();
  const std::string token = signIn(account);
  Json large = kSharedAgreement;
  // About 3.9 MiB of texts, each within the bound of a text.
  for (int i = 0; i < 62; ++i) large["note_" + std::to_string(i)] = std::string(64 * 1024, 'x');
  const auto reply = mutate(token, upsertOf(large, "op-large"));
  // The size is checked when the change arrives: the reply is 400 and the body is trimmed in the
  // failure message.
  ASSERT_EQ(reply.status, 400) << reply.body.substr(0, 200);
  // rfind at position 0 returns 0 only when the message starts with that prefix.
  EXPECT_EQ(json(reply)["erreur"].get<std::string>().rfind("Enregistrement invalide : ", 0), 0u) << reply.body;
  EXPECT_FALSE(storedAgreement("conv-1").has_value());
  // The refused record reached neither the store nor the server's snapshot.
  EXPECT_EQ(json(lan("GET", "/api/wifi/snapshot", {}, token))["tables"]["conventions_honoraires"], Json::array());
}

TEST_F(TeamSharingTest, ACollaboratorCannotMarkARecordAsAnExample) {
  const Json account = storeAccount("secretaire", "operateur");
  startSharing();
  const std::string token = signIn(account);
  Json example = kSharedAgreement;
  example["est_exemple"] = true;
  const auto reply = mutate(token, upsertOf(example, "op-1"));
  ASSERT_EQ(reply.status, 200) << reply.body;
  ASSERT_TRUE(eventually([&] { return storedAgreement("conv-1").has_value(); }));
  // The flag sent as true is stored as false, and the reply shows the same false.
  EXPECT_EQ((*storedAgreement("conv-1"))["est_exemple"], false);
  EXPECT_EQ(json(reply)["record"]["est_exemple"], false);
}

TEST_F(TeamSharingTest, AChangeResentAfterItsAnswerWasLostIsStoredOnce) {
  const Json account = storeAccount("secretaire", "operateur");
  startSharing();
  const std::string token = signIn(account);
  ASSERT_EQ(mutate(token, upsertOf(kSharedAgreement, "op-1")).status, 200);
  // The answer never reached the device; the server starts again meanwhile.
  resultOf("arreter_serveur_wifi", Json::object(), owner);
  // Removing the server's state file drops what the server remembered, so recognising op-1 must
  // rest on the store.
  std::filesystem::remove(folder.path() / "donnees" / "wifi_state.json");
  startSharing();
  const std::string again = signIn(account);
  const auto resent = mutate(again, upsertOf(kSharedAgreement, "op-1"));
  ASSERT_EQ(resent.status, 200) << resent.body;
  // Recognised as a repeat: the version stays 1 and there is a single CREATION entry, so the
  // resend wrote nothing.
  EXPECT_EQ(json(resent)["idempotent"], true);
  ASSERT_TRUE(storedAgreement("conv-1").has_value());
  EXPECT_EQ((*storedAgreement("conv-1"))["version_enregistrement"], 1);
  EXPECT_EQ(journalOf("CREATION").size(), 1U);
  // An identifier the store never took is applied, whatever the server held.
  Json second = kSharedAgreement;
  second["id"] = "conv-2";
  // A new op_uuid on a new id is applied normally, with no idempotent flag.
  const auto fresh = mutate(again, upsertOf(second, "op-2"));
  ASSERT_EQ(fresh.status, 200) << fresh.body;
  EXPECT_EQ(json(fresh)["idempotent"], nullptr);
  EXPECT_TRUE(storedAgreement("conv-2").has_value());
}

TEST_F(TeamSharingTest, ARevocationStandsWhileAnotherCollaboratorSignsInForTheFirstTime) {
  const Json revoked = storeAccount("assistante", "operateur");
  Json newcomer = storeAccount("stagiaire", "operateur");
  // Setting premier_acces makes this account's sign-in carry the new salt and hashes of a first
  // access.
  newcomer["premier_acces"] = true;
  ASSERT_TRUE(store->writeSystemRows({{"comptes", newcomer["id"], newcomer}}).ok());
  startSharing();
  const std::string revokedToken = signIn(revoked);
  // The owner's revocation is in the store, not yet in the server's copy,
  // when the other collaborator makes a first access there.
  Json revocation = *store->readOne("comptes", revoked["id"].get<std::string>()).value();
  revocation["actif"] = false;
  // Written straight to the store, so the server's copy still sees the account as active.
  ASSERT_TRUE(store->writeSystemRows({{"comptes", revoked["id"], revocation}}).ok());
  signIn(newcomer, {{"nouveau_sel_hex", "5e15"}, {"nouveau_pin_hash_hex", "b2c3"}, {"nouveau_mdp_hash_hex", "d4e5"}});
  ASSERT_TRUE(eventually([&] {
    return (*store->readOne("comptes", newcomer["id"].get<std::string>()).value())["premier_acces"] == false;
  }));
  // The first-access write-back must not overwrite the revoked account with the server's older
  // copy, where it was still active.
  EXPECT_EQ((*store->readOne("comptes", revoked["id"].get<std::string>()).value())["actif"], false);
  // Once the server's copy follows the store, the revoked device is out.
  api->sharing().storeChanged();
  ASSERT_TRUE(eventually([&] { return lan("GET", "/api/wifi/snapshot", {}, revokedToken).status == 401; }));
  // A salt lookup for the revoked account is refused with 403.
  EXPECT_EQ(lan("GET", "/api/wifi/salt?identifiant=assistante", {}).status, 403);
  EXPECT_EQ((*store->readOne("comptes", revoked["id"].get<std::string>()).value())["actif"], false);
}

TEST_F(TeamSharingTest, AFirstAccessPersonalisationIsStoredAsTheServerMadeIt) {
  Json account = storeAccount("stagiaire", "operateur");
  account["premier_acces"] = true;
  ASSERT_TRUE(store->writeSystemRows({{"comptes", account["id"], account}}).ok());
  startSharing();
  signIn(account, {{"nouveau_sel_hex", "5e15"}, {"nouveau_pin_hash_hex", "b2c3"}, {"nouveau_mdp_hash_hex", "d4e5"}});
  ASSERT_TRUE(eventually([&] {
    return (*store->readOne("comptes", account["id"].get<std::string>()).value())["premier_acces"] == false;
  }));
  const Json stored = *store->readOne("comptes", account["id"].get<std::string>()).value();
  // The stored salt and hashes are exactly those the device sent at first access.
  EXPECT_EQ(stored["sel_hex"], "5e15");
  EXPECT_EQ(stored["pin_hash_hex"], "b2c3");
  EXPECT_EQ(stored["mot_de_passe_hash_hex"], "d4e5");
}

TEST_F(TeamSharingTest, InvitationsExpireOnTheServerAndComeBackChanged) {
  const Json account = storeAccount("secretaire", "operateur");
  const auto invitation = [&](const std::string& code, const std::string& expiry) {
    return Json{{"code", code},          {"collaborateur_id", account["id"]}, {"identifiant", "secretaire"},
                {"nom_complet", "Secrétaire"}, {"statut", "active"},        {"expire_le", expiry}};
  };
  // The first code's expiry is long past and the second's far ahead, so only the first is refused.
  const Json stored = Json::array({invitation("111111", "2000-01-01T00:00:00.000Z"),
                                   invitation("222222", "2999-01-01T00:00:00.000Z")});
  ASSERT_TRUE(store->writeValue("meta", "invitations_equipe", stored).ok());
  startSharing();

  const auto expired = lan("POST", "/api/wifi/rejoindre", {{"code", "111111"}});
  EXPECT_EQ(expired.status, 400);
  EXPECT_EQ(json(expired)["erreur"],
            "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.");
  // After a successful join, the stored list is expected to show the first code as expiree and the
  // second as reservee, written back by the server.
  EXPECT_EQ(lan("POST", "/api/wifi/rejoindre", {{"code", "222222"}}).status, 200);

  EXPECT_TRUE(eventually([&] {
    const Json list = store->readValue("meta", "invitations_equipe").value().value_or(Json());
    return list.size() == 2 && list[0]["statut"] == "expiree" && list[1]["statut"] == "reservee";
  }));
}

TEST_F(TeamSharingTest, AChangeTheStoreCannotWriteIsRefusedAndTakenWhenSentAgain) {
  const Json account = storeAccount("secretaire", "operateur");
  startSharing();
  const std::string token = signIn(account);
  // Another connection to the same file makes every write of that table fail.
  auto other = store::Database::open(folder.path() / "donnees" / store::RecordStore::fileName());
  ASSERT_TRUE(other.ok()) << other.error();
  (*other)->execute(
      "CREATE TRIGGER disque_plein BEFORE INSERT ON conventions_honoraires BEGIN SELECT RAISE(ABORT, 'disque plein'); "
      "END");

  const auto refused = mutate(token, upsertOf(kSharedAgreement, "op-1"));
  // A store write failure answers 503 with the database's message attached.
  ASSERT_EQ(refused.status, 503) << refused.body;
  EXPECT_EQ(json(refused)["erreur"], "Erreur de la base locale : disque plein");
  EXPECT_FALSE(storedAgreement("conv-1").has_value());
  // Neither the store nor the snapshot holds the refused change.
  EXPECT_EQ(json(lan("GET", "/api/wifi/snapshot", {}, token))["tables"]["conventions_honoraires"], Json::array());

  (*other)->execute("DROP TRIGGER disque_plein");
  // The same op_uuid is applied fresh once writes work again, so a failed write is not remembered
  // as done.
  const auto resent = mutate(token, upsertOf(kSharedAgreement, "op-1"));
  ASSERT_EQ(resent.status, 200) << resent.body;
  EXPECT_EQ(json(resent)["idempotent"], nullptr);
  EXPECT_TRUE(storedAgreement("conv-1").has_value());
  // A single CREATION entry: the refused attempt journalled nothing.
  EXPECT_EQ(journalOf("CREATION").size(), 1U);
}

TEST_F(TeamSharingTest, RevokingADeviceSignsItOutWithAJournalEntry) {
  const Json account = storeAccount("secretaire", "operateur");
  startSharing();
  const std::string token = signIn(account);
  // The signed-in device appears as the state's one session.
  EXPECT_EQ(Json::parse(resultOf("etat_serveur_wifi", Json::object(), "").get<std::string>())["sessions"].size(), 1U);

  EXPECT_TRUE(resultOf("revoquer_session_wifi", {{"token", token}}, owner).is_null());
  const auto refused = lan("GET", "/api/wifi/snapshot", {}, token);
  EXPECT_EQ(refused.status, 401);
  // The revoked token gets 401 with the revocation message, not the generic one.
  EXPECT_EQ(json(refused)["erreur"], "Session révoquée par le Propriétaire.");
  const auto revoked = journalOf("REVOCATION_APPAREIL_WIFI");
  ASSERT_EQ(revoked.size(), 1U);
  EXPECT_EQ(revoked[0]["cible"], "secretaire (Téléphone)");
  // The journal names the account with its device label and keeps the token's first ten
  // characters.
  EXPECT_EQ(revoked[0]["details"], token.substr(0, 10));

  // Revoking an unknown token also returns null but adds no journal entry.
  EXPECT_TRUE(resultOf("revoquer_session_wifi", {{"token", "inconnu"}}, owner).is_null());
  EXPECT_EQ(journalOf("REVOCATION_APPAREIL_WIFI").size(), 1U);
}

TEST_F(TeamSharingTest, StoppingEndsTheLoopAndAStartAgainResumesIt) {
  const Json account = storeAccount("secretaire", "operateur");
  startSharing();
  std::string token = signIn(account);
  resultOf("arreter_serveur_wifi", Json::object(), owner);
  EXPECT_EQ(lan("GET", "/api/wifi/info", {}).status, 0);

  startSharing();
  // The token from before the stop still works after the restart, so the session outlasted
  // stopping and starting again.
  ASSERT_EQ(mutate(token, upsertOf(kSharedAgreement, "op-1")).status, 200);
  EXPECT_TRUE(storedAgreement("conv-1").has_value());
}

}  // namespace
}  // namespace lexora::testing
