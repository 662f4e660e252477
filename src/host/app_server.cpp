/*
 * Serves the application window over loopback. Each request is judged on its head on an I/O
 * thread, where the host, method, launch token, command name and size are checked and interface
 * files are answered at once. Accepted command bodies move to the commands_ pool, where
 * prepareCommand has HostApi prepare them. Commands that derive a key are posted again to the
 * separate keyDerivation_ pool. Every reply, immediate or late, gets the same security headers,
 * and an exception thrown while preparing or running a command becomes a 500.
 */
#include "host/app_server.h"

#include "host/json_replies.h"
#include "host/launch_token.h"

#include <asio/post.hpp>

#include <algorithm>
#include <exception>
#include <functional>

namespace lexora::host {

namespace {

// The bare root also counts as a command path, so it meets the POST and token checks; its command
// name is then empty.
constexpr std::string_view kApiRoot = "/api/hote";
constexpr std::string_view kApiPrefix = "/api/hote/";
constexpr std::string_view kEntryPage = "/index.html";

// The interface may load its own files, inline styles, and images and fonts
// it made itself (data: and blob: addresses); it may call only this server.
constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data: blob:; connect-src 'self'; "
    "object-src 'none'; base-uri 'self'; form-action 'self'; frame-ancestors 'self'";

// Vite names the files of assets/ after their content: a new build gives new
// names, so they may be kept. Everything else is checked again each time.
constexpr std::string_view kImmutableFolder = "/assets/";
constexpr std::string_view kKeepForAYear = "public, max-age=31536000, immutable";
constexpr std::string_view kRevalidate = "no-cache";

// The result arrives as JSON text, laid in as it is; "ok" comes before
// "resultat", as the keys of every other answer are written in order.
http::HttpResponse commandReply(const Result<std::string>& outcome) {
  // The error kind picks the HTTP status, and the error text goes into the refusal.
  if (!outcome) return refusal(http::httpStatusFor(outcome.errorKind()), outcome.error());
  return {.status = 200,
          .contentType = std::string(http::kJsonType),
          .body = R"({"ok":true,"resultat":)" + outcome.value() + "}"};
}

void addSecurityHeaders(http::HttpResponse& response) {
  response.extraHeaders.push_back({"Content-Security-Policy", std::string(kContentSecurityPolicy)});
  response.extraHeaders.push_back({"X-Content-Type-Options", "nosniff"});
  response.extraHeaders.push_back({"X-Frame-Options", "SAMEORIGIN"});
  response.extraHeaders.push_back({"Referrer-Policy", "no-referrer"});
}

// Host names compare regardless of case, so the Host header is lowered before matching; only ASCII
// letters change.
std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool isCommandPath(std::string_view path) { return path == kApiRoot || path.starts_with(kApiPrefix); }

std::string_view commandName(std::string_view path) {
  // Both "/api/hote/" itself and "/api/hote" give an empty name.
  return path.size() > kApiPrefix.size() ? path.substr(kApiPrefix.size()) : std::string_view();
}

std::uint64_t bodyLimitFor(std::string_view command) {
  if (command == "enregistrer_fichier_local") return kMaxSavedFileBodyBytes;
  return kMaxCommandBodyBytes;
}

http::HeadDecision answerNow(http::HttpResponse response) {
  addSecurityHeaders(response);
  return http::HeadDecision::answerNow(std::move(response));
}

// Answers with what `work` gives, if anything (nullopt: it answers later
// elsewhere). Whatever it throws becomes a 500 and the process goes on.
void guarded(const http::Responder& respond, const std::function<std::optional<http::HttpResponse>()>& work) {
  std::optional<http::HttpResponse> response;
  try {
    response = work();
  } catch (const std::exception& error) {
    response = refusal(500, std::string("Erreur interne : ") + error.what());
  } catch (...) {
    response = refusal(500, "Erreur interne : exception inattendue.");
  }
  if (response) respond(std::move(*response));
}

}  // namespace

// A commandThreads of zero or below still gives one command thread.
AppServer::AppServer(HostApi& api, http::ResourceTable interface, std::string launchToken, AppServerOptions options)
    : api_(api),
      interface_(interface),
      launchToken_(std::move(launchToken)),
      options_(std::move(options)),
      commands_(static_cast<std::size_t>(std::max(1, options_.commandThreads))) {}

AppServer::~AppServer() { stop(); }

Status AppServer::start(std::uint16_t port) {
  http::HttpServerOptions http = options_.http;
  http.address = "127.0.0.1";
  http.port = port;
  auto started = http::HttpServer::start(
      http,
      [this](http::HttpRequest request, http::Responder respond) {
        // Late replies leave from a command or key-derivation thread, so the headers are added
        // here as well as in answerNow.
        const http::Responder secured = [respond](http::HttpResponse response) {
          addSecurityHeaders(response);
          respond(std::move(response));
        };
        // The I/O thread only hands the request over; preparing and running it happen on the
        // command pool.
        asio::post(commands_, [this, request = std::move(request), secured] { prepareCommand(request, secured); });
      },
      [this](const http::HttpRequest& request) { return decide(request); });
  if (!started) return started.failure();
  // Read from the started server, so a requested port 0 becomes the port the system chose. Until
  // then port_ is 0, and fromOwnAddress refuses every request.
  port_ = started->port();
  http_.emplace(std::move(started).value());
  return Done{};
}

std::uint16_t AppServer::port() const { return port_; }

std::string AppServer::launchAddress() const {
  return "http://127.0.0.1:" + std::to_string(port()) + "/#jeton=" + launchToken_;
}

void AppServer::stop() {
  if (http_) http_->stop();
  // Commands join before key derivation: once no command thread can post more hashing work,
  // joining keyDerivation_ waits for what was already posted.
  commands_.join();
  keyDerivation_.join();
}

http::HeadDecision AppServer::decide(const http::HttpRequest& request) const {
  const bool command = isCommandPath(request.path);
  // The Host check comes first, so a request for a foreign host learns nothing else. Command paths
  // get a JSON refusal, other paths a plain 403.
  if (!fromOwnAddress(request)) {
    if (command) {
      return answerNow(refusal(403, "Adresse refusée : l'application ne répond qu'à 127.0.0.1 et localhost."));
    }
    return answerNow(http::plainStatus(403));
  }
  if (!command) {
    if (request.method != "GET" && request.method != "HEAD") return answerNow(http::plainStatus(405));
    return answerNow(interfaceFile(request));
  }
  if (request.method != "POST") {
    auto response = refusal(405, "Méthode non autorisée : les commandes de l'hôte s'appellent en POST.");
    response.extraHeaders.push_back({"Allow", "POST"});
    return answerNow(std::move(response));
  }
  const std::string* token = request.header("x-lexora-jeton");
  // The token is checked before the name is looked up, so only a caller holding the token hears
  // that a command is unknown.
  if (token == nullptr || !matchesLaunchToken(*token, launchToken_)) {
    return answerNow(refusal(401, "Jeton de lancement absent ou invalide."));
  }
  const std::string_view name = commandName(request.path);
  if (name == kDepositCommand) return decideDeposit(request);
  if (!api_.knows(name)) return answerNow(refusal(404, "Commande inconnue : " + std::string(name) + "."));
  const std::uint64_t limit = bodyLimitFor(name);
  // Judged on the declared Content-Length, before any byte of the body is read.
  if (request.contentLength > limit) {
    // The limit is shown in MiB: 8 * 1024 * 1024 / (1024 * 1024) gives "8 Mio", and the saved-file
    // limit gives "64 Mio".
    return answerNow(refusal(413, "Requête trop volumineuse : " + std::to_string(limit / (1024 * 1024)) +
                                      " Mio au plus pour " + std::string(name) + "."));
  }
  return http::HeadDecision::readBody(limit);
}

http::HeadDecision AppServer::decideDeposit(const http::HttpRequest& request) const {
  const std::string* session = request.header("x-lexora-session");
  // The session is checked on the head, before up to 1 GiB is written into the deposit folder.
  if (session == nullptr || !api_.hasOpenSession(*session)) {
    return answerNow(refusal(401, std::string(kLockedSession)));
  }
  if (request.contentLength > kMaxDepositBytes) {
    return answerNow(refusal(413, "Fichier trop volumineux : 1024 Mio au plus."));
  }
  return http::HeadDecision::bodyToFile(api_.depositFolder(), kMaxDepositBytes);
}

void AppServer::prepareCommand(const http::HttpRequest& request, const http::Responder& respond) {
  // A copy: the key-derivation task below captures it and may run after this call has returned.
  const std::string name(commandName(request.path));
  guarded(respond, [&]() -> std::optional<http::HttpResponse> {
    const std::string* session = request.header("x-lexora-session");
    if (name == kDepositCommand) {
      if (!request.bodyFile) return refusal(400, "Fichier absent de la requête.");
      auto kept = api_.deposit(request.bodyFile, session == nullptr ? "" : *session);
      if (!kept) return refusal(http::httpStatusFor(kept.errorKind()), kept.error());
      return commandReply(kept->dump());
    }
    auto prepared = api_.prepare(name, request.body, session == nullptr ? "" : *session);
    if (!prepared) return refusal(http::httpStatusFor(prepared.errorKind()), prepared.error());
    // Commands that derive no key run right here on the command thread and answer through the
    // outer guarded.
    if (!prepared->derivesKey()) return runCommand(name, *prepared);
    // The prepared command is moved into the task and respond is copied, so both live until a
    // hashing thread runs it. A throw there becomes a 500 through the inner guarded.
    asio::post(keyDerivation_, [this, name, command = std::move(prepared).value(), respond] {
      guarded(respond, [&]() -> std::optional<http::HttpResponse> { return runCommand(name, command); });
    });
    // No reply now: guarded sends nothing, and the key-derivation task answers later.
    return std::nullopt;
  });
}

http::HttpResponse AppServer::runCommand(std::string_view name, const PreparedCommand& command) const {
  if (options_.beforeCommand) options_.beforeCommand(name);
  return commandReply(command.run());
}

http::HttpResponse AppServer::interfaceFile(const http::HttpRequest& request) const {
  const std::string& path = request.path;
  // "/" maps to the entry page, and any path the table lacks falls back to it; the 404 comes only
  // when the entry page itself is missing.
  const http::Resource* file = http::findResource(interface_, path == "/" ? kEntryPage : path);
  if (file == nullptr) file = http::findResource(interface_, kEntryPage);
  if (file == nullptr) return http::plainStatus(404);
  // Files under /assets/ may be cached for a year (31536000 seconds); every other file, the entry
  // page included, is revalidated each time.
  return {.status = 200,
          .contentType = std::string(http::mediaTypeFor(file->path)),
          .body = std::string(file->bytes),
          .cacheControl = std::string(file->path.starts_with(kImmutableFolder) ? kKeepForAYear : kRevalidate),
          .omitBody = request.method == "HEAD"};
}

bool AppServer::fromOwnAddress(const http::HttpRequest& request) const {
  const std::string* host = request.header("host");
  if (host == nullptr || port_ == 0) return false;
  const std::string value = lowerAscii(*host);
  const std::string port = ":" + std::to_string(port_);
  // Only an exact match passes, port included. With port 49152, "LOCALHOST:49152" passes once
  // lowered, while a bare "localhost" or another port is refused.
  return value == "127.0.0.1" + port || value == "localhost" + port;
}

}  // namespace lexora::host
