/*
 * Runs named commands sent by the page. prepare finds the command in commandTable, parses the body
 * into a JSON object and checks each argument's presence and type. It then resolves the session's
 * account and applies the command's access rule, and returns a PreparedCommand that run executes
 * later. HostApi owns the sessions, file deposits and team-sharing state and gathers them into one
 * HostServices that every command call receives. After each run, failed or not, sharing is told
 * the store may have changed.
 */
#include "host/host_api.h"

#include "accounts/roles.h"
#include "core/bounded_json.h"
#include "core/json_members.h"
#include "host/host_commands.h"
#include "host/team_computations.h"

#include <algorithm>

namespace lexora::host {

namespace {

// Linear search by exact name; the first entry of that name wins.
const CommandSpec* findCommand(std::string_view name) {
  const auto& table = commandTable();
  const auto found = std::find_if(table.begin(), table.end(),
                                  [&](const CommandSpec& spec) { return spec.name == name; });
  return found == table.end() ? nullptr : &*found;
}

bool hasType(const Json& value, ArgumentType type) {
  switch (type) {
    case ArgumentType::Text:
      return value.is_string();
    case ArgumentType::Boolean:
      return value.is_boolean();
    case ArgumentType::Object:
      return value.is_object();
    case ArgumentType::TextList:
      // An empty array passes as a text list.
      return value.is_array() &&
             std::all_of(value.begin(), value.end(), [](const Json& item) { return item.is_string(); });
    case ArgumentType::Integer:
      // Only integer JSON numbers pass; a floating-point number is refused.
      return value.is_number_integer();
  }
  return false;
}

std::string_view expectedType(ArgumentType type) {
  switch (type) {
    case ArgumentType::Text:
      return "texte attendu";
    case ArgumentType::Boolean:
      return "booléen attendu";
    case ArgumentType::Object:
      return "objet attendu";
    case ArgumentType::TextList:
      return "liste de textes attendue";
    case ArgumentType::Integer:
      return "nombre entier attendu";
  }
  return "";
}

}  // namespace

// Arguments are checked in table order and the first failure decides the message; arguments the
// table does not list are not checked.
std::optional<Error> argumentRefusal(const std::vector<ArgumentSpec>& expected, const Json& arguments) {
  for (const auto& argument : expected) {
    const auto found = arguments.find(argument.name);
    // An absent argument fails only when required; a present one fails on the wrong type, even
    // when optional.
    if (found == arguments.end() ? argument.required : !hasType(*found, argument.type)) {
      return Error{"Argument manquant ou invalide : " + std::string(argument.name) + " (" +
                   std::string(expectedType(argument.type)) + ")."};
    }
  }
  return std::nullopt;
}

// Only pointers to the spec and the services are kept, so a prepared command must run while its
// HostApi still exists.
PreparedCommand::PreparedCommand(const CommandSpec& spec, HostServices& services, Json arguments,
                                 std::optional<Json> account, std::string session)
    : spec_(&spec),
      services_(&services),
      arguments_(std::move(arguments)),
      account_(std::move(account)),
      session_(std::move(session)) {}

bool PreparedCommand::derivesKey() const { return spec_->derivesKey; }

// Commands with runToText return text directly; the others return JSON, dumped compact, with
// invalid UTF-8 replaced instead of throwing.
Result<std::string> PreparedCommand::run() const {
  const CommandCall call{*services_, arguments_, account_, session_};
  // Whatever a command wrote reaches the devices at once while sharing is on;
  // the snapshot is rebuilt only when the store really moved.
  if (spec_->runToText != nullptr) {
    auto text = spec_->runToText(call);
    // storeChanged runs even when the text command failed.
    services_->sharing.storeChanged();
    return text;
  }
  const auto result = spec_->run(call);
  services_->sharing.storeChanged();
  if (!result) return result.failure();
  return result->dump(-1, ' ', false, Json::error_handler_t::replace);
}

HostApi::HostApi(store::RecordStore& store, std::filesystem::path documents, platform::ProcessLauncher launcher,
                 std::filesystem::path depositFolder, team::TeamSharingOptions sharing, updates::UpdateSettings updates)
    : deposits_(std::move(depositFolder)),
      sharing_(store, std::move(sharing)),
      services_{store,  sessions_,    std::move(documents), std::move(launcher), deposits_, sharing_,
                team_,  backupPhrase_, std::move(updates)} {
  // New invitation links point at the local-network server while it shares.
  team_.activeBaseAddress = [this] {
    const Json status = sharing_.status();
    // Empty while sharing is off, so invitation links then carry no local-network address.
    return core::flagMember(status, "actif") ? core::textMember(status, "url_base") : std::string();
  };
  // A team change reaches the devices with the next snapshot, and a revoked
  // account's sessions with the pull that follows it.
  team_.changed = [this](TeamAccountChange) { sharing_.storeChanged(); };
  sharing_.setComputations(
      [this](const team::TeamComputation& computation) { return runTeamComputation(services_, computation); });
}

bool HostApi::knows(std::string_view command) const { return findCommand(command) != nullptr; }

Result<PreparedCommand> HostApi::prepare(std::string_view command, std::string_view body,
                                         std::string_view session) {
  // Checks run cheapest first: unknown name, malformed body and bad arguments are refused before
  // the session's account is read from the store.
  const CommandSpec* spec = findCommand(command);
  if (spec == nullptr) return Error{"Commande inconnue : " + std::string(command) + "."};

  auto parsed = core::parseRequestObject(body);
  if (!parsed) return parsed.failure();
  Json arguments = std::move(parsed).value();
  if (auto refusal = argumentRefusal(spec->arguments, arguments)) return *refusal;

  auto account = sessionAccount(session);
  if (!account) return account.failure();
  const Access& access = spec->access;
  // A command needing a right also needs a signed-in account, and lacking one gives Unauthorized
  // rather than Forbidden.
  if ((access.session || access.right != nullptr) && !*account) {
    return Error{std::string(kLockedSession), ErrorKind::Unauthorized};
  }
  // access.right is a pointer to one boolean member of the role's permissions; false gives the
  // command's own refusal text.
  if (access.right != nullptr && !(accounts::permissionsForRole(core::textMember(**account, "role")).*(access.right))) {
    return Error{std::string(access.refusal), ErrorKind::Forbidden};
  }
  return PreparedCommand(*spec, services_, std::move(arguments), std::move(account).value(),
                         std::string(session));
}

bool HostApi::hasOpenSession(std::string_view session) const {
  // Only the session table is consulted, not the store, so an account since deactivated still
  // counts until sessionAccount closes its session.
  return !session.empty() && sessions_.accountOf(session).has_value();
}

Result<Json> HostApi::deposit(std::shared_ptr<const http::BodyFile> file, std::string_view session) {
  auto account = sessionAccount(session);
  if (!account) return account.failure();
  if (!*account) return Error{std::string(kLockedSession), ErrorKind::Unauthorized};
  // The size is read before the file pointer is moved into the deposit.
  const std::uint64_t size = file->size();
  return Json{{"depot", deposits_.keep(std::move(file), session)}, {"octets", size}};
}

Result<std::optional<Json>> HostApi::sessionAccount(std::string_view session) {
  // An empty or unknown session means no account, not an error; only a store read failure is an
  // error.
  if (session.empty()) return std::optional<Json>();
  const auto accountId = sessions_.accountOf(session);
  if (!accountId) return std::optional<Json>();
  auto stored = services_.store.readOne("comptes", *accountId);
  if (!stored) return stored.failure();
  const auto& account = stored.value();
  // A missing or inactive account closes the session here, so later calls treat it as unknown.
  if (!account || !core::flagMember(*account, "actif")) {
    sessions_.close(session);
    return std::optional<Json>();
  }
  return account;
}

}  // namespace lexora::host
