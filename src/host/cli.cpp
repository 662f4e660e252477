#include "host/cli.h"

#include "core/profile.h"
#include "host/serve_mode.h"
#include "host/window.h"
#include "store/record_store.h"

#include <optional>

namespace lexora::host {

namespace {

// Who acts when no one is signed in, as the journal names it.
constexpr std::string_view kDefaultActor = "proprietaire";

constexpr int kExitUsage = 2;

void printUsage(std::ostream& out) {
  const auto& profile = core::appProfile();
  out << profile.nom << " " << profile.version << "\n"
      << "Utilisation : lexora [--donnees DOSSIER] [--serve | COMMANDE]\n"
      << "  sans commande      ouvre l'application\n"
      << "  --serve            sert l'application sur cette machine et affiche son adresse\n"
      << "  charger-exemples   charge les fiches d'exemple des cinq modules\n"
      << "  verifier-journal   vérifie la chaîne SHA-256 du journal d'audit\n"
      << "  --version          affiche la version\n";
}

// The window when the display takes it, else the printed address.
InterfaceFront windowOrAddress(std::ostream& out) {
  return [&out](const std::string& address) -> Status {
    if (runWindow(address)) return Done{};
    return printAddressAndWait(out)(address);
  };
}

int loadExamples(store::RecordStore& records, std::ostream& out, std::ostream& err) {
  const auto created = records.loadExamples(kDefaultActor);
  if (!created) {
    err << created.error() << "\n";
    return 1;
  }
  out << *created << "\n";
  return 0;
}

int verifyJournal(store::RecordStore& records, std::ostream& out, std::ostream& err) {
  const auto verification = records.verifyJournal();
  if (!verification) {
    err << verification.error() << "\n";
    return 1;
  }
  if (verification->intact) {
    out << "Chaîne SHA-256 intacte (" << verification->total << " entrées).\n";
    return 0;
  }
  out << "Anomalie détectée à l'index " << *verification->anomalieIndex << ".\n";
  return 1;
}

}  // namespace

int runCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                   std::ostream& err, const EnvironmentLookup& environment,
                   lan::ResourceTable interface) {
  std::optional<std::string> dataArgument;
  std::optional<std::string> command;
  bool serve = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--donnees") {
      if (i + 1 >= arguments.size()) {
        err << "L'option --donnees attend un dossier.\n";
        return kExitUsage;
      }
      dataArgument = arguments[++i];
    } else if (argument == "--version") {
      const auto& profile = core::appProfile();
      out << profile.nom << " " << profile.version << "\n";
      return 0;
    } else if (argument == "--aide" || argument == "--help") {
      printUsage(out);
      return 0;
    } else if (argument == "--serve") {
      serve = true;
    } else if (!command) {
      command = argument;
    } else {
      err << "Argument inattendu : " << argument << "\n";
      return kExitUsage;
    }
  }
  if (serve && command) {
    err << "Argument inattendu : " << *command << "\n";
    return kExitUsage;
  }
  if (!command) {
    const bool window = !serve && displayAvailable(environment);
    return runInterface(dataDirectory(dataArgument, environment), interface, environment,
                        window ? windowOrAddress(out) : printAddressAndWait(out), err);
  }
  if (*command != "charger-exemples" && *command != "verifier-journal") {
    err << "Commande inconnue : " << *command << "\n";
    printUsage(err);
    return kExitUsage;
  }

  auto records = store::RecordStore::open(dataDirectory(dataArgument, environment));
  if (!records) {
    err << records.error() << "\n";
    return 1;
  }
  if (*command == "charger-exemples") return loadExamples(**records, out, err);
  return verifyJournal(**records, out, err);
}

}  // namespace lexora::host
