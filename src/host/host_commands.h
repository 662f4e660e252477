#pragma once

#include "accounts/roles.h"
#include "host/host_api.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::host {

enum class ArgumentType { Text, Boolean, Object, TextList, Integer };

struct ArgumentSpec {
  std::string_view name;
  ArgumentType type;
  // An optional argument may be left out, but is refused when of another type.
  bool required = true;
};

// What a command body receives; the arguments were checked against the
// command's table row.
struct CommandCall {
  HostServices& services;
  const Json& arguments;
  const std::optional<Json>& account;  // the unlocked session's account
  const std::string& session;          // its id, when one was presented
};

// What a command asks of its caller. A right is held by a signed-in account
// only, so a row that names one needs no separate session flag.
struct Access {
  bool session = false;
  // The right the session's role must hold, with the refusal when it does not.
  bool accounts::RolePermissions::*right = nullptr;
  std::string_view refusal;
};

// Anyone holding the launch token, before any unlock.
inline constexpr Access kAnyone{};
// Any unlocked session.
inline constexpr Access kSignedIn{.session = true};
// An unlocked session whose role holds `right`.
constexpr Access withRight(bool accounts::RolePermissions::*right,
                           std::string_view refusal = accounts::RoleRefusals::otherAction) {
  return {.session = true, .right = right, .refusal = refusal};
}

// One row of the command table; every subsystem writes its rows this way,
// stating what the command asks with `access`.
struct CommandSpec {
  std::string_view name;
  std::vector<ArgumentSpec> arguments;
  Access access = kAnyone;
  bool derivesKey = false;
  Result<Json> (*run)(const CommandCall& call) = nullptr;
  // Instead of `run`, for a result the store already holds as JSON text: the
  // text is sent on as it is.
  Result<std::string> (*runToText)(const CommandCall& call) = nullptr;
};

// The commands of the host API, by name.
const std::vector<CommandSpec>& commandTable();

// The first required argument missing, or any argument of another JSON type,
// as a refusal ("Argument manquant ou invalide : <name> (<type attendu>).").
std::optional<Error> argumentRefusal(const std::vector<ArgumentSpec>& expected, const Json& arguments);

// For command bodies: the text argument `name`, which the table row made sure of.
const std::string& textArgument(const CommandCall& call, const char* name);

// For command bodies that need a session: the identifiant of its account.
std::string actingUser(const CommandCall& call);

}  // namespace lexora::host
