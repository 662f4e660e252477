#pragma once

#include "core/result.h"
#include "host/host_api.h"
#include "http/http_server.h"
#include "http/resource_table.h"

#include <asio/thread_pool.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lexora::host {

// The largest request bodies taken, checked on the head. Command arguments
// are JSON objects of a few fields, a record or the settings with a logo.
// `enregistrer_fichier_local` carries a whole file in Base64 (4 characters
// for 3 bytes): the PDFs and CSV exports the interface saves, so 64 MiB holds
// a 48 MiB file. Larger files, a backup (about 8.6 bytes per byte of data),
// a sync package or a CSV file to import (its bytes as they are, whatever
// their encoding), come raw to `deposer_fichier` and go straight to disk.
inline constexpr std::uint64_t kMaxCommandBodyBytes = 8 * 1024 * 1024;
inline constexpr std::uint64_t kMaxSavedFileBodyBytes = 64 * 1024 * 1024;
inline constexpr std::uint64_t kMaxDepositBytes = 1024ULL * 1024 * 1024;
inline constexpr std::string_view kDepositCommand = "deposer_fichier";

struct AppServerOptions {
  // Limits of the HTTP server; its address and port are the app server's own.
  http::HttpServerOptions http;
  // Commands run on these threads, never on the server's I/O threads.
  int commandThreads = 4;
  // Called on the thread that runs a command, just before it runs: lets a
  // test hold a command or make it fail.
  std::function<void(std::string_view command)> beforeCommand;
};

// The server of the application window: 127.0.0.1 only. It serves the
// embedded interface (any unknown path gives /index.html) and the host API,
// POST /api/hote/<commande>, to callers that present the launch token.
// Requests whose Host header is not this server's own address are refused,
// against DNS rebinding, and no CORS header is ever sent.
class AppServer {
 public:
  // The HostApi must outlive the server.
  AppServer(HostApi& api, http::ResourceTable interface, std::string launchToken, AppServerOptions options = {});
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

  // Stops serving; commands under way finish first.
  void stop();

 private:
  // On an I/O thread: everything but commands is answered from the head;
  // a command's body is read up to its limit.
  http::HeadDecision decide(const http::HttpRequest& request) const;
  // A raw file for `deposer_fichier`: an open session and the size checked
  // on the head, the body written to the deposit folder.
  http::HeadDecision decideDeposit(const http::HttpRequest& request) const;
  http::HttpResponse interfaceFile(const http::HttpRequest& request) const;
  bool fromOwnAddress(const http::HttpRequest& request) const;
  // On a command thread.
  void prepareCommand(const http::HttpRequest& request, const http::Responder& respond);
  http::HttpResponse runCommand(std::string_view name, const PreparedCommand& command) const;

  HostApi& api_;
  http::ResourceTable interface_;
  std::string launchToken_;
  AppServerOptions options_;
  std::atomic<std::uint16_t> port_ = 0;
  std::optional<http::HttpServer> http_;
  // Declared after http_: the pools end first, while their replies still
  // have a server to go to.
  asio::thread_pool commands_;
  // PIN hashing runs apart, so that a few unlocks never take every command
  // thread.
  asio::thread_pool keyDerivation_{2};
};

}  // namespace lexora::host
