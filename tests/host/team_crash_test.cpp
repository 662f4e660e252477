/*
 * Kills a serving host with SIGKILL while several team devices and the owner write records at the
 * same time, then checks that every change answered 200 is still in the store afterwards and that
 * the journal and database pass their checks. A first process creates the owner and is terminated,
 * and the store is then opened directly to add the device accounts. Each round starts a fresh
 * ServedHost on the same data folder, signs the devices in, and resends the changes whose answers
 * the previous kill swallowed. It then runs sender threads until enough changes are answered and
 * kills the process. Answers collects what each thread was told, and its ids feed the test's
 * running stored and lost lists.
 */
#include "app_server_fixture.h"
#include "serving_process.h"
#include "store/database.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <regex>
#include <thread>

namespace lexora::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// Three device threads write alongside one owner thread, so each round runs four senders against
// the same host.
constexpr int kDevices = 3;
// Each round ends in a kill, so there are three kills in all. The final check expects at least 3 ×
// 45 = 135 stored ids.
constexpr int kRounds = 3;
// Changes answered in a round before the process is killed.
constexpr std::size_t kAnsweredPerRound = 45;
// Every device account stores a hash of this PIN with its own salt. Devices sign in by sending
// that stored hash, not the PIN.
constexpr std::string_view kPin = "654321";

// A running `lexora --serve` sharing on loopback, its owner signed in.
class ServedHost {
 public:
  // The extra environment entry is passed to the served process. Its first output line must be a
  // loopback URL carrying the port and a 64-hex-digit token. If it is not, appPort_ stays 0 and
  // started() reports failure.
  explicit ServedHost(const std::filesystem::path& data) : process_(data, {"LEXORA_WIFI_ADDRESS=127.0.0.1"}) {
    std::smatch parts;
    const std::string line = process_.firstLine();
    // regex_match needs the whole line to match, so any extra text on the line leaves the host
    // unstarted.
    if (std::regex_match(line, parts, std::regex(R"(http://127\.0\.0\.1:(\d+)/#jeton=([0-9a-f]{64}))"))) {
      appPort_ = static_cast<std::uint16_t>(std::stoi(parts[1]));
      token_ = parts[2];
    }
  }

  bool started() const { return appPort_ != 0; }

  HttpReply call(const std::string& name, const Json& arguments) {
    // Each host call carries the token from the first line and the session opened by signInOwner.
    // Before sign-in, the session is empty.
    const Request request{.path = "/api/hote/" + name, .body = arguments.dump(), .token = token_, .session = session_};
    return lexora::testing::exchange(appPort_, request.wire(appPort_));
  }

  // Creates the owner or unlocks it; answers whether a session was opened.
  bool signInOwner(bool create) {
    // Creation happens only on the first run over the data folder. Each later round unlocks the
    // same owner with the same PIN.
    const auto reply = create ? call("creer_proprietaire", {{"identifiant", "Maître"},
                                                            {"pin", "123456"},
                                                            {"structure", {{"nomOrganisme", "Cabinet"}}}})
                              : call("deverrouiller", {{"identifiant", "Maître"}, {"pin", "123456"}});
    if (reply.status != 200) return false;
    // call() sends this session from now on, so the owner thread's enregistrer_fiche saves depend
    // on this step having succeeded.
    session_ = Json::parse(reply.body)["resultat"]["session"].get<std::string>();
    return true;
  }

  // Starts sharing; the local-network port, 0 on failure.
  std::uint16_t startSharing() {
    const auto reply = call("demarrer_serveur_wifi", Json::object());
    if (reply.status != 200) return 0;
    // The result field is itself a JSON string, so it is parsed a second time to reach the port.
    return Json::parse(Json::parse(reply.body)["resultat"].get<std::string>())["port"].get<std::uint16_t>();
  }

  // SIGKILL gives the process no chance to finish its work, which is the crash under test.
  // terminate is used only to end the setup run.
  int kill() { return process_.stopWith(SIGKILL); }
  int terminate() { return process_.stopWith(SIGTERM); }

 private:
  ServingProcess process_;
  std::uint16_t appPort_ = 0;
  std::string token_;
  std::string session_;
};

