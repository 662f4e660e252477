#pragma once

#include "core/result.h"
#include "http/resource_table.h"
#include "platform/platform_paths.h"
#include "store/record_store.h"
#include "team/team_server.h"

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace lexora::host {

// Shows the interface at its launch address, beside the opened store, and
// returns when the user is done with it.
using InterfaceFront = std::function<Status(const std::string& launchAddress, store::RecordStore& store)>;

// The front of --serve: prints the launch address as the first line of
// `out`, then waits for SIGINT or SIGTERM.
InterfaceFront printAddressAndWait(std::ostream& out);

// The local-network server's options: wifi_state.json in the data folder;
// LEXORA_WIFI_ADDRESS, when set, is the one address it listens on and
// announces (tests keep it on 127.0.0.1), else every IPv4 interface.
team::TeamServerOptions teamServerOptions(const std::filesystem::path& dataDir, const platform::EnvironmentLookup& environment);

// Opens the store of the data folder, starts the app server on a loopback
// port chosen by the system with a new launch token, hands the launch
// address to `front`, and stops the server when it returns. Returns the
// process exit code.
int runInterface(const std::filesystem::path& dataDir, http::ResourceTable interface,
                 const platform::EnvironmentLookup& environment, const InterfaceFront& front, std::ostream& err);

}  // namespace lexora::host
