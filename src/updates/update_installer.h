#pragma once

#include "core/result.h"
#include "platform/process_launcher.h"
#include "updates/update_transfer.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace lexora::updates {

inline constexpr std::string_view kDefaultInstallerName = "talmor-update-setup.deb";
inline constexpr std::string_view kInvalidInstaller =
    "Installeur invalide supprimé automatiquement. Vos données sont intactes.";
inline constexpr std::string_view kDigestMismatch =
    "Contrôle SHA-256 refusé : fichier supprimé automatiquement. Vos données sont intactes.";
inline constexpr std::string_view kInstallerStarted =
    "Installeur Linux vérifié (SHA-256 conforme) et lancé. Vos fiches, réglages et comptes restent "
    "intacts sur cet ordinateur.";

// The installer's file name: `nomFichier` made safe (the default when
// nothing is left), ".deb" added when it does not end so in any case.
std::string installerFileName(std::string_view nomFichier);

struct InstallerDownload {
  std::string url;
  std::string nomFichier;
  std::string sha256Attendu;
};

struct StartedInstaller {
  std::string path;
  std::string sha256;
};

// Where and how the installer comes and goes: the owner-only folder it is
// saved in, the maker's host of the allow-list, the transfer settings, and
// what starts it (xdg-open with the file, which hands a Debian package to
// the desktop's software installer).
struct InstallerPlace {
  std::filesystem::path folder;
  std::string makerHost;
  TransferOptions transfer;
  platform::ProcessLauncher launcher;
};

// Checks the address and the digest given, downloads the package into the
// folder (a redirection off the maker's host is refused before it is
// followed), keeps it only when it is a Debian package ("!<arch>\n", at least
// 1 024 bytes) of the expected SHA-256, and starts it. Every refusal and
// failure comes with its French message; a refused file is deleted. Blocks.
Result<StartedInstaller> downloadAndStartInstaller(const InstallerDownload& download, const InstallerPlace& place);

}  // namespace lexora::updates
