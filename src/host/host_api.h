#pragma once

#include "accounts/ui_sessions.h"
#include "backup/kept_passphrase.h"
#include "core/result.h"
#include "host/file_deposits.h"
#include "host/team_server_link.h"
#include "platform/process_launcher.h"
#include "store/record_store.h"
#include "team/team_sharing.h"
#include "updates/update_offer.h"
#include "updates/update_settings.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lexora::host {

using Json = nlohmann::json;

inline constexpr std::string_view kLockedSession = "Session verrouillée : saisissez votre code PIN.";

// What the host commands work with.
struct HostServices {
  store::RecordStore& store;
  accounts::UiSessions& sessions;
  std::filesystem::path documents;  // where saved files go
  platform::ProcessLauncher launcher;
  FileDeposits& deposits;
  team::TeamSharing& sharing;
  TeamServerLink& team;
  // The backup passphrase for backups made without asking, in memory only.
  backup::KeptPassphrase& backupPhrase;
  updates::UpdateSettings updates;
  updates::VerifiedOffer verifiedOffer{};
};

struct CommandSpec;

// A command whose body, arguments, session and rights were checked: running
// it is all that is left.
class PreparedCommand {
 public:
  PreparedCommand(const CommandSpec& spec, HostServices& services, Json arguments,
                  std::optional<Json> account, std::string session);

  // True for the commands that derive a key from a PIN or a passphrase
  // (PBKDF2, a fraction of a second): they must not run on a thread that
  // serves other requests.
  bool derivesKey() const;
  // Runs it; the result comes as its JSON text.
  Result<std::string> run() const;

 private:
  const CommandSpec* spec_;
  HostServices* services_;
  Json arguments_;
  std::optional<Json> account_;
  std::string session_;
};

// The command table of the interface: what POST /api/hote/<commande> runs.
// Knows nothing of HTTP; refusals carry their French message and ErrorKind.
class HostApi {
 public:
  // Files the page deposits are written into `depositFolder`.
  HostApi(store::RecordStore& store, std::filesystem::path documents, platform::ProcessLauncher launcher,
          std::filesystem::path depositFolder, team::TeamSharingOptions sharing = {}, updates::UpdateSettings updates = {});
  HostApi(const HostApi&) = delete;
  HostApi& operator=(const HostApi&) = delete;

  bool knows(std::string_view command) const;

  // Checks, in this order, before anything runs: the body is a JSON object,
  // each argument is there with its type, the session is unlocked and its
  // account still active (for session commands), the account's role has the
  // command's right. `session` is the X-Lexora-Session value, empty if none.
  Result<PreparedCommand> prepare(std::string_view command, std::string_view body,
                                  std::string_view session);

  // For a raw file body, checked on the head: whether `session` is open,
  // read from memory only, and where the body is to be written.
  bool hasOpenSession(std::string_view session) const;
  const std::filesystem::path& depositFolder() const { return deposits_.folder(); }
  // Keeps a received file for the session (checked in full) and answers
  // {depot, octets}.
  Result<Json> deposit(std::shared_ptr<const http::BodyFile> file, std::string_view session);
  // Local-network sharing, which the commands start and stop.
  team::TeamSharing& sharing() { return sharing_; }
  // Empties the deposit folder left by an earlier process; before serving.
  Status prepareDeposits() const { return deposits_.prepareFolder(); }
  // Where local sharing hooks into the team commands; set before serving.
  TeamServerLink& teamSharing() { return team_; }

 private:
  // The account of a live session, or nullopt; a session whose account was
  // removed or revoked is closed on the way.
  Result<std::optional<Json>> sessionAccount(std::string_view session);

  accounts::UiSessions sessions_;
  FileDeposits deposits_;
  // Stopped, with its loop, before the store it writes to is let go.
  team::TeamSharing sharing_;
  TeamServerLink team_;
  backup::KeptPassphrase backupPhrase_;
  HostServices services_;
};

}  // namespace lexora::host
