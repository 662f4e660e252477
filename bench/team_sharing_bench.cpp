// Local-network sharing under a small office's load, on loopback only: the
// principal's side (a record store of 10 000 records of module 1 in a
// throw-away data folder, team::TeamSharing with its pull loop) runs in a
// child process of its own, so that its peak memory is its own; the
// collaborators are Asio coroutines on one thread of this process, each
// signed in with its own account and session over real HTTP, each from its
// own loopback address (127.0.0.2, .3, ...) as each device has its own on an
// office network. Each refreshes its snapshot every 4 s (the whole tables
// first and every tenth time, otherwise only what changed since the revision
// it holds, as a page does) and sends a change every 2 to 5 s. At the end
// the server is stopped (its last pull written) and the store is read back:
// every accepted change must be there.
//
// Usage: team_sharing_bench [--seconds 60] [--collaborators 50] [--records 10000] [--gzip 1]
#include "store_fixtures.h"
#include "support/gunzip.h"
#include "support/temp_dir.h"

#include "core/json_members.h"
#include "security/hashing.h"
#include "security/random.h"
#include "team/team_sharing.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <zlib.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lexora::bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using asio::ip::tcp;

constexpr std::string_view kPin = "482913";
constexpr auto kRefreshEvery = 4s;
// Every this many refreshes, a device asks for the whole tables, as a page
// loaded again does.
constexpr int kWholeEvery = 10;
// Requests started this long after the start meet no first snapshot.
constexpr auto kSettled = 15s;
constexpr auto kRequestTimeout = 30s;
// Far above a snapshot of 10 000 records (about 9 MB).
constexpr std::size_t kMaxReplyBytes = 256 * 1024 * 1024;
// Holds a snapshot's members before its tables.
constexpr std::size_t kInflatedHeadBytes = 16 * 1024;

struct Options {
  int seconds = 60;
  int collaborators = 50;
  std::int64_t records = 10'000;
  // Whole snapshots asked as browsers ask them, gzip accepted; 0 asks for text.
  bool gzip = true;
};

std::optional<Options> readOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const std::string_view text = argv[i + 1];
    std::int64_t value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc{} || value < 0) {
      return std::nullopt;
    }
    if (name == "--gzip") {
      options.gzip = value != 0;
    } else if (value < 1) {
      return std::nullopt;
    } else if (name == "--seconds") {
      options.seconds = static_cast<int>(std::min<std::int64_t>(value, 3600));
    } else if (name == "--collaborators") {
      // One loopback address each, 127.0.0.2 to 127.0.0.201.
      options.collaborators = static_cast<int>(std::min<std::int64_t>(value, 200));
    } else if (name == "--records") {
      options.records = std::min<std::int64_t>(value, 1'000'000);
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0) return std::nullopt;
  return options;
}

// The text field every change writes, so that the store can be checked for
// the last value each record was sent.
std::string markerField() {
  for (const auto& field : benchModule().champs) {
    if (field.type == core::FieldType::Texte && field.autoRule == core::AutoRule::None) return std::string(field.cle);
  }
  return "notes";
}

std::int64_t statusKilobytes(std::string_view name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':') {
      return std::strtoll(line.c_str() + name.size() + 1, nullptr, 10);
    }
  }
  return -1;
}

double processorSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A loopback port the system has just given back, so that the bench never
// takes the product's own 47820.
std::uint16_t freshPort() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(socket);
  return ntohs(address.sin_port);
}

bool writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto written = ::write(descriptor, bytes.data(), bytes.size());
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string readAll(int descriptor) {
  std::string text;
  char chunk[4096];
  for (;;) {
    const auto got = ::read(descriptor, chunk, sizeof chunk);
    if (got <= 0) return text;
    text.append(chunk, static_cast<std::size_t>(got));
  }
}

