#pragma once

#include "security/hashing.h"
#include "support/ed25519_signer.h"
#include "support/temp_dir.h"
#include "updates/update_manifest.h"
#include "updates/update_settings.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace lexora::testing {

// The maker's update server on 127.0.0.1 (tests/scripts/update_server.py),
// with a certificate made for `host` and the `others` when it starts: each
// of those names reaches it too, as another site would. The test writes the
// routes and files it serves, and reads the requests it received.
class LocalUpdateServer {
 public:
  explicit LocalUpdateServer(std::string host, std::vector<std::string> others = {})
      : host_(std::move(host)), others_(std::move(others)) {
    const std::string script =
        (std::filesystem::path(LEXORA_VECTORS_DIR).parent_path() / "scripts" / "update_server.py").string();
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    // Debian's interpreter, which carries python3-cryptography from the set-up.
    std::vector<std::string> arguments = {"/usr/bin/python3", script, folder_.path().string(), host_};
    arguments.insert(arguments.end(), others_.begin(), others_.end());
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&child_, "/usr/bin/python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
      ::close(pipeEnds[0]);
      throw std::runtime_error("python3 could not start");
    }
    // The port line comes once the certificate is written and the socket
    // listens.
    std::string line;
    char c = 0;
    while (::read(pipeEnds[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    ::close(pipeEnds[0]);
    port_ = line.empty() ? 0 : std::stoi(line);
    if (port_ == 0) throw std::runtime_error("update server gave no port");
  }

  ~LocalUpdateServer() {
    ::kill(child_, SIGTERM);
    ::waitpid(child_, nullptr, 0);
  }
  LocalUpdateServer(const LocalUpdateServer&) = delete;
  LocalUpdateServer& operator=(const LocalUpdateServer&) = delete;

  // "host:port", what the maker's host setting names.
  std::string makerHost() const { return host_ + ":" + std::to_string(port_); }
  // An address of the server as the program writes it.
  std::string address(const std::string& path, bool www = true) const {
    return "https://" + std::string(www ? "www." : "") + makerHost() + path;
  }
  // An address of the server under one of the other names.
  std::string addressOn(const std::string& other, const std::string& path) const {
    return "https://" + other + ":" + std::to_string(port_) + path;
  }

  // Settings that reach this server and no other: its certificate alone is
  // trusted, both spellings of its host and the other names resolve to
  // loopback.
  updates::UpdateSettings settings(const std::filesystem::path& folder, std::vector<std::string> keys,
                                std::string installedVersion = "2.1.0") const {
    const std::string port = std::to_string(port_);
    std::vector<std::string> resolve = {"www." + host_ + ":" + port + ":127.0.0.1", host_ + ":" + port + ":127.0.0.1"};
    for (const auto& other : others_) resolve.push_back(other + ":" + port + ":127.0.0.1");
    return {.makerHost = makerHost(),
            .folder = folder,
            .transfer = {.caBundle = (folder_.path() / "cert.pem").string(), .resolve = std::move(resolve)},
            .signingKeys = std::move(keys),
            .installedVersion = std::move(installedVersion)};
  }

  // What a path answers: a status and, when given, the bytes of a file.
  void route(const std::string& path, int status, const std::string& body = "") {
    const std::string file = "body-" + std::to_string(routes_.size());
    std::ofstream(folder_.path() / file, std::ios::binary) << body;
    routes_[path] = {{"status", status}, {"file", file}};
    std::ofstream(folder_.path() / "routes.json") << routes_.dump();
  }

  // A redirection of `path` to `location` with that status.
  void redirect(const std::string& path, const std::string& location, int status = 302) {
    routes_[path] = {{"status", status}, {"location", location}};
    std::ofstream(folder_.path() / "routes.json") << routes_.dump();
  }

  // Starts the next test afresh: no routes, no requests seen.
  void reset() {
    routes_ = nlohmann::json::object();
    std::ofstream(folder_.path() / "routes.json") << routes_.dump();
    std::ofstream(folder_.path() / "requests.log", std::ios::trunc).flush();
  }

  // Each request received, in order: {path, host, user_agent, accept}.
  std::vector<nlohmann::json> requests() const {
    std::ifstream log(folder_.path() / "requests.log");
    std::vector<nlohmann::json> seen;
    for (std::string line; std::getline(log, line);) seen.push_back(nlohmann::json::parse(line));
    return seen;
  }

 private:
  std::string host_;
  std::vector<std::string> others_;
  TempDir folder_;
  pid_t child_ = 0;
  int port_ = 0;
  nlohmann::json routes_ = nlohmann::json::object();
};

// Bytes that pass for a Debian package: the `ar` signature and `size` bytes.
inline std::string debianPackage(std::size_t size = 2048, char filler = 'x') {
  std::string bytes = "!<arch>\n";
  bytes.resize(size, filler);
  return bytes;
}

// The maker's keys as a test makes them: two listed in the settings, and one
// nobody trusts.
struct TestKeys {
  TestSigningKey first;
  TestSigningKey second;
  TestSigningKey stranger;

  std::vector<std::string> listed() const { return {first.publicBase64Url(), second.publicBase64Url()}; }
};

// A manifest offering `version` of the package whose SHA-256 is `digest`,
// certified and signed by `key`.
inline nlohmann::json signedManifest(const TestSigningKey& key, const std::string& version, const std::string& digest,
                                     const std::string& downloadUrl = "") {
  nlohmann::json manifest = {{"ok", true},
                             {"latest_version", version},
                             {"statut_certification", "CERTIFIEE_100_POURCENT"},
                             {"sha256_binaire", digest},
                             {"slug", "lexora"},
                             {"version_code", 220},
                             {"platform", "linux"},
                             {"filename", "talmor-lexora-" + version + ".deb"},
                             {"download_url", downloadUrl},
                             {"size_bytes", 2048}};
  manifest["signature_ed25519_v2"] = base64Url(key.sign(updates::signedMessage(manifest)));
  return manifest;
}

}  // namespace lexora::testing
