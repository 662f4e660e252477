/*
 * Runs the local interface process. It opens the data folder's record store and builds the host
 * API, with team server options taken from the environment. It then prepares deposits, starts the
 * app server with a fresh launch token, hands the launch address to a front, and stops the server
 * when the front returns. printAddressAndWait is one such front: it blocks until SIGINT or
 * SIGTERM. Each failing step writes its error to `err` and gives exit code 1.
 */
#include "host/serve_mode.h"

#include "host/app_server.h"
#include "host/host_api.h"
#include "host/launch_token.h"
#include "platform/file_saving.h"
#include "store/record_store.h"
#include "updates/update_settings.h"

#include <asio/io_context.hpp>
#include <asio/signal_set.hpp>

#include <csignal>

namespace lexora::host {

InterfaceFront printAddressAndWait(std::ostream& out) {
  return [&out](const std::string& launchAddress, store::RecordStore&) -> Status {
    // Caught from before the address is printed: whoever reads it may stop
    // the program at once, and still get a clean exit.
    asio::io_context waiting;
    asio::signal_set stopSignals(waiting, SIGINT, SIGTERM);
    // The handler does nothing. Its only effect is to complete the one pending wait, so run() can
    // return once a signal arrives; the error code and signal number are ignored.
    stopSignals.async_wait([](const std::error_code&, int) {});
    out << launchAddress << "\n" << std::flush;
    // run() blocks while the signal wait is pending and returns after the first SIGINT or SIGTERM.
    waiting.run();
    return Done{};
  };
}

team::TeamServerOptions teamServerOptions(const std::filesystem::path& dataDir, const platform::EnvironmentLookup& environment) {
  team::TeamServerOptions options{.stateFolder = dataDir};
  // An empty value counts as unset, so the server keeps its default listening addresses.
  if (auto address = environment("LEXORA_WIFI_ADDRESS"); address && !address->empty()) {
    options.http.address = *address;
    // The route to itself names the address, or none when it is loopback,
    // which is then what is announced.
    options.discoveryCandidates = {*address};
  }
  return options;
}

int runInterface(const std::filesystem::path& dataDir, http::ResourceTable interface,
                 const platform::EnvironmentLookup& environment, const InterfaceFront& front, std::ostream& err) {
  auto records = store::RecordStore::open(dataDir);
  if (!records) {
    err << records.error() << "\n";
    return 1;
  }
  HostApi api(**records, platform::documentsDirectory(environment), platform::launchDetached, dataDir / "depots",
              {.interface = interface, .server = teamServerOptions(dataDir, environment)},
              updates::updateSettings(dataDir, environment));
  // Failing here stops before the server starts, so no launch address is ever handed out.
  if (const auto prepared = api.prepareDeposits(); !prepared) {
    err << prepared.error() << "\n";
    return 1;
  }
  AppServer server(api, interface, newLaunchToken());
  if (const auto started = server.start(); !started) {
    err << "Impossible de démarrer le serveur de l'application : " << started.error() << "\n";
    return 1;
  }
  const auto shown = front(server.launchAddress(), **records);
  // The server stops before the front's status is looked at, so it stops whether the front
  // succeeded or not.
  server.stop();
  if (!shown) {
    err << shown.error() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace lexora::host
