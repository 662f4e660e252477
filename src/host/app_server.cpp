#include "host/app_server.h"

#include "host/launch_token.h"

#include <asio/post.hpp>

namespace lexora::host {

namespace {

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

int httpStatusFor(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Invalid:
      return 400;
    case ErrorKind::Unauthorized:
      return 401;
    case ErrorKind::Forbidden:
      return 403;
    case ErrorKind::Conflict:
      return 409;
    case ErrorKind::Failure:
      break;
  }
  return 500;
}

lan::HttpResponse jsonResponse(int status, const Json& body) {
  return {.status = status,
          .contentType = std::string(lan::kJsonType),
          .body = body.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

lan::HttpResponse refusal(int status, std::string_view message) {
  return jsonResponse(status, {{"ok", false}, {"erreur", message}});
}

// The result arrives as JSON text, laid in as it is; "ok" comes before
// "resultat", as the keys of every other answer are written in order.
lan::HttpResponse commandReply(const Result<std::string>& outcome) {
  if (!outcome) return refusal(httpStatusFor(outcome.errorKind()), outcome.error());
  return {.status = 200,
          .contentType = std::string(lan::kJsonType),
          .body = R"({"ok":true,"resultat":)" + outcome.value() + "}"};
}

void addSecurityHeaders(lan::HttpResponse& response) {
  response.extraHeaders.push_back({"Content-Security-Policy", std::string(kContentSecurityPolicy)});
  response.extraHeaders.push_back({"X-Content-Type-Options", "nosniff"});
  response.extraHeaders.push_back({"X-Frame-Options", "SAMEORIGIN"});
  response.extraHeaders.push_back({"Referrer-Policy", "no-referrer"});
}

std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

AppServer::AppServer(HostApi& api, lan::ResourceTable interface, std::string launchToken)
    : api_(api), interface_(interface), launchToken_(std::move(launchToken)) {}

AppServer::~AppServer() { stop(); }

Status AppServer::start(std::uint16_t port) {
  lan::HttpServerOptions options;
  options.address = "127.0.0.1";
  options.port = port;
  // Saved files travel in the body as Base64: backups and PDFs with images.
  options.maxBodyBytes = 256 * 1024 * 1024;
  auto started = lan::HttpServer::start(options, [this](lan::HttpRequest request, lan::Responder respond) {
    handle(std::move(request), respond);
  });
  if (!started) return started.failure();
  http_.emplace(std::move(started).value());
  return Done{};
}

std::uint16_t AppServer::port() const { return http_->port(); }

std::string AppServer::launchAddress() const {
  return "http://127.0.0.1:" + std::to_string(port()) + "/#jeton=" + launchToken_;
}

void AppServer::stop() {
  if (http_) http_->stop();
  keyDerivation_.join();
}

void AppServer::handle(lan::HttpRequest request, const lan::Responder& respond) {
  const lan::Responder secured = [respond](lan::HttpResponse response) {
    addSecurityHeaders(response);
    respond(std::move(response));
  };
  const bool command = request.path == kApiRoot || request.path.starts_with(kApiPrefix);
  if (!fromOwnAddress(request)) {
    if (command) {
      return secured(refusal(403, "Adresse refusée : l'application ne répond qu'à 127.0.0.1 et localhost."));
    }
    return secured(lan::plainStatus(403));
  }
  if (command) return handleCommand(request, secured);
  if (request.method != "GET" && request.method != "HEAD") return secured(lan::plainStatus(405));
  secured(interfaceFile(request.path));
}

void AppServer::handleCommand(const lan::HttpRequest& request, const lan::Responder& respond) {
  if (request.method != "POST") {
    auto response = refusal(405, "Méthode non autorisée : les commandes de l'hôte s'appellent en POST.");
    response.extraHeaders.push_back({"Allow", "POST"});
    return respond(std::move(response));
  }
  const std::string* token = request.header("x-lexora-jeton");
  if (token == nullptr || !matchesLaunchToken(*token, launchToken_)) {
    return respond(refusal(401, "Jeton de lancement absent ou invalide."));
  }
  const std::string_view name =
      request.path.size() > kApiPrefix.size() ? std::string_view(request.path).substr(kApiPrefix.size()) : "";
  if (!api_.knows(name)) return respond(refusal(404, "Commande inconnue : " + std::string(name) + "."));

  const std::string* session = request.header("x-lexora-session");
  auto prepared = api_.prepare(name, request.body, session == nullptr ? "" : *session);
  if (!prepared) return respond(refusal(httpStatusFor(prepared.errorKind()), prepared.error()));
  if (prepared->derivesKey()) {
    asio::post(keyDerivation_, [command = std::move(prepared).value(), respond] {
      respond(commandReply(command.run()));
    });
    return;
  }
  respond(commandReply(prepared->run()));
}

lan::HttpResponse AppServer::interfaceFile(const std::string& path) const {
  const lan::Resource* file = lan::findResource(interface_, path == "/" ? kEntryPage : path);
  if (file == nullptr) file = lan::findResource(interface_, kEntryPage);
  if (file == nullptr) return lan::plainStatus(404);
  return {.status = 200,
          .contentType = std::string(lan::mediaTypeFor(file->path)),
          .body = std::string(file->bytes),
          .cacheControl = std::string(file->path.starts_with(kImmutableFolder) ? kKeepForAYear : kRevalidate)};
}

bool AppServer::fromOwnAddress(const lan::HttpRequest& request) const {
  const std::string* host = request.header("host");
  if (host == nullptr) return false;
  const std::string value = lowerAscii(*host);
  const std::string port = ":" + std::to_string(this->port());
  return value == "127.0.0.1" + port || value == "localhost" + port;
}

}  // namespace lexora::host
