/*
 * Installs an offered update after checking it again, in a fixed order: verifyManifest,
 * offer.admits, the preventive backup, then downloadAndStartInstaller and a journal entry. Each
 * check that fails returns the {ok, cheminLocal, message} answer built by failed(), so a step runs
 * only when every earlier one succeeded, and nothing is downloaded before the backup exists.
 */
#include "updates/update_install.h"

#include "backup/backup_operations.h"
#include "core/json_members.h"
#include "core/profile.h"
#include "updates/update_installer.h"
#include "updates/update_manifest.h"

#include <string>

namespace lexora::updates {

namespace {

using Json = nlohmann::json;

// The journal keeps only the first 16 hex digits of the package digest.
constexpr std::size_t kJournaledDigestDigits = 16;

// Every failure answers with an empty cheminLocal.
Json failed(std::string message) { return {{"ok", false}, {"cheminLocal", ""}, {"message", std::move(message)}}; }

}  // namespace

Json installUpdate(const Json& manifest, const UpdateSettings& settings, const VerifiedOffer& offer,
                   const platform::ProcessLauncher& launcher, store::RecordStore& store, std::string_view user,
                   core::TimePoint now) {
  // Verified again here because the manifest comes back from the caller.
  if (const auto verified = verifyManifest(manifest, settings.signingKeys); !verified) {
    return failed(verified.error());
  }
  // offer.admits receives the unsigned download address and the manifest's digest; its error
  // becomes the answer.
  if (const auto admitted = offer.admits(core::textMember(manifest, "download_url"), manifestDigest(manifest));
      !admitted) {
    return failed(admitted.error());
  }
  // The copy is in the store before a single byte of the package arrives.
  if (const auto backup = backup::takePreventiveBackup(store, now, user); !backup) {
    return failed("Sauvegarde préventive impossible, mise à jour annulée : " + backup.error());
  }

  const std::string latest = core::textMember(manifest, "latest_version");
  const std::string digest = manifestDigest(manifest);
  std::string fileName = core::textMember(manifest, "filename");
  // Without a filename one is built from the slug and version, for instance ending "_v2.4.0.deb"
  // for version "2.4.0"; installerFileName sanitises it afterwards.
  if (fileName.empty()) fileName = "TALMOR_" + core::updateSlug() + "_v" + latest + ".deb";

  const auto started = downloadAndStartInstaller(
      {.url = core::textMember(manifest, "download_url"), .nomFichier = fileName, .sha256Attendu = digest},
      {.folder = settings.folder, .makerHost = settings.makerHost, .transfer = settings.transfer, .launcher = launcher});
  // The Linux prefix is added to whatever downloadAndStartInstaller reports.
  if (!started) return failed("Échec de la mise à jour Linux : " + started.error());

  // The package is started and cannot be called back: a journal that fails
  // now does not turn the installation into a failure.
  static_cast<void>(
      store.appendJournal(user, "INSTALLATION_MAJ_VERIFIEE", latest, digest.substr(0, kJournaledDigestDigits)));
  // cheminLocal is the path where the started package was saved.
  return {{"ok", true}, {"cheminLocal", started->path}, {"message", kInstallerStarted}};
}

}  // namespace lexora::updates
