/*
 * Reads the command line and takes one path. Either it opens the interface, in a window when a
 * display is available and otherwise served with its address printed, or it runs one of the
 * maintenance commands on the data folder or a backup file. runCommandLine first gathers every
 * argument into optional slots, then checks that the options fit the chosen command, and only then
 * resolves the data folder and dispatches. The helpers here write results to out and reasons to
 * err, returning 1 when their work fails; misuse of the arguments returns kExitUsage.
 */
#include "host/cli.h"

#include "accounts/pin_reset.h"
#include "backup/scheduled_backup.h"
#include "core/json_members.h"
#include "core/profile.h"
#include "host/deadline_listing.h"
#include "host/desktop_notifications.h"
#include "host/serve_mode.h"
#include "host/window.h"
#include "store/journal.h"
#include "store/record_store.h"

#include <fstream>
#include <optional>

namespace lexora::host {

namespace {

// Who acts when no one is signed in, as the journal names it.
constexpr std::string_view kDefaultActor = "proprietaire";

// Argument errors exit with 2, apart from the 1 a command helper returns when its work fails.
constexpr int kExitUsage = 2;

void printUsage(std::ostream& out) {
  const auto& profile = core::appProfile();
  out << profile.nom << " " << profile.version << "\n"
      << "Utilisation : lexora [--donnees DOSSIER] [--serve | COMMANDE]\n"
      << "  sans commande       ouvre l'application\n"
      << "  --serve             sert l'application sur cette machine et affiche son adresse\n"
      << "  charger-exemples    charge les fiches d'exemple des cinq modules\n"
      << "  verifier-journal    vérifie la chaîne SHA-256 du journal d'audit (lecture seule)\n"
      << "  reinitialiser-pin   choisit un nouveau code PIN pour le compte Propriétaire\n"
      << "  echeances [--jours N]\n"
      << "                      liste les échéances suivies des N prochains jours (7 par défaut)\n"
      << "  sauvegarder --vers DOSSIER [--garder J,S,M]\n"
      << "                      écrit une sauvegarde chiffrée dans DOSSIER, la vérifie, puis ne garde que\n"
      << "                      la plus récente de chacun des J derniers jours, S semaines, M mois (7,4,12)\n"
      << "  verifier-sauvegarde FICHIER\n"
      << "                      déchiffre FICHIER dans une base temporaire et compte ses fiches\n"
      << "                      (la phrase secrète est lue sur l'entrée standard, ou dans le fichier\n"
      << "                      nommé par LEXORA_PHRASE_FICHIER ; jamais en argument)\n"
      << "  --version           affiche la version\n";
}

// The window when the display takes it, with the deadline reminders as
// desktop notifications; else the printed address, without them.
InterfaceFront windowOrAddress(std::ostream& out) {
  // The notifications and the scheduler live only while this call runs; the window's loop calls
  // tick and drops its result.
  return [&out](const std::string& address, store::RecordStore& records) -> Status {
    DesktopNotifications notifications;
    agenda::ReminderScheduler reminders(
        records, [] { return std::chrono::system_clock::now(); },
        [&notifications](const agenda::ReminderNotice& notice) { notifications.show(notice); });
    // A store that cannot be read now is read again at the next minute.
    if (runWindow(address, [&reminders] { (void)reminders.tick(); })) return Done{};
    // When no window could be opened, the same address is printed and served as it is without a
    // display, and no reminders are sent.
    return printAddressAndWait(out)(address, records);
  };
}

// The store file of `dataDir`, refused when there is none: the commands that
// work on an existing store never create one in a mistyped folder.
Result<std::filesystem::path> existingStore(const std::filesystem::path& dataDir) {
  const auto file = dataDir / store::RecordStore::fileName();
  std::error_code failure;
  // The error_code overload does not throw, so a folder that cannot be examined counts as holding
  // no store.
  if (!std::filesystem::is_regular_file(file, failure)) {
    return Error{"Aucune base Lexora dans ce dossier : " + dataDir.string()};
  }
  return file;
}

// The store of `dataDir`, opened only when the folder already holds one.
Result<std::unique_ptr<store::RecordStore>> openExistingStore(const std::filesystem::path& dataDir) {
  if (const auto file = existingStore(dataDir); !file) return file.failure();
  // The check runs before open, since open is the call that could otherwise create a store.
  return store::RecordStore::open(dataDir);
}

int loadExamples(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) {
  // Unlike the other store commands, this one opens without going through existingStore.
  auto records = store::RecordStore::open(dataDir);
  if (!records) {
    err << records.error() << "\n";
    return 1;
  }
  const auto created = (*records)->loadExamples(kDefaultActor);
  if (!created) {
    err << created.error() << "\n";
    return 1;
  }
  out << *created << "\n";
  return 0;
}

int verifyJournal(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) {
  const auto file = existingStore(dataDir);
  if (!file) {
    err << file.error() << "\n";
    return 1;
  }
  // Read-only: checking the journal never writes to the store.
  auto database = store::Database::openReadOnly(*file);
  if (!database) {
    err << database.error() << "\n";
    return 1;
  }
  store::JournalVerification verification;
  try {
    // A journal the database cannot read is reported as unreadable, not as a broken chain.
    verification = store::verifyJournalChain(**database);
  } catch (const store::DatabaseError& error) {
    err << "Journal illisible dans " << file->string() << " : " << error.what() << "\n";
    return 1;
  }
  if (verification.intact) {
    out << "Chaîne SHA-256 intacte (" << verification.total << " entrées).\n";
    return 0;
  }
  // A broken chain also exits with 1, after naming the index of the anomaly.
  out << "Anomalie détectée à l'index " << *verification.anomalieIndex << ".\n";
  return 1;
}

// Asks one line; no value when the input ended first.
std::optional<std::string> ask(std::ostream& out, const LineReader& input, std::string_view prompt,
                               bool hidden) {
  const auto showPrompt = [&out, prompt] { out << prompt << std::flush; };
  // Without a reader the prompt is still shown and the answer is empty; with one, the reader
  // receives showPrompt and decides when to print it.
  if (!input) showPrompt();
  auto answer = input ? input(hidden, showPrompt) : std::nullopt;
  // No line end was typed: the message that follows starts on its own line.
  if (!answer) out << "\n";
  return answer;
}

// Whoever can open the data folder can read and change it anyway: asking
// the owner's identifiant and the new PIN twice guards against a slip, not
// against an intruder.
int resetPin(const std::filesystem::path& dataDir, const LineReader& input, std::ostream& out,
             std::ostream& err) {
  auto records = openExistingStore(dataDir);
  if (!records) {
    err << records.error() << "\n";
    return 1;
  }
  const auto fail = [&err](std::string_view message) {
    err << message << "\n";
    return 1;
  };
  constexpr std::string_view kInterrupted = "Saisie interrompue : le code PIN n'a pas été modifié.";

  // The identifiant is checked against the owner account before any PIN is asked, so a wrong name
  // ends the command early.
  const auto identifiant = ask(out, input, "Identifiant du Propriétaire : ", false);
  if (!identifiant) return fail(kInterrupted);
  if (auto owner = accounts::findOwnerAccount(**records, *identifiant); !owner) {
    return fail(owner.error());
  }
  const auto pin = ask(out, input, "Nouveau code PIN (6 chiffres) : ", true);
  if (!pin) return fail(kInterrupted);
  // The new PIN is checked for form before the confirmation is asked.
  if (auto valid = accounts::checkNewPin(*pin); !valid) return fail(valid.error());
  const auto again = ask(out, input, "Confirmez le nouveau code PIN : ", true);
  if (!again) return fail(kInterrupted);
  // A plain string comparison: the two typed PINs must match byte for byte.
  if (*again != *pin) {
    return fail("Les deux codes PIN saisis sont différents : le code PIN n'a pas été modifié.");
  }

  const auto reset = accounts::resetOwnerPin(**records, *identifiant, *pin, kDefaultActor);
  if (!reset) return fail(reset.error());
  // The name shown is the identifiant read from the reset's result.
  out << "Nouveau code PIN enregistré pour « " << core::textMember(*reset, "identifiant")
      << " ».\n";
  return 0;
}

// The backup passphrase: the first line of the file LEXORA_PHRASE_FICHIER
// names, else one hidden line of the standard input. Never an argument,
// which any user of the machine can read in the process list.
std::optional<std::string> backupPassphrase(const platform::EnvironmentLookup& environment, const LineReader& input,
                                            std::ostream& out) {
  // An unset or empty variable leads to the hidden prompt. A named file that cannot be opened or
  // holds no line gives no passphrase, with no fallback to the input.
  if (const auto named = environment("LEXORA_PHRASE_FICHIER"); named && !named->empty()) {
    std::ifstream file(*named, std::ios::binary);
    std::string line;
    if (!file || !std::getline(file, line)) return std::nullopt;
    // A line ended by CRLF keeps its carriage return after getline, so it is removed: "secret\r\n"
    // gives "secret".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
  return ask(out, input, "Phrase secrète de sauvegarde : ", true);
}

constexpr std::string_view kNoPassphrase =
    "Phrase secrète introuvable : donnez-la sur l'entrée standard ou dans le fichier nommé par "
    "LEXORA_PHRASE_FICHIER.";

int writeBackup(const std::filesystem::path& dataDir, const std::filesystem::path& destination,
                const backup::RetentionPolicy& retention, const platform::EnvironmentLookup& environment,
                const LineReader& input, std::ostream& out, std::ostream& err) {
  // The store is opened before the passphrase is asked, so a wrong folder fails without prompting.
  auto records = openExistingStore(dataDir);
  if (!records) {
    err << records.error() << "\n";
    return 1;
  }
  const auto phrase = backupPassphrase(environment, input, out);
  if (!phrase) {
    err << kNoPassphrase << "\n";
    return 1;
  }
  // The backup is dated with core::systemNow() and made in the name of kDefaultActor.
  const auto written = backup::runScheduledBackup(
      **records, *phrase,
      {.destination = destination, .retention = retention, .now = core::systemNow(), .user = std::string(kDefaultActor)});
  if (!written) {
    err << written.error() << "\n";
    return 1;
  }
  out << "Sauvegarde écrite et vérifiée : " << written->file.string() << " (" << written->counts.describe() << ").\n";
  // Each old backup the retention removed is listed on its own line.
  for (const auto& removed : written->removed) out << "Ancienne sauvegarde supprimée : " << removed << "\n";
  return 0;
}

int checkBackup(const std::filesystem::path& file, const platform::EnvironmentLookup& environment,
                const LineReader& input, std::ostream& out, std::ostream& err) {
  // No data folder is involved: the file is checked on its own, with the passphrase read the same
  // way as for sauvegarder.
  const auto phrase = backupPassphrase(environment, input, out);
  if (!phrase) {
    err << kNoPassphrase << "\n";
    return 1;
  }
  const auto counts = backup::checkBackupFile(file, *phrase);
  if (!counts) {
    err << counts.error() << "\n";
    return 1;
  }
  out << "Sauvegarde valide : " << counts->describe() << ".\n";
  return 0;
}

int listDueItems(const std::filesystem::path& dataDir, int days, std::ostream& out, std::ostream& err) {
  auto records = openExistingStore(dataDir);
  if (!records) {
    err << records.error() << "\n";
    return 1;
  }
  // The listing's own exit status is returned as it is.
  return listDeadlines(**records, days, std::chrono::system_clock::now(), out, err);
}

}  // namespace

int runCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                   std::ostream& err, const platform::EnvironmentLookup& environment,
                   const LineReader& input, http::ResourceTable interface) {
  std::optional<std::string> dataArgument;
  std::optional<std::string> command;
  std::optional<std::string> operand;
  std::optional<int> days;
  std::optional<std::string> destination;
  std::optional<backup::RetentionPolicy> retention;
  bool serve = false;
  // Options may come in any order, anywhere among the arguments; whether they fit the command is
  // checked only after the loop.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--donnees") {
      if (i + 1 >= arguments.size()) {
        err << "L'option --donnees attend un dossier.\n";
        return kExitUsage;
      }
      dataArgument = arguments[++i];
    } else if (argument == "--version") {
      // --version and --aide end at once, even when a later argument would have been refused.
      const auto& profile = core::appProfile();
      out << profile.nom << " " << profile.version << "\n";
      return 0;
    } else if (argument == "--aide" || argument == "--help") {
      printUsage(out);
      return 0;
    } else if (argument == "--jours") {
      // A missing value and a value parseListingDays rejects both leave days empty and give the
      // same message.
      days = i + 1 < arguments.size() ? parseListingDays(arguments[++i]) : std::nullopt;
      if (!days) {
        err << "L'option --jours attend un nombre de jours entre 0 et " << kMaxListingDays << ".\n";
        return kExitUsage;
      }
    } else if (argument == "--vers") {
      if (i + 1 >= arguments.size()) {
        err << "L'option --vers attend un dossier.\n";
        return kExitUsage;
      }
      destination = arguments[++i];
    } else if (argument == "--garder") {
      retention = i + 1 < arguments.size() ? backup::parseRetention(arguments[++i]) : std::nullopt;
      if (!retention) {
        err << "L'option --garder attend trois nombres : jours, semaines, mois (par exemple 7,4,12).\n";
        return kExitUsage;
      }
    } else if (argument == "--serve") {
      serve = true;
    } else if (!command) {
      // The first bare argument is the command; a second is taken only as the file for
      // verifier-sauvegarde, and any other is refused.
      command = argument;
    } else if (!operand && command == "verifier-sauvegarde") {
      operand = argument;
    } else {
      err << "Argument inattendu : " << argument << "\n";
      return kExitUsage;
    }
  }
  // --serve only opens the interface, so it cannot be paired with a command.
  if (serve && command) {
    err << "Argument inattendu : " << *command << "\n";
    return kExitUsage;
  }
  // An empty optional compares unequal to any string, so --jours without a command is refused as
  // well.
  if (days && command != "echeances") {
    err << "L'option --jours ne va qu'avec la commande echeances.\n";
    return kExitUsage;
  }
  if ((destination || retention) && command != "sauvegarder") {
    err << "Les options --vers et --garder ne vont qu'avec la commande sauvegarder.\n";
    return kExitUsage;
  }
  if (command == "sauvegarder" && !destination) {
    err << "La commande sauvegarder attend --vers DOSSIER.\n";
    return kExitUsage;
  }
  if (command == "verifier-sauvegarde" && !operand) {
    err << "La commande verifier-sauvegarde attend le fichier à vérifier.\n";
    return kExitUsage;
  }
  // The data folder is resolved only once the arguments are known to fit, from --donnees and the
  // environment.
  const auto dataDir = platform::dataDirectory(dataArgument, environment);
  if (!command) {
    // --serve forces the printed address even when a display is available.
    const bool window = !serve && displayAvailable(environment);
    return runInterface(dataDir, interface, environment,
                        window ? windowOrAddress(out) : printAddressAndWait(out), err);
  }
  if (*command == "charger-exemples") return loadExamples(dataDir, out, err);
  if (*command == "verifier-journal") return verifyJournal(dataDir, out, err);
  if (*command == "reinitialiser-pin") return resetPin(dataDir, input, out, err);
  if (*command == "sauvegarder") {
    // Without --garder, a default-constructed RetentionPolicy is used.
    return writeBackup(dataDir, *destination, retention.value_or(backup::RetentionPolicy{}), environment, input, out,
                       err);
  }
  if (*command == "verifier-sauvegarde") return checkBackup(*operand, environment, input, out, err);
  if (*command == "echeances") return listDueItems(dataDir, days.value_or(kDefaultListingDays), out, err);
  // An unknown command prints the usage to err and exits with 2.
  err << "Commande inconnue : " << *command << "\n";
  printUsage(err);
  return kExitUsage;
}

}  // namespace lexora::host
