/*
 * Drives the LAN team server's sign-in throttle over loopback, with a clock the test moves by hand
 * and one account, marie. One test floods the server with failures from hundreds of addresses and
 * expects marie's pending wait to survive, so she gets in once it ends. The other shows an address
 * that keeps failing being held back for 1, 2, 4 and up to 32 seconds, while another address still
 * signs in.
 */
#include "support/http_client.h"
#include "team/fixed_inputs.h"
#include "team/team_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace lexora::team {
namespace {

using lexora::testing::RawConnection;

constexpr std::string_view kTooMany = "Trop de tentatives de connexion";

// A LAN server over loopback whose clock moves only when the test moves it.
class SignInThrottling : public ::testing::Test {
 protected:
  // Port 0 lets the system choose; the chosen one is read from the start status.
  void SetUp() override {
    TeamServerOptions options;
    options.http.address = "127.0.0.1";
    options.discoveryCandidates = {};
    // The server's clock reads nowMs_, so time moves only through advance.
    options.clock = [this] { return core::TimePoint(std::chrono::milliseconds(nowMs_.load())); };
    server_ = std::make_unique<TeamServer>(kInterface, std::move(options));
    const Json account = {{"id", "c1"},         {"identifiant", "marie"},  {"nom_complet", "Marie"},
                          {"role", "gestionnaire"}, {"actif", true},     {"sel_hex", "5e1"},
                          {"pin_hash_hex", "a1b2"}, {"mot_de_passe_hash_hex", ""}, {"premier_acces", false}};
    const auto status = server_->start(0, Json{{"comptes", {account}}, {"tables", Json::object()}}.dump());
    ASSERT_TRUE(status.ok()) << status.error();
    port_ = (*status)["port"].get<std::uint16_t>();
  }

  // Status and erreur of a sign-in from that loopback address.
  std::pair<int, std::string> signIn(const std::string& from, const std::string& identifiant,
                                     const std::string& pinHash) {
    const std::string body = Json{{"identifiant", identifiant}, {"pin_hash_hex", pinHash}}.dump();
    // Each simulated device connects from its own loopback address.
    RawConnection connection(port_, {.from = from});
    connection.send("POST /api/wifi/login HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n" + body);
    const auto reply = lexora::testing::parseReply(connection.receiveAll());
    const Json parsed = Json::parse(reply.body, nullptr, false);
    // A body that is not a JSON object yields an empty erreur.
    return {reply.status, parsed.is_object() ? parsed.value("erreur", "") : ""};
  }

  static std::string address(int index) {
    return "127.1." + std::to_string(index / 250) + "." + std::to_string(1 + index % 250);
  }

  void advance(std::int64_t ms) { nowMs_ += ms; }

  std::atomic<std::int64_t> nowMs_{1'800'000'000'000};
  std::unique_ptr<TeamServer> server_;
  std::uint16_t port_ = 0;
};

TEST_F(SignInThrottling, AFloodOfPeersKeepsTheOwnersIdentifiantWaitingAndTheOwnerGetsInAMomentLater) {
  // A neighbour guesses once a second from ever new addresses.
  for (int guess = 0; guess < 10; ++guess) {
    // Waiting kIdentifiantWaitMs between guesses keeps each wrong PIN a plain 401, never a
    // throttle reply.
    if (guess > 0) advance(SignInThrottle::kIdentifiantWaitMs);
    EXPECT_EQ(signIn("127.0.0.2" + std::to_string(guess), "marie", "0000"),
              std::make_pair(401, std::string("Code PIN incorrect.")));
  }
  // Then fails from 760 more addresses, as many times as each is let, each
  // time at another identifiant.
  for (int peer = 0; peer < 760; ++peer) {
    // Each peer stops at kFreeFailures and uses a new identifiant every time, so no wait falls on
    // any address or identifiant.
    for (int failure = 0; failure < SignInThrottle::kFreeFailures; ++failure) {
      ASSERT_EQ(signIn(address(peer), "x" + std::to_string(peer) + "-" + std::to_string(failure), "0000").first,
                401);
    }
  }
  const auto guessed = signIn("127.0.0.40", "marie", "0000");
  EXPECT_EQ(guessed.first, 401);
  // Marie's wait from the last guess must still be held despite the flood.
  EXPECT_TRUE(guessed.second.starts_with(kTooMany)) << "the flood pushed the owner's wait out: " << guessed.second;

  advance(SignInThrottle::kIdentifiantWaitMs);
  // Upper case still finds marie, and the correct hash is accepted once the wait has passed.
  EXPECT_EQ(signIn("127.0.0.41", "MARIE", "a1b2").first, 200) << "the owner, a second later from another device";
}

TEST_F(SignInThrottling, APeerThatKeepsFailingWaitsLongerEachTime) {
  for (int failure = 0; failure < SignInThrottle::kFreeFailures; ++failure) {
    // The first kFreeFailures failures from an address carry no wait.
    EXPECT_EQ(signIn("127.0.0.7", "personne", "0000").second, "Identifiant introuvable sur l'appareil maître.");
  }
  const std::int64_t waits[] = {1, 2, 4, 8, 16, 32};
  for (std::size_t step = 0; step < std::size(waits); ++step) {
    const std::string expected = "Trop de tentatives de connexion : réessayez dans " + std::to_string(waits[step]) +
                                 (waits[step] == 1 ? " seconde." : " secondes.");
    EXPECT_EQ(signIn("127.0.0.7", "marie", "a1b2"), std::make_pair(401, expected)) << "step " << step;
    // One millisecond short of the wait the address is still refused, even with marie's correct
    // hash.
    advance(waits[step] * 1000 - 1);
    EXPECT_TRUE(signIn("127.0.0.7", "personne", "0000").second.starts_with(kTooMany)) << "step " << step;
    // At the exact end of the wait another failure goes through, which doubles the next wait.
    advance(1);
    EXPECT_EQ(signIn("127.0.0.7", "personne", "0000").second, "Identifiant introuvable sur l'appareil maître.")
        << "step " << step;
  }
  EXPECT_EQ(signIn("127.0.0.8", "marie", "a1b2").first, 200) << "another device is not held back";
}

}  // namespace
}  // namespace lexora::team
