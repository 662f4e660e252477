#pragma once

#include "host/app_server.h"
#include "host/host_api.h"
#include "security/hashing.h"
#include "security/random.h"
#include "store/record_store.h"
#include "support/http_client.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::testing {

inline const std::string kToken(64, 'a');
inline constexpr std::string_view kLocked = "Session verrouillée : saisissez votre code PIN.";
inline constexpr std::string_view kRefusedForRole = "Action refusée pour votre rôle.";

inline const http::Resource kInterface[] = {
    {"/index.html", "<!doctype html><title>Accueil</title>"},
    {"/assets/app-1234.js", "console.log(1);"},
};

// One HTTP exchange with the app server, every part of it open to change.
struct Request {
  std::string method = "POST";
  std::string path;
  std::string body = "{}";
  std::optional<std::string> token = kToken;
  std::optional<std::string> host;  // the server's own address when not set
  std::string session;
  std::string contentType = "application/json";

  std::string wire(std::uint16_t port) const {
    std::string text = method + " " + path + " HTTP/1.1\r\n";
    text += "Host: " + host.value_or("127.0.0.1:" + std::to_string(port)) + "\r\n";
    if (token) text += "X-Lexora-Jeton: " + *token + "\r\n";
    if (!session.empty()) text += "X-Lexora-Session: " + session + "\r\n";
    text += "Content-Type: " + contentType + "\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n\r\n" + body;
    return text;
  }
};

// Holds every command of one name at its start until opened; opened for
// good at the end of a test.
class CommandGate {
 public:
  void hold(std::string command) {
    std::lock_guard lock(mutex_);
    command_ = std::move(command);
  }

  // The hook the server calls before each command.
  void operator()(std::string_view name) {
    std::unique_lock lock(mutex_);
    if (name != command_) return;
    ++arrived_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }

  void waitForArrivals(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return arrived_ >= count; });
  }

  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string command_;
  int arrived_ = 0;
  bool open_ = false;
};

// A real app server on a fresh store; programs it would launch are recorded,
// not run.
class AppServerTest : public ::testing::Test {
 protected:
  using Json = host::Json;

  void SetUp() override {
    auto opened = store::RecordStore::open(folder.path() / "donnees");
    ASSERT_TRUE(opened.ok()) << opened.error();
    store = std::move(opened).value();
    api = std::make_unique<host::HostApi>(*store, documents(),
                                          [this](const std::vector<std::string>& arguments) -> Status {
                                            std::lock_guard lock(launchedMutex);
                                            launched.push_back(arguments);
                                            return Done{};
                                          },
                                          folder.path() / "donnees" / "depots");
    ASSERT_TRUE(api->prepareDeposits().ok());
    restartWith({});
  }

  void TearDown() override { gate.open(); }

  // A new server on the same store and host API.
  void restartWith(host::AppServerOptions options) {
    server.reset();
    server = std::make_unique<host::AppServer>(*api, kInterface, kToken, std::move(options));
    const auto started = server->start();
    ASSERT_TRUE(started.ok()) << started.error();
  }

  // Restarts the server with every `command` held at its start by the gate.
  void holdCommands(const std::string& command) {
    gate.hold(command);
    restartWith({.beforeCommand = [this](std::string_view name) { gate(name); }});
  }

  std::filesystem::path documents() const { return folder.path() / "Documents"; }

  HttpReply send(const Request& request) { return exchange(server->port(), request.wire(server->port())); }

  HttpReply command(const std::string& name, const std::string& body = "{}", const std::string& session = "") {
    return send({.path = "/api/hote/" + name, .body = body, .session = session});
  }

  HttpReply get(const std::string& path) { return send({.method = "GET", .path = path, .body = ""}); }

  static Json json(const HttpReply& reply) { return Json::parse(reply.body); }

  HttpReply call(const std::string& name, const Json& arguments, const std::string& session) {
    return command(name, arguments.dump(), session);
  }

  // Sends a file's bytes raw to deposer_fichier.
  HttpReply deposit(const std::string& bytes, const std::string& session) {
    return send({.path = "/api/hote/deposer_fichier",
                 .body = bytes,
                 .session = session,
                 .contentType = "application/octet-stream"});
  }

  // The id of a deposit expected to succeed.
  std::string depositOf(const std::string& bytes, const std::string& session) {
    const auto reply = deposit(bytes, session);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return json(reply)["resultat"]["depot"].get<std::string>();
  }

  // The result of a call expected to succeed.
  Json resultOf(const std::string& name, const Json& arguments, const std::string& session) {
    const auto reply = call(name, arguments, session);
    EXPECT_EQ(reply.status, 200) << name << " " << reply.body;
    return json(reply)["resultat"];
  }

  static void expectRefusal(const HttpReply& reply, int status, std::string_view message) {
    EXPECT_EQ(reply.status, status) << reply.body;
    EXPECT_EQ(reply.header("content-type"), "application/json; charset=utf-8");
    const Json body = Json::parse(reply.body, nullptr, false);
    EXPECT_EQ(body, Json({{"ok", false}, {"erreur", message}})) << reply.body;
  }

  // Creates the owner "Maître" and returns the id of its session.
  std::string createOwner() {
    const auto reply = command("creer_proprietaire",
                               R"({"identifiant":"Maître","pin":"123456","structure":{"nomOrganisme":"Cabinet"}})");
    EXPECT_EQ(reply.status, 200) << reply.body;
    return json(reply)["resultat"]["session"].get<std::string>();
  }

  // Stores an active account of that role whose PIN is 654321.
  Json storeAccount(const std::string& identifiant, const std::string& role) {
    const std::string salt = security::newSaltHex();
    const Json account = {{"id", security::randomUuid()},      {"identifiant", identifiant},
                          {"nom_complet", identifiant},        {"role", role},
                          {"sel_hex", salt},                   {"pin_hash_hex", security::hashSecret("654321", salt).value()},
                          {"actif", true}};
    EXPECT_TRUE(store->writeSystemRows({{"comptes", account["id"], account}}).ok());
    return account;
  }

  std::vector<std::vector<std::string>> launchedPrograms() {
    std::lock_guard lock(launchedMutex);
    return launched;
  }

  TempDir folder;
  std::unique_ptr<store::RecordStore> store;
  std::mutex launchedMutex;
  std::vector<std::vector<std::string>> launched;
  std::unique_ptr<host::HostApi> api;
  CommandGate gate;
  std::unique_ptr<host::AppServer> server;
};

// The app server with the owner "Maître" signed in and the examples loaded.
class OwnerWithExamplesTest : public AppServerTest {
 protected:
  void SetUp() override {
    AppServerTest::SetUp();
    if (HasFatalFailure()) return;
    owner = createOwner();
    ASSERT_EQ(resultOf("charger_exemples", Json::object(), owner)["crees"], 15);
  }

  std::string owner;
};

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace lexora::testing