// Builds a raw HTTP/1.1 POST to the local-network port. The bearer header is added only when a
// token is given, so login goes out without one.
HttpReply teamPost(std::uint16_t port, const std::string& path, const Json& body, const std::string& token = "") {
  const std::string text = body.dump();
  std::string wire = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (!token.empty()) wire += "Authorization: Bearer " + token + "\r\n";
  wire += "Content-Type: application/json\r\nContent-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text;
  return lexora::testing::exchange(port, wire);
}

Json agreement(const std::string& id) {
  return {{"id", id}, {"code_convention", id}, {"client_dossier", "Client " + id}, {"frais_actes", 15000}};
}

Json upsertOf(const std::string& id) {
  // op_uuid is derived from the id, so a resent change is the same operation as the one whose
  // answer was lost.
  return {{"type", "upsert"}, {"table", "conventions_honoraires"}, {"op_uuid", "op-" + id}, {"record", agreement(id)}};
}

// Runs the program with those arguments and answers its exit status.
int runLexora(const std::vector<std::string>& arguments) {
  // argv[0] is the binary path, followed by the given arguments and the terminating null pointer
  // that posix_spawn requires.
  std::vector<std::string> all = {LEXORA_BINARY};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // data() gives the mutable char* that argv needs, so `all` must stay alive until the spawn call
  // returns.
  for (auto& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // A failed spawn answers -1, and so does a child that ended by a signal rather than by exiting.
  if (posix_spawn(&pid, LEXORA_BINARY, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the devices and the owner were told, shared by their threads.
struct Answers {
  // Guards the three vectors, because the device threads and the owner thread call note
  // concurrently.
  std::mutex mutex;
  std::vector<std::string> stored;  // ids of the changes answered 200
  std::vector<std::string> lost;    // ids of the changes whose answer never came
  std::vector<std::string> refused;  // anything else: never expected
  // Atomic so that the main thread can poll it without the mutex while the senders increment it.
  std::atomic<std::size_t> answered = 0;

  // `resent`: a change a device sends again when its answer never came; the
  // owner's window shows the failure instead.
  void note(const std::string& id, const HttpReply& reply, bool resent) {
    std::lock_guard lock(mutex);
    if (reply.status == 200) {
      stored.push_back(id);
      ++answered;
    } else if (reply.status == 0) {
      if (resent) lost.push_back(id);
    } else {
      // Any real HTTP error keeps its status and body, so the empty-vector expectation prints
      // exactly what was refused.
      refused.push_back(id + " " + std::to_string(reply.status) + " " + reply.body);
    }
  }
};

TEST(TeamCrash, EveryChangeAnsweredSurvivesAKillAndALostAnswerIsTakenWhenSentAgain) {
  TempDir folder;
  const auto data = folder.path() / "donnees";
  {
    // The scope ends the first process before RecordStore opens the same folder directly.
    ServedHost first(data);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.signInOwner(true));
    first.terminate();
  }
  std::vector<Json> devices;
  {
    // Opened only while no host runs, and closed at the end of this scope before the first round
    // starts a process.
    auto store = store::RecordStore::open(data);
    ASSERT_TRUE(store.ok()) << store.error();
    for (int d = 0; d < kDevices; ++d) {
      // A fresh salt per account makes the stored hashes differ, even though all the accounts
      // share one PIN.
      const std::string salt = security::newSaltHex();
      const Json account = {{"id", "collab-" + std::to_string(d)},
                            {"identifiant", "appareil" + std::to_string(d)},
                            {"nom_complet", "Appareil " + std::to_string(d)},
                            {"role", "gestionnaire"},
                            {"sel_hex", salt},
                            {"pin_hash_hex", security::hashSecret(kPin, salt).value()},
                            {"actif", true}};
      ASSERT_TRUE((*store)->writeSystemRows({{"comptes", account["id"], account}}).ok());
      devices.push_back(account);
    }
  }

  // Accumulated across rounds, so an id answered in round 0 must still be readable after the kills
  // of rounds 1 and 2.
  std::vector<std::string> stored;
  std::vector<std::string> lost;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // A new process each round, started on whatever the previous round's kill left on disk.
    ServedHost host(data);
    ASSERT_TRUE(host.started());
    ASSERT_TRUE(host.signInOwner(false));
    const std::uint16_t teamPort = host.startSharing();
    ASSERT_NE(teamPort, 0);
    std::vector<std::string> tokens;
    for (const auto& device : devices) {
      const auto reply = teamPost(teamPort, "/api/wifi/login",
                                 {{"identifiant", device["identifiant"]}, {"pin_hash_hex", device["pin_hash_hex"]}});
      ASSERT_EQ(reply.status, 200) << reply.body;
      tokens.push_back(Json::parse(reply.body)["token"].get<std::string>());
    }
    // Each change whose answer the kill swallowed is sent again, as the
    // device's queue does: taken now, or found already stored.
    for (const auto& id : lost) {
      // Every resend uses the first device's token, whichever device lost the answer. A 200 means
      // it was either taken now or found already stored.
      const auto reply = teamPost(teamPort, "/api/wifi/mutate", upsertOf(id), tokens[0]);
      ASSERT_EQ(reply.status, 200) << id << " " << reply.body;
      stored.push_back(id);
    }
    // Cleared here and refilled only after this round's kill, so each lost id is resent exactly
    // once, in the next round.
    lost.clear();

    Answers answers;
    std::atomic<bool> stopping = false;
    std::vector<std::thread> senders;
    for (int d = 0; d < kDevices; ++d) {
      // Each device thread stops at its first non-200 reply, so after the kill its lost id is the
      // last one it tried.
      senders.emplace_back([&, d] {
        for (int n = 0; !stopping; ++n) {
          // Ids combine round, device and counter, for example r1-d2-7, so no id or op_uuid
          // repeats anywhere in the test.
          const std::string id = "r" + std::to_string(round) + "-d" + std::to_string(d) + "-" + std::to_string(n);
          const auto reply = teamPost(teamPort, "/api/wifi/mutate", upsertOf(id), tokens[static_cast<std::size_t>(d)]);
          answers.note(id, reply, true);
          if (reply.status != 200) return;
        }
      });
    }
    senders.emplace_back([&] {
      for (int n = 0; !stopping; ++n) {
        const std::string id = "r" + std::to_string(round) + "-maitre-" + std::to_string(n);
        const auto reply = host.call("enregistrer_fiche",
                                     {{"moduleId", "module4"}, {"fiche", agreement(id)}, {"entrainement", false}});
        answers.note(id, reply, false);
        if (reply.status != 200) return;
      }
    });
    // Waits until 45 changes have been answered this round, or 60 seconds at most, so the kill
    // lands while the threads are still writing.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (answers.answered < kAnsweredPerRound &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    // The kill comes before stopping is set, so the threads are cut off mid-request instead of
    // finishing cleanly.
    host.kill();
    stopping = true;
    for (auto& sender : senders) sender.join();
    EXPECT_EQ(answers.refused, std::vector<std::string>{});
    stored.insert(stored.end(), answers.stored.begin(), answers.stored.end());
    // Only device ids whose answer never came; the next round resends them before starting its own
    // senders.
    lost = answers.lost;

    // Reopened with no host running, so it reads exactly what the killed process left on disk.
    auto store = store::RecordStore::open(data);
    ASSERT_TRUE(store.ok()) << store.error();
    for (const auto& id : stored) {
      EXPECT_TRUE((*store)->readOne("conventions_honoraires", id).value().has_value()) << id << " answered 200";
    }
    const auto journal = (*store)->verifyJournal();
    ASSERT_TRUE(journal.ok()) << journal.error();
    EXPECT_TRUE(journal->intact);
    // SQLite's integrity_check returns the single row "ok" when the database file is sound.
    EXPECT_TRUE((*store)->readWith([](store::Database& database) {
      auto check = database.statement("PRAGMA integrity_check");
      ASSERT_TRUE(check->step());
      EXPECT_EQ(check->columnText(0), "ok");
    }).ok());
  }
  // Ids lost in one round and answered when resent in the next also count. Ids lost in the last
  // round are never resent.
  EXPECT_GE(stored.size(), kAnsweredPerRound * kRounds);
  // Runs the real binary's journal check on the folder and requires exit status 0.
  EXPECT_EQ(runLexora({"--donnees", data.string(), "verifier-journal"}), 0);
}

}  // namespace
}  // namespace lexora::testing
