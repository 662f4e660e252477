#pragma once

#include "core/result.h"
#include "host/host_api.h"
#include "lan/http_server.h"
#include "lan/resource_table.h"

#include <asio/thread_pool.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace lexora::host {

// The server of the application window: 127.0.0.1 only. It serves the
// embedded interface (any unknown path gives /index.html) and the host API,
// POST /api/hote/<commande>, to callers that present the launch token.
// Requests whose Host header is not this server's own address are refused,
// against DNS rebinding, and no CORS header is ever sent.
class AppServer {
 public:
  // The HostApi must outlive the server.
  AppServer(HostApi& api, lan::ResourceTable interface, std::string launchToken);
  ~AppServer();
  AppServer(const AppServer&) = delete;
  AppServer& operator=(const AppServer&) = delete;

  // Listens on 127.0.0.1 at `port`, 0 leaving the choice to the system; the
  // failure carries the system's text.
  Status start(std::uint16_t port = 0);

  // Once started:
  std::uint16_t port() const;
  // http://127.0.0.1:<port>/#jeton=<token>: what the window loads.
  std::string launchAddress() const;

  // Stops serving; commands still deriving a key finish first.
  void stop();

 private:
  void handle(lan::HttpRequest request, const lan::Responder& respond);
  void handleCommand(const lan::HttpRequest& request, const lan::Responder& respond);
  lan::HttpResponse interfaceFile(const std::string& path) const;
  bool fromOwnAddress(const lan::HttpRequest& request) const;

  HostApi& api_;
  lan::ResourceTable interface_;
  std::string launchToken_;
  std::optional<lan::HttpServer> http_;
  // PIN hashing runs here, so that the I/O threads keep serving meanwhile.
  // Declared after http_: it ends first, while its replies still have a
  // server to go to.
  asio::thread_pool keyDerivation_{2};
};

}  // namespace lexora::host
