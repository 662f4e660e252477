/*
 * Serves the deadline commands: agenda settings, the radar of coming items, reading dated items
 * over a period, .ics export and the deadline calculator. Each body parses its day arguments with
 * dayArgument, reads the agenda settings from the store, then calls the agenda functions and turns
 * their result into JSON, passing any failure on unchanged. Reads are bounded: a period spans at
 * most kMaxReadDays and every item read stops at kMaxItems. Saving settings writes them and then
 * re-reads them, so the answer shows what was stored.
 */
#include "host/host_commands_agenda.h"

#include "accounts/roles.h"
#include "agenda/agenda_settings.h"
#include "agenda/dated_items.h"
#include "agenda/deadline_calculator.h"
#include "agenda/icalendar.h"
#include "core/json_members.h"
#include "core/profile.h"
#include "platform/file_saving.h"
#include "store/settings.h"

namespace lexora::host {

namespace {

// Largest gap allowed between "du" and "au": equal days give 0 and pass, a gap of 400 days passes,
// a gap of 401 is refused.
constexpr int kMaxReadDays = 400;
// Item cap passed to readDatedItems, both for reading a period and for the calendar export.
constexpr std::size_t kMaxItems = 5000;
constexpr std::string_view kCalendarFileName = "echeances-lex.ics";

// The row declares the argument as Text; a text that parseIsoDay rejects gives a refusal naming
// the argument, such as "Date invalide pour du : AAAA-MM-JJ attendu.".
Result<agenda::Day> dayArgument(const CommandCall& call, const char* name) {
  const std::string& text = textArgument(call, name);
  const auto day = agenda::parseIsoDay(text);
  if (!day) return Error{"Date invalide pour " + std::string(name) + " : AAAA-MM-JJ attendu."};
  return *day;
}

Result<Json> readSettingsCommand(const CommandCall& call) {
  auto settings = agenda::readAgendaSettings(call.services.store);
  if (!settings) return settings.failure();
  Json shown = agenda::agendaSettingsJson(*settings);
  // champsDate is added to the answer here and is not part of the stored settings.
  shown["champsDate"] = agenda::followableDateFields();
  return shown;
}

Result<Json> saveSettingsCommand(const CommandCall& call) {
  // Works on a copy of the arguments and drops champsDate, the list readSettingsCommand adds, so a
  // page that sends back what it read does not hand it to agendaSettingsFromJson.
  Json given = call.arguments;
  given.erase("champsDate");
  auto settings = agenda::agendaSettingsFromJson(given);
  if (!settings) return settings.failure();
  if (auto saved = agenda::saveAgendaSettings(call.services.store, *settings,
                                              core::textMember(*call.account, "identifiant"));
      !saved) {
    return saved.failure();
  }
  // Answers with a fresh read, so the page gets the stored settings with champsDate added back.
  return readSettingsCommand(call);
}

Result<Json> radarCommand(const CommandCall& call) {
  auto today = dayArgument(call, "aujourdhui");
  if (!today) return today.failure();
  const auto first = call.arguments.at("premiers").get<long long>();
  // Checked as a signed value before the cast to size_t, so a negative count is refused instead of
  // becoming a huge size; both 0 and kMaxRadarItems are accepted.
  if (first < 0 || first > static_cast<long long>(agenda::kMaxRadarItems)) {
    return Error{"premiers doit être compris entre 0 et " + std::to_string(agenda::kMaxRadarItems) + "."};
  }
  auto settings = agenda::readAgendaSettings(call.services.store);
  if (!settings) return settings.failure();
  auto radar = agenda::readRadar(call.services.store, *settings, *today, static_cast<std::size_t>(first));
  if (!radar) return radar.failure();
  return agenda::radarJson(*radar);
}

Result<Json> readItemsCommand(const CommandCall& call) {
  auto from = dayArgument(call, "du");
  if (!from) return from.failure();
  auto to = dayArgument(call, "au");
  if (!to) return to.failure();
  // A period ending before its start is refused first; otherwise the difference in days is
  // compared with kMaxReadDays.
  if (*to < *from || *to - *from > std::chrono::days{kMaxReadDays}) {
    return Error{"La période va du premier au dernier jour, " + std::to_string(kMaxReadDays) + " jours au plus."};
  }
  auto settings = agenda::readAgendaSettings(call.services.store);
  if (!settings) return settings.failure();
  auto items = agenda::readDatedItems(call.services.store, *settings, *from, *to, kMaxItems);
  if (!items) return items.failure();
  return agenda::datedItemsJson(*items);
}

Result<Json> exportCalendarCommand(const CommandCall& call) {
  auto today = dayArgument(call, "aujourdhui");
  if (!today) return today.failure();
  auto settings = agenda::readAgendaSettings(call.services.store);
  if (!settings) return settings.failure();
  // A fixed last day stands in for an open end, so the export takes every item from today on, up
  // to kMaxItems.
  const agenda::Day last = std::chrono::sys_days{std::chrono::year{2100} / 12 / 31};
  auto items = agenda::readDatedItems(call.services.store, *settings, *today, last, kMaxItems);
  if (!items) return items.failure();
  const auto calendar = agenda::buildCalendar(*items, *settings, std::chrono::system_clock::now());
  // The file always gets the same name in the application folder; the answer gives the path
  // saveLocalBytes returned and the event count from buildCalendar.
  const std::string name(kCalendarFileName);
  auto path = platform::saveLocalBytes({.dossierApp = core::applicationFolderName(), .nomFichier = name}, calendar.text,
                             call.services.documents, call.services.launcher);
  if (!path) return path.failure();
  return Json{{"chemin", std::move(path).value()}, {"nomFichier", name}, {"evenements", calendar.evenements}};
}

Result<Json> computeDeadlineCommand(const CommandCall& call) {
  auto start = dayArgument(call, "depart");
  if (!start) return start.failure();
  const auto unit = agenda::parseDelayUnit(textArgument(call, "unite"));
  if (!unit) return Error{"Unité de délai inconnue : jours, semaines ou mois."};
  auto structure = store::readStructure(call.services.store);
  if (!structure) return structure.failure();
  auto settings = agenda::readAgendaSettings(call.services.store);
  if (!settings) return settings.failure();
  // Holidays come from the country code stored in the structure plus the user's own holidays from
  // the agenda settings, so both must be read before computing.
  const agenda::HolidayCalendar holidays(core::textMember(*structure, "paysCode"), settings->userHolidays);
  // quantite is not range-checked here; any refusal from computeDeadline is passed on, and the
  // answer gives the ISO day with its explanation.
  auto deadline = agenda::computeDeadline(*start, call.arguments.at("quantite").get<long long>(), *unit, holidays);
  if (!deadline) return deadline.failure();
  return Json{{"date", agenda::isoDay(deadline->date)}, {"explication", deadline->explication}};
}

}  // namespace

std::vector<CommandSpec> agendaCommands() {
  using enum ArgumentType;
  // Every row asks an unlocked session; only saving the settings also needs peutGererParametres.
  return {
      {.name = "lire_reglages_echeances", .access = kSignedIn, .run = readSettingsCommand},
      {.name = "enregistrer_reglages_echeances",
       .arguments = {{"champsSuivis", Object}, {"feriesUtilisateur", TextList}},
       .access = withRight(&accounts::RolePermissions::peutGererParametres),
       .run = saveSettingsCommand},
      {.name = "radar_echeances",
       .arguments = {{"aujourdhui", Text}, {"premiers", Integer}},
       .access = kSignedIn,
       .run = radarCommand},
      {.name = "lire_echeances", .arguments = {{"du", Text}, {"au", Text}}, .access = kSignedIn, .run = readItemsCommand},
      {.name = "exporter_calendrier_ics",
       .arguments = {{"aujourdhui", Text}},
       .access = kSignedIn,
       .run = exportCalendarCommand},
      {.name = "calculer_delai",
       .arguments = {{"depart", Text}, {"quantite", Integer}, {"unite", Text}},
       .access = kSignedIn,
       .run = computeDeadlineCommand},
  };
}

}  // namespace lexora::host
