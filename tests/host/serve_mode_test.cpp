/*
 * Runs serve mode end to end and checks how its network options are built. The first test launches
 * the binary through ServingProcess and reads the launch address it prints. It takes the port and
 * token from that address, makes HTTP requests against it, then stops the process with a signal
 * and checks the exit status. The second test feeds teamServerOptions an environment lookup
 * function and checks the address it listens on and announces.
 */
#include "host/serve_mode.h"
#include "serving_process.h"
#include "support/http_client.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <string>

namespace lexora::host {
namespace {

using lexora::testing::ServingProcess;

TEST(ServeMode, PrintsTheLaunchAddressServesAndStopsCleanly) {
  // Each signal gets its own temporary folder and its own process, so the two runs share no data
  // directory.
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    lexora::testing::TempDir folder;
    ServingProcess process(folder.path() / "donnees");

    const std::string line = process.firstLine();
    std::smatch parts;
    // The printed line must be exactly a loopback URL with a port and, after "#jeton=", a 64-digit
    // lowercase hex token; group 1 captures the port and group 2 the token.
    ASSERT_TRUE(std::regex_match(line, parts, std::regex(R"(http://127\.0\.0\.1:(\d+)/#jeton=([0-9a-f]{64}))")))
        << line;
    const auto port = static_cast<std::uint16_t>(std::stoi(parts[1]));
    const std::string host = "Host: 127.0.0.1:" + parts[1].str() + "\r\n";

    const auto page = lexora::testing::exchange(port, "GET / HTTP/1.1\r\n" + host + "\r\n");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.header("content-type"), "text/html; charset=utf-8");
    // The API call carries the token from the launch line in X-Lexora-Jeton; the body "{}" is 2
    // bytes, which matches Content-Length.
    const auto context = lexora::testing::exchange(
        port, "POST /api/hote/lire_contexte HTTP/1.1\r\n" + host + "X-Lexora-Jeton: " + parts[2].str() +
                  "\r\nContent-Length: 2\r\n\r\n{}");
    EXPECT_EQ(context.status, 200) << context.body;

    const int status = process.stopWith(signal);
    // The process must exit normally with code 0, so the signal has to be handled rather than
    // simply end the process.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

TEST(ServeMode, TheWifiAddressSettingPinsWhereTheLocalNetworkServerListensAndWhatItAnnounces) {
  const std::filesystem::path data = "/donnees";
  // A lookup that returns nothing for every name yields the defaults: listening on all interfaces
  // with the full discovery candidate list.
  const auto unset = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
  const auto defaults = teamServerOptions(data, unset);
  EXPECT_EQ(defaults.http.address, "0.0.0.0");
  EXPECT_EQ(defaults.discoveryCandidates.size(), team::kDiscoveryCandidates.size());
  EXPECT_EQ(defaults.stateFolder, data);

  // Only LEXORA_WIFI_ADDRESS is set, and it pins both the listening address and the address that
  // discovery picks.
  const auto loopback = teamServerOptions(data, [](const std::string& name) -> std::optional<std::string> {
    if (name == "LEXORA_WIFI_ADDRESS") return "127.0.0.1";
    return std::nullopt;
  });
  EXPECT_EQ(loopback.http.address, "127.0.0.1");
  EXPECT_EQ(team::discoverLocalAddress(loopback.discoveryCandidates), "127.0.0.1");
  EXPECT_EQ(loopback.stateFolder, data);
}

}  // namespace
}  // namespace lexora::host