// Accounts hashed as the principal stores them; PBKDF2 of 600 000 iterations
// each, on two threads.
std::vector<Json> makeAccounts(int count) {
  std::vector<Json> accounts(static_cast<std::size_t>(count));
  const auto fill = [&](std::size_t first) {
    for (std::size_t i = first; i < accounts.size(); i += 2) {
      const std::string salt = security::newSaltHex();
      const std::string identifiant = (i + 1 < 10 ? "collab0" : "collab") + std::to_string(i + 1);
      accounts[i] = {{"id", security::randomUuid()},
                     {"identifiant", identifiant},
                     {"nom_complet", "Collaborateur " + std::to_string(i + 1)},
                     {"role", "operateur"},
                     {"sel_hex", salt},
                     {"pin_hash_hex", security::hashSecret(kPin, salt).value()},
                     {"actif", true}};
    }
  };
  std::thread second(fill, 1);
  fill(0);
  second.join();
  return accounts;
}

// In a child process: the store filled and the accounts written, then gone.
bool prepareStore(const std::filesystem::path& data, const Options& options, const std::vector<Json>& accounts) {
  const pid_t child = ::fork();
  if (child == 0) {
    auto store = filledStore(data, options.records, 0);
    if (!store) {
      std::fprintf(stderr, "fill: %s\n", store.error().c_str());
      ::_exit(1);
    }
    std::vector<store::RecordStore::SystemRow> rows;
    for (const auto& account : accounts) rows.push_back({"comptes", account["id"], account});
    const auto written = store.value()->writeSystemRows(rows);
    if (!written) std::fprintf(stderr, "accounts: %s\n", written.error().c_str());
    ::_exit(written ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The principal, in a child process: sharing on 127.0.0.1 until a byte (or
// the end) comes on `control`; then it stops, which writes the last pull, and
// writes its figures as JSON on `report`.
[[noreturn]] void runPrincipal(const std::filesystem::path& data, int control, int report) {
  auto opened = store::RecordStore::open(data);
  if (!opened) {
    writeAll(report, Json{{"erreur", opened.error()}}.dump() + "\n");
    ::_exit(1);
  }
  store::RecordStore& store = *opened.value();
  team::TeamSharingOptions options;
  options.server.http.address = "127.0.0.1";
  options.server.discoveryCandidates = {};
  options.server.stateFolder = data;
  options.port = freshPort();
  const auto started = Clock::now();
  std::optional<team::TeamSharing> sharing;
  sharing.emplace(store, std::move(options));
  auto status = sharing->start();
  if (!status) {
    writeAll(report, Json{{"erreur", status.error()}}.dump() + "\n");
    ::_exit(1);
  }
  const double startMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  writeAll(report, Json{{"port", (*status)["port"]}, {"start_ms", startMs}}.dump() + "\n");

  char byte = 0;
  (void)::read(control, &byte, 1);
  const auto stopping = Clock::now();
  sharing->stop();
  const double stopMs = std::chrono::duration<double, std::milli>(Clock::now() - stopping).count();
  const std::size_t waiting = sharing->waitingPulls();
  sharing.reset();
  writeAll(report, Json{{"vm_hwm_kb", statusKilobytes("VmHWM")},
                        {"processor_s", processorSeconds()},
                        {"stop_ms", stopMs},
                        {"waiting_pulls", waiting}}
                       .dump() +
                       "\n");
  ::_exit(0);
}

struct Reply {
  int status = 0;  // 0: no answer
  std::string body;  // as it came
  bool gzip = false;
  std::string error;  // why there was no answer
  double ms = 0;
};

// One request on a connection of its own from `source`, as the server
// serves one request per connection: from the connection to the last byte.
asio::awaitable<Reply> exchange(tcp::endpoint server, asio::ip::address_v4 source, std::string wire) {
  const auto executor = co_await asio::this_coro::executor;
  tcp::socket socket(executor);
  asio::steady_timer deadline(executor);
  deadline.expires_after(kRequestTimeout);
  deadline.async_wait([&socket](std::error_code error) {
    if (!error) socket.close(error);
  });
  Reply reply;
  const auto started = Clock::now();
  std::error_code error;
  socket.open(tcp::v4(), error);
  if (!error) socket.bind(tcp::endpoint(source, 0), error);
  if (!error) co_await socket.async_connect(server, asio::redirect_error(asio::use_awaitable, error));
  if (!error) co_await asio::async_write(socket, asio::buffer(wire), asio::redirect_error(asio::use_awaitable, error));
  std::string received;
  if (!error) {
    co_await asio::async_read(socket, asio::dynamic_buffer(received, kMaxReplyBytes),
                              asio::redirect_error(asio::use_awaitable, error));
  }
  reply.ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  deadline.cancel();
  if (error != asio::error::eof || !received.starts_with("HTTP/1.1 ")) {
    reply.error = error.message();
    co_return reply;
  }
  const std::size_t headEnd = received.find("\r\n\r\n");
  if (headEnd == std::string::npos) co_return reply;
  std::from_chars(received.data() + 9, received.data() + 12, reply.status);
  reply.body = received.substr(headEnd + 4);
  // The head is the server's own, written in one case.
  reply.gzip = std::string_view(received.data(), headEnd).find("\r\nContent-Encoding: gzip") != std::string_view::npos;
  co_return reply;
}

// The members of a snapshot that came as gzip before its tables: inflating a whole snapshot on the one thread that times
// every request would delay the others' timings.
std::string inflatedHead(const std::string& body, std::size_t bytes) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return {};
  std::string head(bytes, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  stream.avail_in = static_cast<uInt>(body.size());
  stream.next_out = reinterpret_cast<Bytef*>(head.data());
  stream.avail_out = static_cast<uInt>(head.size());
  const int result = inflate(&stream, Z_SYNC_FLUSH);
  head.resize(result == Z_OK || result == Z_STREAM_END ? head.size() - stream.avail_out : 0);
  inflateEnd(&stream);
  // The members before the tables, as an object of their own.
  const std::size_t tables = head.find(R"(,"structure":)");
  return tables == std::string::npos ? std::string() : head.substr(0, tables) + "}";
}

std::string requestText(std::string_view method, std::string_view path, const std::string& token,
                        const std::string& body, bool gzip = false) {
  std::string wire = std::string(method) + " " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (!token.empty()) wire += "Authorization: Bearer " + token + "\r\n";
  if (gzip) wire += "Accept-Encoding: gzip, deflate, br\r\n";
  wire += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  return wire;
}

// A record's last accepted change, and the texts of changes sent after it
// whose answer never came: the server may or may not have taken them.
struct Expected {
  std::uint64_t version = 0;
  std::string marker;
  std::vector<std::string> unanswered;
};

struct Run {
  tcp::endpoint server;
  std::string table = std::string(benchModule().table);
  std::string marker = markerField();
  Clock::time_point start;
  Clock::time_point end;
  std::vector<double> firstSnapshotMs;  // each device's first: whole tables, all in the first 4 s
  std::vector<double> snapshotMs;       // whole tables later, a page loaded again
  std::vector<double> changesSinceMs;   // only what changed since the device's revision
  std::vector<double> mutateMs;
  // The same once the first snapshots are received (from kSettled on).
  std::vector<double> settledChangesSinceMs;
  std::vector<double> settledMutateMs;
  std::vector<double> loginMs;
  bool gzip = true;
  std::size_t snapshotBytes = 0;
  std::size_t snapshotWireBytes = 0;
  std::size_t changesSinceBytes = 0;
  int snapshotFailures = 0;
  int accepted = 0;
  int created = 0;
  int conflicts = 0;
  int failures = 0;
  std::string firstFailure;
  std::map<std::string, int> failuresByCause;
  std::size_t baseRecords = 0;
  // Each record a change was accepted for: its last accepted version and text.
  std::map<std::string, Expected> expected;
  std::map<std::string, int> acceptedBy;
  std::map<std::string, int> unansweredBy;
  int unanswered = 0;
  int unansweredCreations = 0;
};

struct Collaborator {
  int index = 0;
  Json account;
  asio::ip::address_v4 source;
  std::string token;
  std::mt19937 random;
  std::vector<Json> records;  // those it edits: a share of the base, then its own
  int changes = 0;
  // The revision and server instance of the last snapshot received, sent
  // back as a page does to be answered only what changed since.
  std::string revision;
  std::string instance;
  int refreshes = 0;
};

void noteFailure(Run& run, std::string_view what, const Reply& reply) {
  ++run.failures;
  ++run.failuresByCause[std::string(what) + " " + (reply.status == 0 ? reply.error : std::to_string(reply.status))];
  if (run.firstFailure.empty()) {
    run.firstFailure = std::string(what) + " " + std::to_string(reply.status) + " " + reply.error + " " +
                       reply.body.substr(0, 200);
  }
}

asio::awaitable<void> signIn(Collaborator& collaborator, Run& run) {
  const Json body = {{"identifiant", collaborator.account["identifiant"]},
                     {"pin_hash_hex", collaborator.account["pin_hash_hex"]},
                     {"device_label", "Poste " + std::to_string(collaborator.index + 1)}};
  const Reply reply =
      co_await exchange(run.server, collaborator.source, requestText("POST", "/api/wifi/login", "", body.dump()));
  run.loginMs.push_back(reply.ms);
  const Json answer = Json::parse(reply.body, nullptr, false);
  if (reply.status != 200 || !answer.is_object() || !answer.contains("token")) {
    noteFailure(run, "login", reply);
    co_return;
  }
  collaborator.token = answer["token"].get<std::string>();
}

asio::awaitable<Reply> snapshotOf(const Collaborator& collaborator, const Run& run) {
  const bool whole = collaborator.revision.empty() || collaborator.refreshes % kWholeEvery == kWholeEvery - 1;
  const std::string target = whole ? "/api/wifi/snapshot"
                                                           : "/api/wifi/snapshot?depuis=" + collaborator.revision +
                                                                 "&instance=" + collaborator.instance;
  co_return co_await exchange(run.server, collaborator.source,
                              requestText("GET", target, collaborator.token, "", run.gzip));
}

// Waits until `at`; false once the run is over.
asio::awaitable<bool> waitUntil(Clock::time_point at, const Run& run) {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  timer.expires_at(at);
  std::error_code error;
  co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, error));
  co_return Clock::now() < run.end;
}

// Every 4 s, a snapshot received: the whole tables first, then what changed
// since the revision last received, as a page asks. Only the revision and
// the instance are read from it; a page would merge the rows, which is the
// browser's work on another device, not the principal's.
asio::awaitable<void> refreshLoop(Collaborator& collaborator, Run& run) {
  std::uniform_int_distribution<int> offset(0, 3999);
  auto next = run.start + std::chrono::milliseconds(offset(collaborator.random));
  while (co_await waitUntil(next, run)) {
    const bool settled = Clock::now() >= run.start + kSettled;
    const Reply reply = co_await snapshotOf(collaborator, run);
    ++collaborator.refreshes;
    static constexpr std::string_view kKeys[] = {"depuis", "instance", "revision"};
    std::string values[std::size(kKeys)];
    const std::string text = reply.gzip ? inflatedHead(reply.body, kInflatedHeadBytes) : reply.body;
    if (reply.status == 200 && core::readJsonMembers(text, kKeys, values) && !values[2].empty()) {
      if (values[0].empty()) {
        (collaborator.revision.empty() ? run.firstSnapshotMs : run.snapshotMs).push_back(reply.ms);
        run.snapshotWireBytes = reply.body.size();
      } else {
        run.changesSinceMs.push_back(reply.ms);
        if (settled) run.settledChangesSinceMs.push_back(reply.ms);
        run.changesSinceBytes += reply.body.size();
      }
      collaborator.instance = values[1];
      collaborator.revision = values[2];
    } else {
      ++run.snapshotFailures;
      noteFailure(run, "snapshot", reply);
    }
    next += kRefreshEvery;
  }
}

// Every 2 to 5 s: half the time a new record, else an edit of one it knows,
// sent whole with the version it last saw.
asio::awaitable<void> changeLoop(Collaborator& collaborator, Run& run) {
  std::uniform_int_distribution<int> pause(2000, 5000);
  std::uniform_int_distribution<int> offset(0, 4999);
  std::bernoulli_distribution creates(0.5);
  auto next = run.start + std::chrono::milliseconds(offset(collaborator.random));
  while (co_await waitUntil(next, run)) {
    const int change = ++collaborator.changes;
    const std::string marker =
        "Collaborateur " + std::to_string(collaborator.index + 1) + ", changement " + std::to_string(change);
    Json record;
    std::size_t edited = collaborator.records.size();
    if (collaborator.records.empty() || creates(collaborator.random)) {
      record = moduleFields(1'000'000 + collaborator.index * 10'000 + change);
      record["id"] = security::randomUuid();
    } else {
      std::uniform_int_distribution<std::size_t> pick(0, collaborator.records.size() - 1);
      edited = pick(collaborator.random);
      record = collaborator.records[edited];
    }
    record[run.marker] = marker;
    const Json body = {{"type", "upsert"},
                       {"table", run.table},
                       {"op_uuid", security::randomUuid()},
                       {"base_version", record.value("version_enregistrement", 0)},
                       {"record", record}};
    const bool settled = Clock::now() >= run.start + kSettled;
    const Reply reply = co_await exchange(run.server, collaborator.source,
                                          requestText("POST", "/api/wifi/mutate", collaborator.token, body.dump()));
    const Json answer = Json::parse(reply.body, nullptr, false);
    if (reply.status == 200 && answer.is_object() && answer.contains("record")) {
      run.mutateMs.push_back(reply.ms);
      if (settled) run.settledMutateMs.push_back(reply.ms);
      const Json& saved = answer["record"];
      const std::string id = saved["id"].get<std::string>();
      run.expected[id] = {saved["version_enregistrement"].get<std::uint64_t>(), marker, {}};
      ++run.accepted;
      ++run.acceptedBy[collaborator.account["identifiant"].get<std::string>()];
      if (edited < collaborator.records.size()) {
        collaborator.records[edited] = saved;
      } else {
        collaborator.records.push_back(saved);
        ++run.created;
      }
    } else if (reply.status == 409 && answer.is_object() && edited < collaborator.records.size()) {
      run.mutateMs.push_back(reply.ms);
      if (settled) run.settledMutateMs.push_back(reply.ms);
      ++run.conflicts;
      collaborator.records[edited] = answer["current"];
    } else {
      noteFailure(run, "mutate", reply);
      if (reply.status == 0) {
        ++run.unanswered;
        ++run.unansweredBy[collaborator.account["identifiant"].get<std::string>()];
        if (edited < collaborator.records.size()) {
          const auto known = run.expected.find(record["id"].get<std::string>());
          if (known != run.expected.end()) known->second.unanswered.push_back(marker);
        } else {
          ++run.unansweredCreations;
        }
      }
    }
    next += std::chrono::milliseconds(pause(collaborator.random));
  }
}

// Sign-ins, then one snapshot parsed to share the base's records out.
asio::awaitable<void> prepareCollaborators(std::vector<Collaborator>& collaborators, Run& run, bool& ready) {
  for (auto& collaborator : collaborators) co_await signIn(collaborator, run);
  for (const auto& collaborator : collaborators) {
    if (collaborator.token.empty()) co_return;
  }
  const Reply first = co_await snapshotOf(collaborators.front(), run);
  const std::string text = first.gzip ? testing::gunzip(first.body).value_or("") : first.body;
  const Json snapshot = Json::parse(text, nullptr, false);
  run.snapshotBytes = text.size();
  if (first.status != 200 || !snapshot.is_object()) {
    noteFailure(run, "snapshot", first);
    co_return;
  }
  const Json& rows = snapshot["tables"][run.table];
  std::printf("base: %zu records of %s, snapshot %.1f MB, first snapshot %.0f ms\n", rows.size(), run.table.c_str(),
              static_cast<double>(text.size()) / 1e6, first.ms);
  run.baseRecords = rows.size();
  for (std::size_t i = 0; i < rows.size(); ++i) collaborators[i % collaborators.size()].records.push_back(rows[i]);
  ready = true;
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

void printLatencies(const char* name, const std::vector<double>& values) {
  std::printf("%-9s %6zu requests  p50 %7.1f ms  p99 %7.1f ms  max %7.1f ms\n", name, values.size(),
              percentile(values, 0.5), percentile(values, 0.99),
              values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()));
}

// The store read back after the server stopped: every accepted change, at
// its version with its text, one journal entry each, and the records added.
int countLostChanges(const std::filesystem::path& data, const Run& run) {
  auto opened = store::RecordStore::open(data);
  if (!opened) {
    std::printf("store: %s\n", opened.error().c_str());
    return run.accepted;
  }
  store::RecordStore& store = *opened.value();
  const auto rows = store.readAll(run.table);
  const auto journal = store.readJournal();
  if (!rows || !journal) {
    std::printf("store read failed\n");
    return run.accepted;
  }
  std::map<std::string, const Json*> byId;
  for (const auto& row : *rows) byId[row["id"].get<std::string>()] = &row;
  int lost = 0;
  for (const auto& [id, expected] : run.expected) {
    const auto found = byId.find(id);
    if (found == byId.end()) {
      ++lost;
      continue;
    }
    const std::string stored = found->second->value(run.marker, std::string());
    const bool last = found->second->value("version_enregistrement", std::uint64_t{0}) == expected.version &&
                      stored == expected.marker;
    if (!last && std::find(expected.unanswered.begin(), expected.unanswered.end(), stored) == expected.unanswered.end()) {
      ++lost;
    }
  }
  std::map<std::string, int> journalled;
  const std::string target = run.table + ":";
  for (const auto& entry : *journal) {
    const std::string action = entry.value("action", "");
    if ((action == "CREATION" || action == "MODIFICATION") && entry.value("cible", "").starts_with(target)) {
      ++journalled[entry.value("utilisateur", "")];
    }
  }
  // Each collaborator's changes: every accepted one journalled under its
  // name, and beyond them at most those whose answer was lost. The fill's own
  // entries are under another name.
  std::map<std::string, std::pair<int, int>> sent;  // accepted, unanswered
  for (const auto& [author, count] : run.acceptedBy) sent[author].first = count;
  for (const auto& [author, count] : run.unansweredBy) sent[author].second = count;
  int journalMissing = 0;
  int journalUnanswered = 0;
  for (const auto& [author, counts] : sent) {
    const auto [accepted, unanswered] = counts;
    const int count = journalled[author];
    journalMissing += std::max(0, accepted - count) + std::max(0, count - accepted - unanswered);
    journalUnanswered += std::clamp(count - accepted, 0, unanswered);
  }
  const std::size_t least = run.baseRecords + static_cast<std::size_t>(run.created);
  const std::size_t most = least + static_cast<std::size_t>(run.unansweredCreations);
  const bool rowsRight = rows->size() >= least && rows->size() <= most;
  std::printf("store: %zu records (base %zu + %d created%s), %zu records changed; journal: every accepted change "
              "by its author%s, plus %d of the %d sent whose answer was lost; %d records not at their last "
              "accepted change\n",
              rows->size(), run.baseRecords, run.created,
              rowsRight ? "" : ", NOT what was accepted", run.expected.size(),
              journalMissing == 0 ? "" : " EXCEPT SOME", journalUnanswered, run.unanswered, lost);
  return lost + journalMissing + (rowsRight ? 0 : 1);
}

int runBench(const Options& options) {
  testing::TempDir folder;
  const std::filesystem::path data = folder.path() / "donnees";
  auto phase = Clock::now();
  const std::vector<Json> accounts = makeAccounts(options.collaborators);
  std::printf("%d accounts hashed in %.1f s\n", options.collaborators,
              std::chrono::duration<double>(Clock::now() - phase).count());
  phase = Clock::now();
  if (!prepareStore(data, options, accounts)) return 1;
  std::printf("store of %lld records filled in %.1f s\n", static_cast<long long>(options.records),
              std::chrono::duration<double>(Clock::now() - phase).count());

  int control[2];
  int report[2];
  if (::pipe(control) != 0 || ::pipe(report) != 0) return 1;
  const pid_t principal = ::fork();
  if (principal == 0) {
    ::close(control[1]);
    ::close(report[0]);
    runPrincipal(data, control[0], report[1]);
  }
  ::close(control[0]);
  ::close(report[1]);
  std::string firstLine;
  for (char byte = 0; ::read(report[0], &byte, 1) == 1 && byte != '\n';) firstLine += byte;
  const Json started = Json::parse(firstLine, nullptr, false);
  if (!started.is_object() || !started.contains("port")) {
    std::printf("principal: %s\n", firstLine.c_str());
    return 1;
  }
  std::printf("principal (pid %d) sharing on 127.0.0.1:%d, started in %.0f ms\n", static_cast<int>(principal),
              started["port"].get<int>(), started["start_ms"].get<double>());

  Run run;
  run.gzip = options.gzip;
  run.server = tcp::endpoint(asio::ip::address_v4::loopback(), started["port"].get<std::uint16_t>());
  std::vector<Collaborator> collaborators(static_cast<std::size_t>(options.collaborators));
  for (std::size_t i = 0; i < collaborators.size(); ++i) {
    collaborators[i].index = static_cast<int>(i);
    collaborators[i].account = accounts[i];
    collaborators[i].source = asio::ip::address_v4(0x7f000002U + static_cast<std::uint32_t>(i));
    collaborators[i].random.seed(static_cast<unsigned>(1000 + i));
  }
  asio::io_context context(1);
  bool ready = false;
  asio::co_spawn(context, prepareCollaborators(collaborators, run, ready), asio::detached);
  context.run();
  if (ready) {
    std::printf("%d collaborators signed in, sign-in p50 %.1f ms\n", options.collaborators,
                percentile(run.loginMs, 0.5));
    run.start = Clock::now();
    run.end = run.start + std::chrono::seconds(options.seconds);
    for (auto& collaborator : collaborators) {
      asio::co_spawn(context, refreshLoop(collaborator, run), asio::detached);
      asio::co_spawn(context, changeLoop(collaborator, run), asio::detached);
    }
    context.restart();
    context.run();
    std::printf("ran %.1f s with %d collaborators\n", std::chrono::duration<double>(Clock::now() - run.start).count(),
                options.collaborators);
  }

  (void)writeAll(control[1], "x");
  const Json stopped = Json::parse(readAll(report[0]), nullptr, false);
  int status = 0;
  ::waitpid(principal, &status, 0);
  if (!ready) {
    std::printf("set-up failed: %s\n", run.firstFailure.c_str());
    return 1;
  }

  printLatencies("mutate", run.mutateMs);
  printLatencies("first", run.firstSnapshotMs);
  printLatencies("snapshot", run.snapshotMs);
  printLatencies("changes", run.changesSinceMs);
  std::printf("from %lld s on:\n", static_cast<long long>(std::chrono::seconds(kSettled).count()));
  printLatencies("mutate", run.settledMutateMs);
  printLatencies("changes", run.settledChangesSinceMs);
  std::printf("changes since a revision: %.1f kB on average\n",
              run.changesSinceMs.empty() ? 0.0
                                         : static_cast<double>(run.changesSinceBytes) / 1e3 /
                                               static_cast<double>(run.changesSinceMs.size()));
  std::printf("snapshot body %.2f MB (%.2f MB sent%s); %d accepted changes (%d new records), %d conflicts, %d failures%s%s\n",
              static_cast<double>(run.snapshotBytes) / 1e6, static_cast<double>(run.snapshotWireBytes) / 1e6,
              run.gzip ? " as gzip" : "", run.accepted, run.created, run.conflicts, run.failures,
              run.firstFailure.empty() ? "" : ", first: ", run.firstFailure.c_str());
  for (const auto& [cause, count] : run.failuresByCause) std::printf("  failed: %s x %d\n", cause.c_str(), count);
  if (stopped.is_object() && stopped.contains("vm_hwm_kb")) {
    std::printf("principal: peak RSS (VmHWM) %.1f MB, processor %.1f s, stop with last pull %.0f ms, "
                "pulls left waiting %d\n",
                stopped["vm_hwm_kb"].get<double>() / 1024, stopped["processor_s"].get<double>(),
                stopped["stop_ms"].get<double>(), stopped["waiting_pulls"].get<int>());
  } else {
    std::printf("principal ended without its figures (status %d)\n", status);
  }
  std::printf("collaborators' process: peak RSS %.1f MB, processor %.1f s\n",
              static_cast<double>(statusKilobytes("VmHWM")) / 1024, processorSeconds());
  const int lost = countLostChanges(data, run);
  std::printf("lost changes: %d\n", lost);
  return lost == 0 && run.failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace lexora::bench

int main(int argc, char** argv) {
  const auto options = lexora::bench::readOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: team_sharing_bench [--seconds 60] [--collaborators 50] [--records 10000]\n");
    return 2;
  }
  return lexora::bench::runBench(*options);
}
