/*
 * Exports the store as a sync package saved in the application's documents folder, merges a
 * deposited package into the store, and settles one conflict that a merge reported. Import and
 * resolution name the signed-in account as the actor, with "proprietaire" when its identifiant is
 * empty. The conflicts returned by an import go back to the page, which later passes one to the
 * resolve command with a choice.
 */
#include "host/host_commands_sync.h"

#include "core/characters.h"
#include "core/json_members.h"
#include "core/profile.h"
#include "host/file_deposits.h"
#include "platform/file_saving.h"
#include "sync/sync_conflicts.h"
#include "sync/sync_import.h"
#include "sync/sync_package.h"

#include <unistd.h>

#include <array>
#include <string>

namespace lexora::host {

namespace {

// Names the sending device in a package; nothing reads it back.
std::string deviceName() {
  // The buffer starts zeroed and gethostname is given one byte less than its size, so the last
  // byte stays zero even for a truncated name.
  std::array<char, 256> name{};
  // A failed call or an empty name falls back to a fixed device name.
  if (gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0') return "Lexora principal";
  // At most 64 leading characters of the host name are kept.
  return std::string(core::leadingCharacters(name.data(), 64));
}

std::string actor(const CommandCall& call) {
  const std::string identifiant = core::textMember(*call.account, "identifiant");
  return identifiant.empty() ? "proprietaire" : identifiant;
}

}  // namespace

Result<Json> exportSyncPackageCommand(const CommandCall& call) {
  // One instant serves both the package and its file name, so the two agree.
  const core::TimePoint now = core::systemNow();
  auto package = sync::exportSyncPackage(call.services.store, deviceName(), now);
  if (!package) return package.failure();
  const std::string name = sync::syncPackageFileName(now);
  auto path = platform::saveLocalBytes({.dossierApp = core::applicationFolderName(), .nomFichier = name}, package->text,
                             call.services.documents, call.services.launcher);
  if (!path) return path.failure();
  // The message reports how many deletion markers the package holds and where it was saved.
  const std::string message = "Paquet de synchronisation exporté (incluant " + std::to_string(package->markers) +
                              " suppression(s)). Fichier enregistré dans : " + *path;
  return Json{{"chemin", std::move(path).value()},
              {"nomFichier", name},
              {"suppressions", package->markers},
              {"message", message}};
}

Result<Json> importSyncPackageCommand(const CommandCall& call) {
  auto deposited = call.services.deposits.take(textArgument(call, "depot"), call.session);
  if (!deposited) return deposited.failure();
  // Parsed whole in memory: a package over the bound is refused unread.
  if ((*deposited)->size() > kMaxSyncPackageBytes) return Error{std::string(kSyncPackageTooLarge)};
  // The deposit is read only after it has passed the size bound.
  auto text = readDeposit(**deposited);
  if (!text) return text.failure();
  auto summary = sync::importSyncPackage(call.services.store, *text, actor(call));
  if (!summary) return summary.failure();
  Json conflicts = Json::array();
  // Each conflict is turned into JSON so the page can keep it and send it back for resolution.
  for (const auto& conflict : summary->conflits) conflicts.push_back(conflict.toJson());
  return Json{{"ajoutes", summary->ajoutes},     {"remplaces", summary->remplaces},
              {"supprimes", summary->supprimes}, {"nonRepris", summary->nonRepris},
              {"refuses", summary->refuses},     {"conflits", std::move(conflicts)},
              {"message", summary->message()}};
}

Result<Json> resolveSyncConflictCommand(const CommandCall& call) {
  // The choice is passed on as text; checking it is left to resolveSyncConflict.
  auto resolved = sync::resolveSyncConflict(call.services.store, call.arguments.at("conflit"),
                                              textArgument(call, "choix"), actor(call), core::systemNow());
  if (!resolved) return resolved.failure();
  return Json{{"version", resolved->version}, {"message", std::move(resolved->message)}};
}

}  // namespace lexora::host
