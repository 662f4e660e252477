/*
 * Exercises the team routes that let collaborator devices sign in, join by invitation, fetch
 * snapshots and send changes, and checks the session, role, revision and throttle rules behind
 * them. The TeamProtocol fixture holds one TeamState built from five accounts and one table
 * holding row r1, a MemoryPrincipal seeded with that same table, a SignInThrottle and a counter
 * for session tokens. Most tests sign in through teamLogin to get a token, then call routes with a
 * TeamContext from at(), which carries the clock, peer address, token, token maker and throttle.
 * Changes go through mutate, which runs teamChangeRequest, then the principal's store, then
 * teamChangeOutcome. Snapshot tests also drive applySnapshot, as the principal's refresh, plus the
 * shared-tail and row-text helpers that let later snapshots reuse text already written.
 */
#include "support/gunzip.h"
#include "team/fixed_inputs.h"
#include "team/memory_principal.h"
#include "team/team_routes.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

namespace lexora::team {
namespace {

// The one table seeded with row r1. upsert sends changes here unless the change names its own
// table.
constexpr std::string_view kTable = "dossiers_cabinet";

// Builds an account row with every member the routes read. The PIN hash matches what signIn sends.
// An empty password hash means only the PIN is checked: the sign-in test shows an account given a
// password hash then also needs mot_de_passe_hash_hex.
Json account(std::string id, std::string identifiant, std::string role, bool actif = true) {
  return {{"id", id},           {"identifiant", identifiant}, {"nom_complet", "Nom " + identifiant},
          {"role", role},       {"actif", actif},             {"sel_hex", "5e1"},
          {"pin_hash_hex", "a1b2"}, {"mot_de_passe_hash_hex", ""}, {"premier_acces", false}};
}

// Reads the reply through replyText, the same text the snapshot tests compare against compactJson.
Json parsed(const TeamReply& reply) { return Json::parse(replyText(reply)); }

// Five accounts, one per role plus an inactive operator. The operator's identifiant is "Oper", so
// signing in as "oper" or "OPER " shows that identifiants are matched ignoring case and
// surrounding spaces. Row r1 starts at version 3, which UpsertChecksVersions counts up from.
TeamState initialState() {
  TeamState state;
  state.comptes = Json::array({account("c-lect", "lect", "lecteur"), account("c-oper", "Oper", "operateur"),
                               account("c-gest", "gest", "gestionnaire"), account("c-prop", "prop", "proprietaire"),
                               account("c-off", "off", "operateur", false)});
  state.tables = {{std::string(kTable), Json::array({{{"id", "r1"}, {"version_enregistrement", 3},
                                                      {"cree_le", "2026-01-01T00:00:00.000Z"}}})}};
  return state;
}

class TeamProtocol : public ::testing::Test {
 public:
  // Gives the principal the same rows as the state, so its row count starts at 1, as
  // MutateRefusesIncompleteChangesAndOtherTables expects.
  TeamProtocol() { principal_.seed(std::string(kTable), state_.tables[std::string(kTable)]); }

  // The default peer is the same for every call, so sign-in throttling by peer applies unless a
  // test passes another address.
  TeamContext at(std::int64_t nowMs, std::string token = {}, std::string peer = "192.168.1.30") {
    return {.nowMs = nowMs,
            .peerAddress = std::move(peer),
            .bearerToken = std::move(token),
            .newToken =
                [this] {
                  // Tokens are unique in call order and 64 characters long. For example, the first
                  // call makes count "1", which is padded to 63 zeros followed by "1". A token of
                  // 64 'f' characters is therefore never issued.
                  const std::string count = std::to_string(++tokens_);
                  return std::string(64 - count.size(), '0') + count;
                },
            .throttle = &throttle_};
  }

  // Signs in and answers the token.
  std::string signIn(const std::string& identifiant, std::int64_t nowMs = kNow) {
    // Sends the PIN hash every account shares, so any active account signs in. The EXPECT flags a
    // refusal, but the token is still read from the reply.
    const auto reply = teamLogin(state_, {{"identifiant", identifiant}, {"pin_hash_hex", "a1b2"}}, at(nowMs));
    EXPECT_EQ(reply.status, 200) << reply.body;
    return parsed(reply)["token"];
  }

  // Fills in the type and, unless given, the table, so cases only state what they vary.
  TeamReply upsert(const std::string& token, Json change, std::int64_t nowMs = kNow) {
    change["type"] = "upsert";
    if (!change.contains("table")) change["table"] = kTable;
    return mutate(change, at(nowMs, token));
  }

  // As the server runs a change: checked, stored by the principal, answered.
  TeamReply mutate(const Json& request, const TeamContext& context) {
    auto checked = teamChangeRequest(state_, request, context);
    if (auto* refusal = std::get_if<TeamReply>(&checked)) return std::move(*refusal);
    const TeamChange& change = std::get<TeamChange>(checked);
    return teamChangeOutcome(state_, change, principal_.store(change), context.nowMs);
  }

  // Each test starts from this state, and some tests replace it again midway.
  TeamState state_ = initialState();
  // Stands as the store that records changes. refuseNext makes its next store fail.
  testing::MemoryPrincipal principal_;
  // Makes the shared snapshot tails that joinSharedTail attaches to a reply.
  SharedSnapshotMaker maker_;
  // Shared by every context from at(), so failed sign-ins within one test count against later
  // ones.
  SignInThrottle throttle_;
  // Counts issued tokens. It is never reset within a test, even when state_ is.
  int tokens_ = 0;
};

// Crosses four roles, eight session states and three routes, 96 requests in all. The state is
// reset before each so earlier requests cannot affect later ones.
TEST_F(TeamProtocol, RoutesAnswerEachRoleAndSessionState) {
  struct SessionCase {
    const char* name;
    // Prepares the session of the token and answers the token to present.
    std::function<std::string(TeamProtocol&, const std::string& token)> prepare;
    std::int64_t askedAt;
    const char* refusal;  // nullptr: the session is accepted
  };
  // The "valid" case asks at exactly kNow + kSessionIdleMs and is accepted, while "idle" asks one
  // millisecond later and is refused, so an idle gap equal to the limit still passes.
  const SessionCase sessions[] = {
      {"valid", [](TeamProtocol&, const std::string& token) { return token; }, kNow + kSessionIdleMs, nullptr},
      {"missing", [](TeamProtocol&, const std::string&) { return std::string(); }, kNow,
       "Jeton de session manquant."},
      {"unknown", [](TeamProtocol&, const std::string&) { return std::string(64, 'f'); }, kNow,
       "Session inconnue ou expirée."},
      {"revoked",
       [](TeamProtocol& test, const std::string& token) {
         // Logout marks the session revoked, and a revoked token is answered with the revocation
         // message, not "unknown".
         teamLogout(test.state_, test.at(kNow, token));
         return token;
       },
       kNow, "Session révoquée par le Propriétaire."},
      {"expired",
       [](TeamProtocol& test, const std::string& token) {
         // Moves the last activity up to the lifetime so the idle check passes. Asking at lifetime
         // + 1 after a sign-in at kNow can then fail only on the 24-hour limit.
         test.state_.sessions.back().lastActivityMs = kNow + kSessionLifetimeMs;
         return token;
       },
       kNow + kSessionLifetimeMs + 1, "Session expirée (durée maximale de 24 heures atteinte)."},
      {"idle", [](TeamProtocol&, const std::string& token) { return token; }, kNow + kSessionIdleMs + 1,
       "Session expirée après 5 minutes d'inactivité."},
      {"account inactive",
       [](TeamProtocol& test, const std::string& token) {
         // Deactivates every account, the signed-in one included.
         for (auto& compte : test.state_.comptes) compte["actif"] = false;
         return token;
       },
       kNow, "Ce compte a été révoqué par le Propriétaire."},
      {"account gone",
       [](TeamProtocol& test, const std::string& token) {
         // Removes every account, so the session's account can no longer be found.
         test.state_.comptes = Json::array();
         return token;
       },
       kNow, "Compte collaborateur introuvable."},
  };
  struct RoleCase {
    const char* identifiant;
    int upsert;
    int remove;
  };
  // Expected status per route. A reader is refused both writes, an operator may upsert but not
  // delete, and the two higher roles may do both.
  const RoleCase roles[] = {{"lect", 403, 403}, {"oper", 200, 403}, {"gest", 200, 200}, {"prop", 200, 200}};
  const std::map<std::string, std::string> roleRefusals = {
      {"lect", "Rôle Lecteur : accès strictement en lecture seule."},
      {"oper", "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire."}};

  for (const auto& role : roles) {
    for (const auto& session : sessions) {
      // Copied into a std::string so the comparisons below compare text rather than pointers.
      for (const std::string route : {"snapshot", "upsert", "delete"}) {
        // Resets the state so each request starts from a fresh session and the single row r1.
        state_ = initialState();
        const std::string token = session.prepare(*this, signIn(role.identifiant));
        const TeamContext context = at(session.askedAt, token);
        const TeamReply reply =
            route == "snapshot" ? teamSnapshot(state_, context)
            : route == "upsert"
                ? mutate({{"type", "upsert"}, {"table", kTable}, {"op_uuid", "op"}, {"record", {{"id", "n1"}}}},
                             context)
                : mutate({{"type", "delete"}, {"table", kTable}, {"op_uuid", "op"}, {"id", "r1"}},
                             context);
        const std::string label = std::string(role.identifiant) + " / " + session.name + " / " + route;
        int status = 200;
        std::string message;
        // A session refusal takes precedence over role: it is 401 even for a reader's delete. A
        // snapshot is never refused on role.
        if (session.refusal != nullptr) {
          status = 401;
          message = session.refusal;
        } else if (route != "snapshot") {
          status = route == "upsert" ? role.upsert : role.remove;
          if (status == 403) message = roleRefusals.at(role.identifiant);
        }
        EXPECT_EQ(reply.status, status) << label << " " << reply.body;
        if (status != 200) {
          // Refusals carry exactly ok false and the message, with no other member.
          EXPECT_EQ(parsed(reply), (Json{{"ok", false}, {"erreur", message}})) << label;
        } else {
          EXPECT_EQ(parsed(reply)["ok"], true) << label;
        }
      }
    }
  }
}

// A session refused for idleness stays refused. The next request gets the revocation message
// rather than the idle one again.
TEST_F(TeamProtocol, ARefusedSessionIsRevokedForTheNextRequest) {
  const std::string token = signIn("oper");
  EXPECT_EQ(teamSnapshot(state_, at(kNow + kSessionIdleMs + 1, token)).status, 401);
  const auto next = teamSnapshot(state_, at(kNow + kSessionIdleMs + 2, token));
  EXPECT_EQ(parsed(next)["erreur"], "Session révoquée par le Propriétaire.");
}

// The row gains a member the public form does not list. Signing in as "OPER " must still find
// "Oper".
TEST_F(TeamProtocol, SnapshotCarriesAccountsInPublicFormOnly) {
  // A member the stored row gained later (or by hand) stays on the principal.
  state_.comptes[1]["jeton_de_secours"] = "f00d";
  const std::string token = signIn("OPER ");
  const Json snapshot = parsed(teamSnapshot(state_, at(kNow, token)));
  // The public form adds libelle_role and an empty telephone_whatsapp, and drops the salt, both
  // hashes and any unlisted member.
  const Json publicForm = {{"id", state_.comptes[1]["id"]}, {"identifiant", "Oper"},
                           {"nom_complet", state_.comptes[1]["nom_complet"]}, {"role", "operateur"},
                           {"libelle_role", "Opérateur"}, {"actif", true},
                           {"premier_acces", false}, {"telephone_whatsapp", ""}};
  EXPECT_EQ(snapshot["compte"], publicForm);
  EXPECT_EQ(snapshot["tables"], state_.tables);
  // No change has been made yet, so the revision is still 0.
  EXPECT_EQ(snapshot["revision"], 0);
  // Scans the whole reply text, not just the compte member, for any secret value.
  for (const std::string secret : {"a1b2", "5e1", "f00d"}) {
    EXPECT_EQ(replyText(teamSnapshot(state_, at(kNow, token))).find(secret), std::string::npos) << secret;
  }
}

// One upsert raises the revision to 1 and adds a row to the snapshot.
TEST_F(TeamProtocol, ASnapshotFollowsEachChange) {
  const std::string token = signIn("gest");
  const Json before = parsed(teamSnapshot(state_, at(kNow, token)));
  ASSERT_EQ(upsert(token, {{"op_uuid", "a"}, {"record", {{"id", "n1"}}}}).status, 200);
  const Json after = parsed(teamSnapshot(state_, at(kNow, token)));
  EXPECT_EQ(before["tables"][std::string(kTable)].size(), 1u);
  EXPECT_EQ(after["tables"][std::string(kTable)].size(), 2u);
  EXPECT_EQ(after["revision"], 1);
  // A snapshot without tables replaces the structure and tombstones it names and leaves the tables
  // as they were.
  applySnapshot(state_, {{"structure", {{"nomOrganisme", "Cabinet"}}}, {"tombstones", Json::array({{{"id", "x"}}})}});
  const Json pushed = parsed(teamSnapshot(state_, at(kNow, token)));
  EXPECT_EQ(pushed["structure"]["nomOrganisme"], "Cabinet");
  EXPECT_EQ(pushed["tombstones"].size(), 1u);
  EXPECT_EQ(pushed["tables"], after["tables"]);
}

// The instance holds a quote, so the written body must escape it to equal compactJson. The steps
// cover an empty step, a new row, an update, a delete, a write to another table, a replacing
// snapshot (including a non-list table), a delete, an upsert with a null member, a snapshot
// without tombstones, a new row and a final delete.
TEST_F(TeamProtocol, ASnapshotIsWrittenAsAFullDumpAfterEveryKindOfChange) {
  state_.instance = "0f\"e";
  const std::string token = signIn("gest");
  const auto remove = [&](const std::string& opUuid, const std::string& table, const std::string& id) {
    return mutate({{"type", "delete"}, {"table", table}, {"op_uuid", opUuid}, {"id", id}},
                      at(kNow, token));
  };
  // Includes a non-list value, an accented string with a quote and a newline, and a decimal
  // number, all of which must be written back as they are.
  const Json otherTables = {{std::string(kTable), Json::array({{{"id", "s1"}, {"montant", 12.5}},
                                                               {{"id", "s2"}, {"note", "é\"\n"}},
                                                               {{"id", "s3"}}})},
                            {"audiences_avocat", Json::array()},
                            {"notes", 4}};
  const std::function<void()> steps[] = {
      [] {},
      [&] { ASSERT_EQ(upsert(token, {{"op_uuid", "a"}, {"record", {{"id", "n1"}, {"client_nom", "Ané"}}}}).status, 200); },
      [&] { ASSERT_EQ(upsert(token, {{"op_uuid", "b"}, {"record", {{"id", "r1"}, {"client_nom", "B"}}}}).status, 200); },
      [&] { ASSERT_EQ(remove("c", std::string(kTable), "r1").status, 200); },
      [&] {
        ASSERT_EQ(upsert(token, {{"op_uuid", "d"}, {"table", "audiences_avocat"}, {"record", {{"id", "h1"}}}}).status,
                  200);
      },
      [&] { applySnapshot(state_, {{"tables", otherTables}, {"tombstones", Json::array()}}); },
      [&] { ASSERT_EQ(remove("e", std::string(kTable), "s2").status, 200); },
      [&] { ASSERT_EQ(upsert(token, {{"op_uuid", "f"}, {"record", {{"id", "s3"}, {"x", nullptr}}}}).status, 200); },
      [&] { applySnapshot(state_, {{"tables", otherTables}}); },
      [&] { ASSERT_EQ(upsert(token, {{"op_uuid", "g"}, {"record", {{"id", "s4"}}}}).status, 200); },
      [&] { ASSERT_EQ(remove("h", std::string(kTable), "s1").status, 200); },
  };
  for (std::size_t step = 0; step < std::size(steps); ++step) {
    steps[step]();
    // As the server does: the first snapshot of a revision joins the shared
    // part and keeps it, the next one is written from what was kept.
    TeamReply first = teamSnapshot(state_, at(kNow, token));
    // Only the first snapshot of a revision is joined to the maker and kept. The result of
    // keepSharedTail is not needed here.
    joinSharedTail(first, maker_);
    (void)keepSharedTail(state_, first);
    const TeamReply second = teamSnapshot(state_, at(kNow, token));
    // The second snapshot is built from the kept tail: it has no tail source of its own but points
    // to the same shared tail.
    EXPECT_FALSE(second.tailSource.has_value()) << "step " << step;
    EXPECT_EQ(second.sharedTail, first.sharedTail) << "step " << step;
    const std::string body = replyText(first);
    // Lists the body's members one by one, so the snapshot must be exactly this object and nothing
    // more.
    const Json full = {{"compte", Json::parse(body)["compte"]},
                       {"instance", state_.instance},
                       {"ok", true},
                       {"revision", state_.revision},
                       {"structure", state_.structure},
                       {"tables", state_.tables},
                       {"tombstones", state_.tombstones}};
    EXPECT_EQ(body, compactJson(full)) << "step " << step;
    EXPECT_EQ(replyText(second), body) << "step " << step;
    // Its deflated form, runs kept from the earlier steps, says the same.
    const http::DeflatedPiece& deflated = first.sharedTail->deflated();
    // Wraps the raw deflated bytes with a gzip header and an ending built from their checksum.
    // This makes the stream decodable and proves it inflates to the tail's text.
    EXPECT_EQ(testing::gunzip(std::string(http::gzipHead()) + deflated.bytes + http::gzipEnding(deflated.sum)),
              first.sharedTail->text())
        << "step " << step;
  }
  std::vector<std::string> ids;
  for (const auto& row : state_.tables[std::string(kTable)]) ids.push_back(row["id"]);
  // The second replacing snapshot restored s1 to s3, including s2, which the earlier delete had
  // removed. s4 was appended and s1 deleted, leaving s2, s3 and s4 in that order.
  EXPECT_EQ(ids, (std::vector<std::string>{"s2", "s3", "s4"}));
}

// A tail made at an older revision must not displace one kept at a later revision.
TEST_F(TeamProtocol, AnOlderSharedPartNeverReplacesALaterOne) {
  const std::string token = signIn("gest");
  // Taken at revision 0, before the upsert.
  TeamReply older = teamSnapshot(state_, at(kNow, token));
  ASSERT_EQ(upsert(token, {{"op_uuid", "a"}, {"record", {{"id", "n1"}}}}).status, 200);
  TeamReply later = teamSnapshot(state_, at(kNow, token));
  joinSharedTail(later, maker_);
  (void)keepSharedTail(state_, later);
  joinSharedTail(older, maker_);
  // Keeping the older tail is declined and answered with nullptr.
  EXPECT_EQ(keepSharedTail(state_, older), nullptr);
  // The state still serves the later tail, with the new row.
  EXPECT_EQ(teamSnapshot(state_, at(kNow, token)).sharedTail, later.sharedTail);
  EXPECT_EQ(parsed(teamSnapshot(state_, at(kNow, token)))["tables"][std::string(kTable)].size(), 2u);
}

// Deletions and refreshes move rows within the table, yet later changes must still reach the right
// row and its version.
TEST_F(TeamProtocol, ChangesFindTheirRowsAfterDeletionsAndRefreshes) {
  const std::string token = signIn("gest");
  const auto remove = [&](const std::string& opUuid, const std::string& id) {
    return mutate({{"type", "delete"}, {"table", kTable}, {"op_uuid", opUuid}, {"id", id}},
                      at(kNow, token));
  };
  // Answers a row's version, or null when the id is absent.
  const auto version = [&](const std::string& id) -> Json {
    for (const auto& row : state_.tables[std::string(kTable)]) {
      if (row["id"] == id) return row["version_enregistrement"];
    }
    return nullptr;
  };
  for (const std::string id : {"a", "b", "c"}) {
    ASSERT_EQ(upsert(token, {{"op_uuid", "new-" + id}, {"record", {{"id", id}}}}).status, 200);
  }
  ASSERT_EQ(remove("del-a", "a").status, 200);
  ASSERT_EQ(remove("del-r1", "r1").status, 200);
  // c is at version 1, and a base version above the stored one is accepted.
  EXPECT_EQ(upsert(token, {{"op_uuid", "c2"}, {"record", {{"id", "c"}}}, {"base_version", 2}}).status, 200);
  // After c2, c is at version 2. A base of 1 is below that, so the change conflicts with 409.
  EXPECT_EQ(upsert(token, {{"op_uuid", "c3"}, {"record", {{"id", "c"}}}, {"base_version", 1}}).status, 409);
  EXPECT_EQ(version("c"), 2);
  // A refresh from the principal, which wrote c and b meanwhile, puts the
  // rows in another order.
  const Json principal = Json::array(
      {{{"id", "c"}, {"version_enregistrement", 5}}, {{"id", "z"}}, {{"id", "b"}, {"version_enregistrement", 4}}});
  // Seeds the principal with the refreshed rows so its store agrees with the state.
  principal_.seed(std::string(kTable), principal);
  applySnapshot(state_, {{"tables", {{std::string(kTable), principal}}}});
  // b now has version 4 from the principal. A base of 3 conflicts, a base of 4 is accepted and
  // raises b to 5.
  EXPECT_EQ(upsert(token, {{"op_uuid", "b2"}, {"record", {{"id", "b"}}}, {"base_version", 3}}).status, 409);
  EXPECT_EQ(upsert(token, {{"op_uuid", "b3"}, {"record", {{"id", "b"}}}, {"base_version", 4}}).status, 200);
  EXPECT_EQ(version("b"), 5);
  std::vector<std::string> ids;
  for (const auto& row : state_.tables[std::string(kTable)]) ids.push_back(row["id"]);
  // The updated row stays where the refresh put it.
  EXPECT_EQ(ids, (std::vector<std::string>{"c", "z", "b"}));
}

// Each table's rows by id, as a device holds them.
std::map<std::string, std::map<std::string, Json>> rowsById(const Json& tables) {
  // When a table holds two rows with the same id, emplace keeps the first one.
  std::map<std::string, std::map<std::string, Json>> rows;
  for (const auto& [table, items] : tables.items()) {
    auto& byId = rows[table];
    for (const auto& row : items) byId.emplace(row["id"].get<std::string>(), row);
  }
  return rows;
}

// What a device holding `held` has once it lays `changes` over it.
std::map<std::string, std::map<std::string, Json>> merged(const Json& held, const Json& changes) {
  auto rows = rowsById(held["tables"]);
  for (const auto& [table, items] : changes["tables"].items()) {
    for (const auto& row : items) rows[table][row["id"].get<std::string>()] = row;
  }
  for (const auto& [table, ids] : changes["supprimes"].items()) {
    for (const auto& id : ids) rows[table].erase(id.get<std::string>());
  }
  return rows;
}

// Builds the query a device sends to ask for changes. For example, revision 3 of instance a1b2c3
// gives "depuis=3&instance=a1b2c3".
std::string since(const Json& snapshot) {
  return "depuis=" + std::to_string(snapshot["revision"].get<std::uint64_t>()) +
         "&instance=" + snapshot["instance"].get<std::string>();
}

// After each step, every earlier snapshot a device could hold must be brought level by the changes
// alone. The full snapshot never carries depuis.
TEST_F(TeamProtocol, ADeviceIsSentOnlyWhatChangedSinceItsRevision) {
  state_.instance = "a1b2c3";
  const std::string token = signIn("gest");
  const auto remove = [&](const std::string& opUuid, const std::string& id) {
    ASSERT_EQ(mutate({{"type", "delete"}, {"table", kTable}, {"op_uuid", opUuid}, {"id", id}},
                         at(kNow, token))
                  .status,
              200);
  };
  // The principal's tables as it sends them, and what its last snapshot held.
  Json principal = {{std::string(kTable), Json::array({{{"id", "p1"}, {"v", 1}}, {{"id", "p2"}}, {{"id", "p3"}}})},
                    {"audiences_avocat", Json::array({{{"id", "h1"}}})}};
  // The row texts of the last snapshot the principal sent. The optional is empty until the first
  // refresh.
  std::optional<TableRowTexts> sent;
  // The first refresh applies texts alone. Later ones also pass the rows that changed since the
  // previous texts, which is how the server learns which rows the principal wrote.
  const auto refresh = [&] {
    TableRowTexts texts = rowTextsOf(principal);
    if (sent) {
      const auto changed = changedRowsBetween(*sent, texts);
      sent = texts;
      applySnapshot(state_, {{"tables", principal}}, std::move(texts), changed);
    } else {
      sent = texts;
      applySnapshot(state_, {{"tables", principal}}, std::move(texts));
    }
  };
  const std::function<void()> steps[] = {
      refresh,
      [&] { ASSERT_EQ(upsert(token, {{"op_uuid", "a"}, {"record", {{"id", "n1"}}}}).status, 200); },
      [&] { ASSERT_EQ(upsert(token, {{"op_uuid", "b"}, {"record", {{"id", "p2"}, {"x", "é"}}}}).status, 200); },
      [&] { remove("c", "p3"); },
      [&] {
        // The principal stored a, b and c, then wrote p1 and h1 itself and p3
        // again (a sync package brought it back).
        principal[std::string(kTable)] = Json::array({{{"id", "n1"}, {"version_enregistrement", 1}},
                                                      {{"id", "p1"}, {"v", 2}},
                                                      {{"id", "p2"}, {"x", "é"}, {"version_enregistrement", 1}},
                                                      {{"id", "p3"}}});
        // Emptying this table must reach devices through the changes as well.
        principal["audiences_avocat"] = Json::array();
        refresh();
      },
      [&] { ASSERT_EQ(upsert(token, {{"op_uuid", "d"}, {"table", "audiences_avocat"}, {"record", {{"id", "h2"}}}}).status, 200); },
      [&] { refresh(); },
      [&] { remove("e", "n1"); },
  };
  std::vector<Json> held;
  for (std::size_t step = 0; step < std::size(steps); ++step) {
    steps[step]();
    const Json full = parsed(teamSnapshot(state_, at(kNow, token)));
    EXPECT_FALSE(full.contains("depuis"));
    EXPECT_EQ(full["instance"], "a1b2c3");
    // Each held snapshot asks with its own revision. The changes must keep every member except the
    // tables and supprimes, and merged must rebuild the full tables.
    for (const Json& before : held) {
      const Json changes = parsed(teamSnapshot(state_, at(kNow, token), since(before)));
      ASSERT_EQ(changes["depuis"], before["revision"]) << "step " << step;
      EXPECT_EQ(changes["revision"], full["revision"]);
      EXPECT_EQ(changes["structure"], full["structure"]);
      EXPECT_EQ(changes["tombstones"], full["tombstones"]);
      EXPECT_EQ(changes["compte"], full["compte"]);
      EXPECT_EQ(merged(before, changes), rowsById(full["tables"]))
          << "step " << step << " from revision " << before["revision"];
    }
    held.push_back(full);
  }
  // Asking from the current revision gives empty tables and supprimes.
  const Json last = parsed(teamSnapshot(state_, at(kNow, token), since(held.back())));
  EXPECT_EQ(last["tables"], Json::object());
  EXPECT_EQ(last["supprimes"], Json::object());
  // The step before last held n1. The last step removed it, so only that removal is sent.
  const Json one = parsed(teamSnapshot(state_, at(kNow, token), since(held[held.size() - 2])));
  EXPECT_EQ(one["tables"], Json::object());
  EXPECT_EQ(one["supprimes"], (Json{{std::string(kTable), {"n1"}}}));
  // A snapshot applied without its changed rows: everything may have changed.
  applySnapshot(state_, {{"tables", principal}});
  // With no changed rows given, the server cannot tell what changed and answers in full, without
  // depuis.
  EXPECT_FALSE(parsed(teamSnapshot(state_, at(kNow, token), since(held.back()))).contains("depuis"));
}

// A change list is sent only for a revision this server instance knows, written as plain decimal
// digits. Every other query, malformed or not, gets the same body as a plain snapshot.
TEST_F(TeamProtocol, AnythingButAKnownRevisionOfThisServerIsSentEverything) {
  state_.instance = "a1b2c3";
  const std::string token = signIn("gest");
  // Applying a snapshot raises the revision from 0 to 1. The three upserts then bring it to 4.
  applySnapshot(state_, {{"tables", initialState().tables}});  // revision 1, from which changes are known
  for (const std::string op : {"a", "b", "c"}) {
    ASSERT_EQ(upsert(token, {{"op_uuid", op}, {"record", {{"id", "n" + op}}}}).status, 200);
  }
  // Covers a revision before the known changes, one not yet reached, another instance, a missing
  // or empty instance, and revisions written with signs, decimals, spaces, hex, overflow, padding,
  // an escaped null byte or an invalid byte, plus no revision at all.
  const std::string queries[] = {
      "depuis=0&instance=a1b2c3",  // before the changes known
      "depuis=5&instance=a1b2c3",  // not yet made
      "depuis=2&instance=d4e5f6",  // another run of the server
      "depuis=2",
      "depuis=2&instance=",
      "depuis=&instance=a1b2c3",
      "depuis=-1&instance=a1b2c3",
      "depuis=+2&instance=a1b2c3",
      "depuis=2.0&instance=a1b2c3",
      "depuis=2%20&instance=a1b2c3",
      "depuis=0x2&instance=a1b2c3",
      "depuis=18446744073709551617&instance=a1b2c3",
      "depuis=00000000000000000002&instance=a1b2c3",
      "depuis=2%00&instance=a1b2c3",
      "instance=a1b2c3",
      "depuis=%FF&instance=a1b2c3",
  };
  const Json full = parsed(teamSnapshot(state_, at(kNow, token)));
  for (const auto& query : queries) {
    const TeamReply reply = teamSnapshot(state_, at(kNow, token), query);
    EXPECT_EQ(reply.status, 200) << query;
    EXPECT_EQ(parsed(reply), full) << query;
  }
  // From revision 2, only the rows added at revisions 3 and 4, "nb" and "nc", are sent.
  const Json known = parsed(teamSnapshot(state_, at(kNow, token), "depuis=2&instance=a1b2c3"));
  EXPECT_EQ(known["tables"][std::string(kTable)].size(), 2u);
  // The same query from a revoked session is refused as any snapshot.
  EXPECT_EQ(teamSnapshot(state_, at(kNow, "f00d"), "depuis=2&instance=a1b2c3").status, 401);
}

// Changes are answered in full when they name too many rows or reach back past the revisions still
// recorded.
TEST_F(TeamProtocol, TooManyChangesOrForgottenOnesAreSentAsEverything) {
  state_.instance = "a1b2c3";
  const std::string token = signIn("gest");
  applySnapshot(state_, {{"tables", initialState().tables}});
  // start is the revision from before the increment, so the rows noted next lie after it.
  const std::uint64_t start = state_.revision++;
  // Notes one more distinct row than the limit, so the changes are sent as everything.
  for (std::size_t i = 0; i <= kMaxChangedRowsSent; ++i) noteChangedRow(state_, std::string(kTable), std::to_string(i));
  const std::string query = "depuis=" + std::to_string(start) + "&instance=a1b2c3";
  EXPECT_FALSE(parsed(teamSnapshot(state_, at(kNow, token), query)).contains("depuis"));
  // The same row named many times counts once.
  state_.changedRows.clear();
  // Noted that many times, r1 is still one row and stays under the limit.
  for (std::size_t i = 0; i <= kMaxChangedRowsSent; ++i) noteChangedRow(state_, std::string(kTable), "r1");
  EXPECT_EQ(parsed(teamSnapshot(state_, at(kNow, token), query))["tables"][std::string(kTable)].size(), 1u);
  // Past the changes kept, the oldest revisions are no longer known.
  for (std::size_t i = 0; i < kChangedRowsKept; ++i) noteChangedRow(state_, std::string(kTable), "r1");
  EXPECT_EQ(state_.changedRows.size(), kChangedRowsKept);
  EXPECT_FALSE(parsed(teamSnapshot(state_, at(kNow, token), query)).contains("depuis"));
}

// Texts kept from one snapshot of the principal to the next are what the
// compressed runs of the devices' snapshots are kept by.
TEST(RowTexts, RowsThatReadTheSameKeepTheTextsAlreadyMade) {
  const std::string table(kTable);
  const TableRowTexts before = rowTextsOf({{table, Json::array({{{"id", "a"}}, {{"id", "b"}}, {{"id", "c"}}})}});
  TableRowTexts after =
      rowTextsOf({{table, Json::array({{{"id", "a"}}, {{"id", "b"}, {"n", 2}}, {{"id", "c"}}, {{"id", "d"}}})}});
  const auto changed = changedRowsBetween(before, after);
  // b changed and d is new, reported in table order. a and c are not reported.
  EXPECT_EQ(changed, (std::vector<std::pair<std::string, std::string>>{{table, "b"}, {table, "d"}}));
  const auto& kept = before.at(table).rows;
  const auto& made = after.at(table).rows;
  EXPECT_EQ(made[0], kept[0]);
  EXPECT_EQ(made[2], kept[2]);
  EXPECT_NE(made[1], kept[1]);
  // The server's own texts of the changed rows: b as the principal now
  // reads it, d otherwise.
  const TableRowTexts server =
      rowTextsOf({{table, Json::array({{{"id", "d"}, {"n", 1}}, {{"id", "b"}, {"n", 2}}})}});
  // Where the server's text of a changed row reads the same as the new text, the new row takes the
  // server's object. b matches and is shared. d differs and keeps its own text.
  shareEqualTexts(server, after, changed);
  EXPECT_EQ(made[1], server.at(table).rows[1]);
  EXPECT_NE(made[3], server.at(table).rows[0]);
  // The row's text is its compact JSON.
  EXPECT_EQ(*made[3], R"({"id":"d"})");
}

// Rows with a numeric, empty or duplicated id, rows that are not objects, and a table that is not
// a list must pass through snapshots unchanged.
TEST_F(TeamProtocol, HandEditedRowsNeitherBreakNorRepeatInSnapshots) {
  state_.instance = "a1b2c3";
  const std::string token = signIn("gest");
  Json principal = {{std::string(kTable), Json::array({{{"id", 5}}, Json::object(), "texte", 12, nullptr,
                                                        {{"id", "d"}, {"n", 1}}, {{"id", "d"}, {"n", 2}},
                                                        {{"id", ""}}, {{"id", "ok"}}})},
                    {"audiences_avocat", "pas une liste"}};
  TableRowTexts sent = rowTextsOf(principal);
  applySnapshot(state_, {{"tables", principal}}, TableRowTexts(sent));
  const Json before = parsed(teamSnapshot(state_, at(kNow, token)));
  // The full snapshot returns the tables exactly as the principal sent them.
  EXPECT_EQ(before["tables"], principal);
  principal[std::string(kTable)][0] = {{"id", 6}};
  principal[std::string(kTable)][2] = "autre texte";
  principal[std::string(kTable)][6] = {{"id", "d"}, {"n", 3}};
  principal[std::string(kTable)][8] = {{"id", "ok"}, {"n", 1}};
  TableRowTexts next = rowTextsOf(principal);
  const auto changed = changedRowsBetween(sent, next);
  // Of the four edits, only the row with a unique, readable string id is reported as changed.
  EXPECT_EQ(changed, (std::vector<std::pair<std::string, std::string>>{{std::string(kTable), "ok"}}));
  applySnapshot(state_, {{"tables", principal}}, std::move(next), changed);
  const std::string body = replyText(teamSnapshot(state_, at(kNow, token)));
  EXPECT_EQ(Json::parse(body)["tables"], principal);
  const Json changes = parsed(teamSnapshot(state_, at(kNow, token), since(before)));
  // The changes hold only that row.
  EXPECT_EQ(changes["tables"], (Json{{std::string(kTable), Json::array({{{"id", "ok"}, {"n", 1}}})}}));
  // A change sent for a row whose id the server cannot read is refused.
  EXPECT_EQ(upsert(token, {{"op_uuid", "a"}, {"record", {{"id", 6}}}}).status, 400);
}

// Three more accounts: one with a password, one with an empty PIN hash, and one due for first
// access.
TEST_F(TeamProtocol, SignInChecksEachSecretAndThePersonalisation) {
  state_.comptes.push_back(account("c-mdp", "mdp", "operateur"));
  state_.comptes.back()["mot_de_passe_hash_hex"] = "cafe";
  state_.comptes.push_back(account("c-vide", "vide", "operateur"));
  state_.comptes.back()["pin_hash_hex"] = "";
  state_.comptes.push_back(account("c-new", "nouveau", "operateur"));
  state_.comptes.back()["premier_acces"] = true;
  struct Case {
    Json request;
    int status;
    std::string erreur;
  };
  const std::string firstAccess =
      "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ caractères) et votre nouveau PIN "
      "à 6 chiffres.";
  // Empty and prefix PIN hashes are refused, as is an empty PIN against an empty stored hash. A
  // password account needs the matching password hash. A first access needs the new secrets, not
  // just a salt. A label that is not a string is still accepted.
  const Case cases[] = {
      {{{"identifiant", "personne"}, {"pin_hash_hex", "a1b2"}}, 401, "Identifiant introuvable sur l'appareil maître."},
      {{{"identifiant", "off"}, {"pin_hash_hex", "a1b2"}}, 403,
       "Ce compte collaborateur a été révoqué par le Propriétaire."},
      {{{"identifiant", "oper"}, {"pin_hash_hex", "a1b3"}}, 401, "Code PIN incorrect."},
      {{{"identifiant", "oper"}, {"pin_hash_hex", "a1b"}}, 401, "Code PIN incorrect."},
      {{{"identifiant", "oper"}, {"pin_hash_hex", ""}}, 401, "Code PIN incorrect."},
      {{{"identifiant", "vide"}, {"pin_hash_hex", ""}}, 401, "Code PIN incorrect."},
      {{{"identifiant", "mdp"}, {"pin_hash_hex", "a1b2"}}, 401, "Mot de passe incorrect."},
      {{{"identifiant", "mdp"}, {"pin_hash_hex", "a1b2"}, {"mot_de_passe_hash_hex", "caff"}}, 401,
       "Mot de passe incorrect."},
      {{{"identifiant", "nouveau"}, {"pin_hash_hex", "a1b2"}, {"nouveau_sel_hex", "5e2"}}, 400, firstAccess},
      {{{"identifiant", "mdp"}, {"pin_hash_hex", "a1b2"}, {"mot_de_passe_hash_hex", "cafe"}}, 200, ""},
      {{{"identifiant", " GEST "}, {"pin_hash_hex", "a1b2"}, {"device_label", 12}}, 200, ""},
  };
  std::int64_t now = kNow;
  for (const auto& c : cases) {
    // Each case from its own peer and a moment after the previous one, so the
    // failures never add up to a wait.
    now += SignInThrottle::kIdentifiantWaitMs;
    // The dumped request serves as the peer address, giving each case its own peer.
    const auto reply = teamLogin(state_, c.request, at(now, "", c.request.dump()));
    EXPECT_EQ(reply.status, c.status) << c.request.dump();
    if (c.status != 200) {
      EXPECT_EQ(parsed(reply)["erreur"], c.erreur) << c.request.dump();
    }
    // Only a successful sign-in asks for the state to be saved.
    EXPECT_EQ(reply.saveState, c.status == 200) << c.request.dump();
  }
  // Sign-in alone never marks the accounts as changed.
  EXPECT_FALSE(state_.accountsChanged);
  EXPECT_EQ(state_.sessions.size(), 2u);
  // The two successes each made a session. A label that is not a string falls back to the default
  // one.
  EXPECT_EQ(state_.sessions.back().deviceLabel, "Appareil collaborateur");
  EXPECT_EQ(state_.sessions.back().role, "gestionnaire");
  // The session expires one lifetime after its sign-in.
  EXPECT_EQ(state_.sessions.back().expiresAtMs, now + kSessionLifetimeMs);
}

// A first-access sign-in with new secrets clears the flag, and the secrets reach the principal
// through a pull.
TEST_F(TeamProtocol, FirstAccessStoresTheNewSecrets) {
  Json comptes = state_.comptes;
  comptes.push_back(account("c-new", "nouveau", "operateur"));
  comptes.back()["premier_acces"] = true;
  // Adds the account as the principal would.
  applySnapshot(state_, {{"comptes", comptes}});
  const auto reply = teamLogin(state_,
                               {{"identifiant", "nouveau"},
                                {"pin_hash_hex", "a1b2"},
                                {"nouveau_sel_hex", "5e2"},
                                {"nouveau_pin_hash_hex", "b2c3"},
                                {"nouveau_mdp_hash_hex", "d4"},
                                {"device_label", std::string(100, 'x')}},
                               at(kNow));
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(parsed(reply)["compte"]["premier_acces"], false);
  // The reply's account is in public form, without the PIN hash.
  EXPECT_FALSE(parsed(reply)["compte"].contains("pin_hash_hex"));
  // A 100-character device label is kept to its first 80 characters.
  EXPECT_EQ(state_.sessions.back().deviceLabel, std::string(80, 'x'));
  // The first identifiant is used: its %20 and + decode to spaces, it is trimmed and its case
  // ignored. The answer carries the new salt and shows a password is now set.
  const Json salt = parsed(teamSalt(state_, "x=1&identifiant=%20Nouveau+&identifiant=autre"));
  EXPECT_EQ(salt, (Json{{"ok", true}, {"sel_hex", "5e2"}, {"a_mot_de_passe", true}, {"premier_acces", false}}));
  EXPECT_TRUE(state_.accountsChanged);
  // Only that account's first access is handed over, once.
  const Json pull = pullAccountChanges(state_, kNow);
  EXPECT_EQ(pull["premiers_acces"],
            (Json::array({{{"id", "c-new"}, {"sel_hex", "5e2"}, {"pin_hash_hex", "b2c3"}, {"mot_de_passe_hash_hex", "d4"}}})));
  EXPECT_EQ(pull["invitations"], Json::array());
  EXPECT_FALSE(state_.accountsChanged);
  EXPECT_EQ(pullAccountChanges(state_, kNow)["premiers_acces"], Json::array());
}

// A principal's snapshot replaces accounts and invitations, except that a first access made here
// stays until it is pulled.
TEST_F(TeamProtocol, ThePrincipalsAccountsStandOverWhatWasMadeHereMeanwhile) {
  Json comptes = state_.comptes;
  comptes.push_back(account("c-new", "nouveau", "operateur"));
  comptes.back()["premier_acces"] = true;
  // Two active invitations, one for the new account and one for gest.
  const Json invitations = Json::array({{{"code", "111111"}, {"statut", "active"}, {"collaborateur_id", "c-new"}},
                                        {{"code", "222222"}, {"statut", "active"}, {"collaborateur_id", "c-gest"}}});
  applySnapshot(state_, {{"comptes", comptes}, {"invitations", invitations}});
  const std::string gest = signIn("gest");
  // Each join reserves its invitation.
  ASSERT_EQ(teamJoin(state_, {{"code", "111111"}}, at(kNow)).status, 200);
  ASSERT_EQ(teamJoin(state_, {{"code", "222222"}}, at(kNow)).status, 200);
  ASSERT_EQ(teamLogin(state_,
                      {{"identifiant", "nouveau"},
                       {"pin_hash_hex", "a1b2"},
                       {"nouveau_sel_hex", "5e2"},
                       {"nouveau_pin_hash_hex", "b2c3"},
                       {"nouveau_mdp_hash_hex", "d4"}},
                      at(kNow))
                .status,
            200);
  // Meanwhile the principal revoked gest and cancelled its invitation; its
  // snapshot comes before the pull.
  comptes[2]["actif"] = false;
  Json principalInvitations = invitations;
  principalInvitations[1]["statut"] = "annulee";
  // The principal has deactivated gest and cancelled its invitation.
  applySnapshot(state_, {{"comptes", comptes}, {"invitations", principalInvitations}});
  EXPECT_EQ(state_.comptes[2]["actif"], false);
  // The deactivated account's session is revoked.
  EXPECT_EQ(parsed(teamSnapshot(state_, at(kNow, gest)))["erreur"], "Session révoquée par le Propriétaire.");
  EXPECT_EQ(state_.comptes[5]["premier_acces"], false) << "the first access made here is kept until pulled";
  EXPECT_EQ(state_.invitations[1]["statut"], "annulee");
  const Json pull = pullAccountChanges(state_, kNow);
  ASSERT_EQ(pull["premiers_acces"].size(), 1u);
  EXPECT_EQ(pull["premiers_acces"][0]["id"], "c-new");
  // Only the reservation the principal did not overrule is pulled, with the status it replaced.
  EXPECT_EQ(pull["invitations"],
            (Json::array({{{"code", "111111"}, {"statut", "reservee"}, {"statut_precedent", "active"}}})));
}

TEST_F(TeamProtocol, SaltAnswersItsRefusals) {
  // Unknown identifiants get 404, and an empty query gets the same message.
  EXPECT_EQ(teamSalt(state_, "identifiant=personne").status, 404);
  EXPECT_EQ(parsed(teamSalt(state_, "")).at("erreur"), "Identifiant collaborateur introuvable sur l'appareil maître.");
  // An inactive account is refused its salt.
  EXPECT_EQ(parsed(teamSalt(state_, "identifiant=off")),
            (Json{{"ok", false}, {"erreur", "Ce compte a été révoqué par le Propriétaire."}}));
}

TEST_F(TeamProtocol, JoinFollowsTheInvitationStatus) {
  // An expiry of 0 leaves expire_le_ms out of the entry.
  const auto invitation = [](std::string code, std::string status, std::string compte, std::int64_t expire) {
    Json entry = {{"code", code}, {"statut", status}, {"collaborateur_id", compte}, {"identifiant", ""}};
    if (expire != 0) entry["expire_le_ms"] = expire;
    return entry;
  };
  state_.invitations = Json::array({invitation("111111", "consommee", "c-oper", 0),
                                    invitation("222222", "annulee", "c-oper", 0),
                                    invitation("333333", "active", "c-oper", kNow - 1),
                                    invitation("444444", "active", "c-perdu", kNow + 1000),
                                    invitation("555555", "active", "c-off", kNow + 1000),
                                    invitation("123456", "expiree", "c-oper", kNow)});
  struct Case {
    std::string code;
    int status;
    std::string erreur;
  };
  // A stored "expiree" status alone is not a refusal. 123456 expires exactly at kNow and is
  // accepted, while 333333 ended one millisecond earlier and is refused. The code is matched after
  // trimming spaces.
  const Case cases[] = {
      {"999999", 404, "Code d'invitation introuvable sur l'appareil maître."},
      {"111111", 400, "Cette invitation a déjà été utilisée."},
      {"222222", 400, "Cette invitation a été annulée."},
      {"333333", 400, "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire."},
      {"444444", 404, "Compte collaborateur associé introuvable."},
      {"555555", 403, "Ce compte collaborateur a été révoqué."},
      {" 123456 ", 200, ""},
  };
  for (const auto& c : cases) {
    const auto reply = teamJoin(state_, {{"code", c.code}}, at(kNow));
    EXPECT_EQ(reply.status, c.status) << c.code;
    if (c.status != 200) {
      EXPECT_EQ(parsed(reply)["erreur"], c.erreur) << c.code;
    }
  }
  // The refused expired invitation is stored as expired, and the accepted one as reserved.
  EXPECT_EQ(state_.invitations[2]["statut"], "expiree");
  EXPECT_EQ(state_.invitations[5]["statut"], "reservee");
  // Joining again with a reserved code still answers the account's details.
  EXPECT_EQ(parsed(teamJoin(state_, {{"code", "123456"}}, at(kNow))),
            (Json{{"ok", true}, {"identifiant", "Oper"}, {"nom_complet", "Nom Oper"}, {"role", "operateur"},
                  {"premier_acces", false}, {"a_mot_de_passe", false}, {"sel_hex", "5e1"}}));
  EXPECT_TRUE(state_.invitationsChanged);
  signIn("oper");
  // A sign-in that names the reserved code marks it consumed.
  teamLogin(state_, {{"identifiant", "oper"}, {"pin_hash_hex", "a1b2"}, {"code_invite", " 123456"}}, at(kNow));
  EXPECT_EQ(state_.invitations[5]["statut"], "consommee");
}

// A change conflicts only when its base version is below the stored one. Each accepted change adds
// one.
TEST_F(TeamProtocol, UpsertChecksVersions) {
  const std::string token = signIn("gest");
  struct Case {
    Json change;
    int status;
    std::uint64_t stored;
  };
  // For example, a base of 2 against 3 conflicts, and force overrides that to give 4. A base of 5
  // above 4 gives 5. A missing base gives 6, and a base of -1 gives 7.
  const Case cases[] = {
      {{{"op_uuid", "a"}, {"record", {{"id", "r1"}}}, {"base_version", 2}}, 409, 3},
      {{{"op_uuid", "b"}, {"record", {{"id", "r1"}}}, {"base_version", 2}, {"force", true}}, 200, 4},
      {{{"op_uuid", "c"}, {"record", {{"id", "r1"}}}, {"base_version", 5}}, 200, 5},
      {{{"op_uuid", "d"}, {"record", {{"id", "r1"}}}}, 200, 6},
      {{{"op_uuid", "e"}, {"record", {{"id", "r1"}}}, {"base_version", -1}}, 200, 7},
  };
  for (const auto& c : cases) {
    const auto reply = upsert(token, c.change);
    EXPECT_EQ(reply.status, c.status) << c.change.dump() << reply.body;
    EXPECT_EQ(state_.tables[std::string(kTable)][0]["version_enregistrement"], c.stored) << c.change.dump();
  }
  // A conflict answer carries the current row so the device can compare.
  const Json conflict = parsed(upsert(token, {{"op_uuid", "f"}, {"record", {{"id", "r1"}}}, {"base_version", 1}}));
  EXPECT_EQ(conflict["conflit"], true);
  EXPECT_EQ(conflict["erreur"], "Conflit de version : cette fiche a été modifiée ailleurs.");
  EXPECT_EQ(conflict["current"], state_.tables[std::string(kTable)][0]);
  // A new row starts at version 1 whatever base it names. It gains est_formation false and equal
  // creation and change times.
  const Json created = parsed(upsert(token, {{"op_uuid", "g"}, {"record", {{"id", "n1"}}}, {"base_version", 9}}));
  EXPECT_EQ(created["record"]["version_enregistrement"], 1);
  EXPECT_EQ(created["record"]["est_formation"], false);
  EXPECT_EQ(created["record"]["cree_le"], created["record"]["modifie_le"]);
  // Updates keep r1's original creation time.
  EXPECT_EQ(state_.tables[std::string(kTable)][0]["cree_le"], "2026-01-01T00:00:00.000Z");
}

TEST_F(TeamProtocol, MutateRefusesIncompleteChangesAndOtherTables) {
  const std::string token = signIn("prop");
  struct Case {
    Json change;
    int status;
    std::string erreur;
  };
  // Table names come from a fixed list: "comptes" is refused. A name of 100000 characters is
  // quoted in the error as its first 60 plus an ellipsis. op_uuid is limited to 128 characters,
  // checked even on a delete of several megabytes.
  const Case cases[] = {
      {{{"type", "upsert"}, {"table", kTable}}, 400, "Paramètres de mutation incomplets (table/op_uuid)."},
      {{{"type", "upsert"}, {"op_uuid", "x"}}, 400, "Paramètres de mutation incomplets (table/op_uuid)."},
      {{{"type", "upsert"}, {"table", "comptes"}, {"op_uuid", "x"}, {"record", {{"id", "c-prop"}}}}, 400,
       "Table inconnue : comptes."},
      {{{"type", "upsert"}, {"table", std::string(100000, 't')}, {"op_uuid", "x"}}, 400,
       "Table inconnue : " + std::string(60, 't') + "…."},
      {{{"type", "rename"}, {"table", kTable}, {"op_uuid", "x"}}, 400, "Type de mutation inconnu."},
      {{{"type", "delete"}, {"table", kTable}, {"op_uuid", "x"}}, 400, "Identifiant à supprimer manquant."},
      {{{"type", "upsert"}, {"table", kTable}, {"op_uuid", "x"}, {"record", "r1"}}, 400, "Enregistrement manquant."},
      {{{"type", "upsert"}, {"table", kTable}, {"op_uuid", "x"}, {"record", {{"id", 4}}}}, 400,
       "Identifiant d'enregistrement manquant."},
      {{{"type", "upsert"}, {"table", kTable}, {"op_uuid", std::string(129, 'u')}, {"record", {{"id", "n1"}}}}, 400,
       "Identifiant de modification (op_uuid) trop long : 128 caractères au plus."},
      {{{"type", "delete"}, {"table", kTable}, {"op_uuid", std::string(4 << 20, 'u')}, {"id", "r1"}}, 400,
       "Identifiant de modification (op_uuid) trop long : 128 caractères au plus."},
  };
  for (const auto& c : cases) {
    const auto reply = mutate(c.change, at(kNow, token));
    const std::string label = c.change.dump().substr(0, 200);
    EXPECT_EQ(reply.status, c.status) << label;
    EXPECT_EQ(parsed(reply)["erreur"], c.erreur) << label;
  }
  // None of the refusals reached the store or moved the revision.
  EXPECT_EQ(principal_.rowCount(), 1u);
  EXPECT_EQ(state_.revision, 0u);
  // Exactly 128 characters is accepted.
  EXPECT_EQ(upsert(token, {{"op_uuid", std::string(128, 'u')}, {"record", {{"id", "n1"}}}}).status, 200);
}

// A repeated op_uuid is answered as already done, with the revision of its first run and without
// storing the new row.
TEST_F(TeamProtocol, AChangeIsAnsweredAsThePrincipalStoredIt) {
  const std::string token = signIn("gest");
  EXPECT_EQ(upsert(token, {{"op_uuid", "same"}, {"record", {{"id", "n1"}}}}).status, 200);
  const Json repeat = parsed(upsert(token, {{"op_uuid", "same"}, {"record", {{"id", "n2"}}}}));
  EXPECT_EQ(repeat, (Json{{"ok", true}, {"idempotent", true}, {"revision", 1}}));
  const Json remove = {{"type", "delete"}, {"table", kTable}, {"op_uuid", "del"}, {"id", "nowhere"}};
  // Deleting an id that is absent still succeeds, raises the revision and records a tombstone.
  EXPECT_EQ(parsed(mutate(remove, at(kNow, token))), (Json{{"ok", true}, {"revision", 2}}));
  EXPECT_EQ(state_.tombstones.back()["deleted_by"], "gest");
  // The tombstone names the signed-in identifiant and takes its time from the context clock.
  EXPECT_EQ(state_.tombstones.back()["deleted_at"], "2027-01-15T08:00:00.000Z");
  // A change the store could not take is refused with its message, and the
  // server's copy is left as it was.
  principal_.refuseNext();
  const auto refused = upsert(token, {{"op_uuid", "full"}, {"record", {{"id", "n3"}}}});
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(parsed(refused)["erreur"], "Erreur de la base locale : disque plein.");
  EXPECT_EQ(state_.revision, 2u);
  EXPECT_EQ(state_.tables[std::string(kTable)].size(), 2u);
  // A refused op_uuid is not remembered as done, so sending it again stores it.
  EXPECT_EQ(upsert(token, {{"op_uuid", "full"}, {"record", {{"id", "n3"}}}}).status, 200) << "sent again, it is stored";
}

// Two more sign-ins than the cap revoke the two oldest sessions of that account only.
TEST_F(TeamProtocol, AnAccountKeepsABoundedNumberOfSessionsTheOldestRevokedFirst) {
  std::vector<std::string> tokens;
  for (std::size_t i = 0; i < kSessionsPerAccount + 2; ++i) tokens.push_back(signIn("oper", kNow + static_cast<std::int64_t>(i)));
  const std::string other = signIn("gest");
  const std::int64_t later = kNow + 100;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    EXPECT_EQ(teamSnapshot(state_, at(later, tokens[i])).status, i < 2 ? 401 : 200) << i;
  }
  EXPECT_EQ(teamSnapshot(state_, at(later, other)).status, 200);
}

TEST_F(TeamProtocol, RepeatedSignInsKeepABoundedSessionList) {
  // Every odd sign-in is logged out, filling the list with revoked sessions that must still be
  // pruned.
  for (std::size_t i = 0; i < kSessionsKept + 5; ++i) {
    const std::string token = signIn("oper", kNow + static_cast<std::int64_t>(i));
    if (i % 2 == 1) teamLogout(state_, at(kNow, token));
  }
  EXPECT_LE(state_.sessions.size(), kSessionsKept);
  EXPECT_FALSE(state_.sessions.back().revoked);
  // The active sessions are those of the one account, up to its cap.
  EXPECT_EQ(activeSessionsJson(state_, kNow + kSessionsKept + 5).size(), kSessionsPerAccount);
}

// A snapshot replaces the tables, ignores an app name that is not a string and revokes sessions of
// accounts it drops.
TEST_F(TeamProtocol, ASnapshotReplacesTheTablesAndRevokesDroppedAccounts) {
  const std::string gest = signIn("gest");
  const std::string oper = signIn("oper");
  ASSERT_EQ(upsert(gest, {{"op_uuid", "q"}, {"record", {{"id", "n1"}}}}).status, 200);
  Json comptes = state_.comptes;
  // Drops the operator's account from the principal's list.
  comptes.erase(1);
  // The principal's rows: the change was stored before it was answered.
  applySnapshot(state_, {{"comptes", comptes},
                         {"tables", {{std::string(kTable), Json::array({{{"id", "n1"}}})}, {"audiences_avocat", Json::array()}}},
                         {"app_nom", 4}});
  EXPECT_EQ(state_.tables[std::string(kTable)].size(), 1u);
  EXPECT_EQ(state_.tables[std::string(kTable)][0]["id"], "n1");
  EXPECT_EQ(state_.appNom, "TALMOR");
  EXPECT_EQ(parsed(teamSnapshot(state_, at(kNow, oper)))["erreur"], "Session révoquée par le Propriétaire.");
  EXPECT_EQ(teamSnapshot(state_, at(kNow, gest)).status, 200);
  // The upsert and the applied snapshot each raised the revision by one.
  EXPECT_EQ(state_.revision, 2u);
}

// After each wrong PIN, that identifiant and that peer must wait before the next attempt.
TEST_F(TeamProtocol, FailedSignInsAreThrottled) {
  const auto right = Json{{"identifiant", "oper"}, {"pin_hash_hex", "a1b2"}};
  // Starts one wait early so the first failure falls at kNow.
  std::int64_t now = kNow - SignInThrottle::kIdentifiantWaitMs;
  for (int i = 0; i < SignInThrottle::kFreeFailures; ++i) {
    now += SignInThrottle::kIdentifiantWaitMs;
    EXPECT_EQ(parsed(teamLogin(state_, {{"identifiant", "oper"}, {"pin_hash_hex", "0000"}}, at(now)))["erreur"],
              "Code PIN incorrect.");
    // Another peer using the right PIN, 999 ms after a failure, is still held back with the time
    // left rounded to one second.
    const auto waited = teamLogin(state_, right, at(now + 999, "", "192.168.1.99"));
    EXPECT_EQ(waited.status, 401);
    EXPECT_EQ(parsed(waited)["erreur"], "Trop de tentatives de connexion : réessayez dans 1 seconde.")
        << "the identifiant waits a moment after each failure, whoever asks";
  }
  // The failing peer is held back even for another identifiant.
  EXPECT_EQ(teamLogin(state_, {{"identifiant", "gest"}, {"pin_hash_hex", "a1b2"}}, at(now + 999)).status, 401)
      << "the same peer waits for any identifiant";
  // At 1000 ms the wait is over and the right PIN signs in.
  EXPECT_EQ(teamLogin(state_, right, at(now + 1000, "", "192.168.1.99")).status, 200);
}

// The scheme must be "Bearer" or "bearer". Spaces around the token are trimmed. Any other scheme,
// any other casing of it, or a missing token gives an empty token.
TEST(TeamRoutes, ReadsTheBearerToken) {
  EXPECT_EQ(bearerToken("Bearer  abc "), "abc");
  EXPECT_EQ(bearerToken("bearer abc"), "abc");
  EXPECT_EQ(bearerToken("BEARER abc"), "");
  EXPECT_EQ(bearerToken("Bearer"), "");
  EXPECT_EQ(bearerToken("Basic abc"), "");
}

}  // namespace
}  // namespace lexora::team
