/*
 * Reads, checks and stores the deadline settings under the "parametres" key "echeances".
 * agendaSettingsFromJson requires all four members and hands each to its reader, and the first
 * fault returns a refusal prefixed with kPrefix. agendaSettingsJson writes the same shape back.
 * readAgendaSettings falls back to the defaults when nothing is stored or the stored value fails
 * the checks, and saveAgendaSettings writes with a MAJ_PARAMETRES journal note.
 */
#include "agenda/agenda_settings.h"

#include "core/characters.h"
#include "core/schema.h"

#include <algorithm>

namespace lexora::agenda {

namespace {

using nlohmann::json;

constexpr std::string_view kSettingsKey = "echeances";
constexpr std::string_view kPrefix = "Réglages des échéances : ";

// Every refusal starts with kPrefix, so the message names the settings it concerns.
Error refused(std::string_view message) { return Error{std::string(kPrefix) + std::string(message)}; }

// A whole number within bounds, from a JSON number written either way.
std::optional<int> boundedInteger(const json& value, int minimum, int maximum) {
  // Only JSON integers pass, so 60.0 is refused even though it is whole.
  if (!value.is_number_integer() && !value.is_number_unsigned()) return std::nullopt;
  const auto number = value.get<long long>();
  if (number < minimum || number > maximum) return std::nullopt;
  return static_cast<int>(number);
}

Result<std::map<std::string, std::vector<std::string>, std::less<>>> readFollowed(const json& value) {
  if (!value.is_object()) return refused("champsSuivis doit associer chaque module à ses champs date.");
  std::map<std::string, std::vector<std::string>, std::less<>> followed;
  // Every module gets an entry first, so the result lists all modules, each empty unless followed.
  for (const auto& module : core::modules()) followed[std::string(module.id)];
  for (const auto& [moduleId, fields] : value.items()) {
    const core::ModuleDefinition* module = core::moduleById(moduleId);
    if (module == nullptr) return refused("module inconnu « " + core::messageExcerpt(moduleId) + " ».");
    // A list longer than the module's field count is refused before any item is looked at.
    if (!fields.is_array() || fields.size() > module->champs.size()) {
      return refused("une liste de champs date est attendue pour " + moduleId + ".");
    }
    std::vector<std::string>& chosen = followed[moduleId];
    for (const auto& field : module->champs) {
      // The chosen fields follow the module's field order, and an entry repeated in the input is
      // kept once. Input ["b","a","a"] with module order a, b gives [a, b].
      if (std::find(fields.begin(), fields.end(), json(field.cle)) != fields.end()) chosen.emplace_back(field.cle);
    }
    // Each input entry must be text naming a date field of the module. A number or a non-date
    // field refuses the whole settings, even if it was already added to chosen.
    for (const auto& field : fields) {
      const core::FieldDefinition* definition =
          field.is_string() ? module->field(field.get_ref<const std::string&>()) : nullptr;
      if (definition == nullptr || definition->type != core::FieldType::Date) {
        return refused(core::messageExcerpt(field.dump()) + " n'est pas un champ date du module " + moduleId + ".");
      }
    }
  }
  return followed;
}

Result<std::vector<int>> readReminders(const json& value) {
  const std::string bounds = "au plus " + std::to_string(kMaxReminders) + " rappels, chacun de 0 à " +
                             std::to_string(kMaxReminderMinutes) + " minutes.";
  // The count is bounded before duplicates are dropped: six copies of 60 are refused, though they
  // would reduce to one.
  if (!value.is_array() || value.size() > kMaxReminders) return refused(bounds);
  std::vector<int> minutes;
  for (const auto& item : value) {
    const auto number = boundedInteger(item, 0, kMaxReminderMinutes);
    if (!number) return refused(bounds);
    if (std::find(minutes.begin(), minutes.end(), *number) == minutes.end()) minutes.push_back(*number);
  }
  // Reverse iterators sort largest first: [60, 1440, 60] becomes [1440, 60].
  std::sort(minutes.rbegin(), minutes.rend());
  return minutes;
}

Result<std::optional<int>> readPreDeadline(const json& value) {
  // JSON null means no pre-deadline reminder. A missing member is refused earlier by
  // agendaSettingsFromJson, and 0 falls outside the 1 to kMaxPreDeadlineDays range.
  if (value.is_null()) return std::optional<int>();
  const auto days = boundedInteger(value, 1, kMaxPreDeadlineDays);
  if (!days) {
    return refused("le rappel avant échéance va de 1 à " + std::to_string(kMaxPreDeadlineDays) +
                   " jours, ou null.");
  }
  return std::optional<int>(days);
}

Result<std::vector<Day>> readHolidays(const json& value) {
  if (!value.is_array() || value.size() > kMaxUserHolidays) {
    return refused("au plus " + std::to_string(kMaxUserHolidays) + " jours fériés, en AAAA-MM-JJ.");
  }
  std::vector<Day> days;
  for (const auto& item : value) {
    // Only the AAAA-MM-JJ form is accepted here, within 1900 to 2100; the stored form with slashes
    // is refused.
    const auto day = item.is_string() ? parseIsoDay(item.get_ref<const std::string&>()) : std::nullopt;
    if (!day) return refused("jour férié invalide " + core::messageExcerpt(item.dump()) + " (AAAA-MM-JJ attendu).");
    days.push_back(*day);
  }
  std::sort(days.begin(), days.end());
  // Duplicates are removed after sorting, so fewer days may be kept than were sent; the bound
  // applies to the count sent.
  days.erase(std::unique(days.begin(), days.end()), days.end());
  return days;
}

// Returns null when the key is absent and leaves the refusal to the caller; the value is already
// known to be an object.
const json* requiredMember(const json& value, std::string_view key) {
  const auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

}  // namespace

bool AgendaSettings::follows(std::string_view moduleId, std::string_view field) const {
  const auto found = followed.find(moduleId);
  // False both for an unknown module and for a field that is not followed.
  return found != followed.end() && std::find(found->second.begin(), found->second.end(), field) != found->second.end();
}

AgendaSettings defaultAgendaSettings() {
  AgendaSettings settings;
  // All modules start with an empty list, and only "module2" then gets two fields.
  for (const auto& module : core::modules()) settings.followed[std::string(module.id)];
  settings.followed["module2"] = {"date_audience", "date_echeance_delai"};
  settings.reminderMinutes = {1440, 60};
  return settings;
}

Result<AgendaSettings> agendaSettingsFromJson(const json& value) {
  if (!value.is_object()) return refused("un objet est attendu.");
  const json* followedValue = requiredMember(value, "champsSuivis");
  const json* remindersValue = requiredMember(value, "rappelsMinutes");
  const json* preDeadlineValue = requiredMember(value, "preEcheanceJours");
  const json* holidaysValue = requiredMember(value, "feriesUtilisateur");
  if (!followedValue || !remindersValue || !preDeadlineValue || !holidaysValue) {
    return refused("champsSuivis, rappelsMinutes, preEcheanceJours et feriesUtilisateur sont attendus.");
  }
  auto followed = readFollowed(*followedValue);
  if (!followed) return followed.failure();
  auto reminders = readReminders(*remindersValue);
  if (!reminders) return reminders.failure();
  auto preDeadline = readPreDeadline(*preDeadlineValue);
  if (!preDeadline) return preDeadline.failure();
  auto holidays = readHolidays(*holidaysValue);
  if (!holidays) return holidays.failure();
  // The readers run in member order, and the first refusal is the one returned.
  return AgendaSettings{std::move(followed).value(), std::move(reminders).value(), *preDeadline,
                        std::move(holidays).value()};
}

json agendaSettingsJson(const AgendaSettings& settings) {
  json followed = json::object();
  // Modules with empty lists are written too, so the stored object names every module.
  for (const auto& [moduleId, fields] : settings.followed) followed[moduleId] = fields;
  json holidays = json::array();
  for (const Day day : settings.userHolidays) holidays.push_back(isoDay(day));
  return {{"champsSuivis", std::move(followed)},
          {"rappelsMinutes", settings.reminderMinutes},
          {"preEcheanceJours", settings.preDeadlineDays ? json(*settings.preDeadlineDays) : json()},
          {"feriesUtilisateur", std::move(holidays)}};
}

// Listed in module order, then in each module's field order, keeping only Date fields.
json followableDateFields() {
  json fields = json::array();
  for (const auto& module : core::modules()) {
    for (const auto& field : module.champs) {
      if (field.type != core::FieldType::Date) continue;
      fields.push_back({{"moduleId", module.id}, {"champ", field.cle}, {"libelle", field.libelle}});
    }
  }
  return fields;
}

Result<AgendaSettings> readAgendaSettings(store::RecordStore& store) {
  auto stored = store.readValue("parametres", kSettingsKey);
  if (!stored) return stored.failure();
  if (!stored->has_value()) return defaultAgendaSettings();
  auto settings = agendaSettingsFromJson(**stored);
  // A stored value that fails the checks yields the defaults, not an error; only a failed store
  // read is returned as a failure.
  return settings ? std::move(settings).value() : defaultAgendaSettings();
}

Status saveAgendaSettings(store::RecordStore& store, const AgendaSettings& settings, std::string_view user) {
  // The value and its MAJ_PARAMETRES note go to the store in a single writeValue call.
  return store.writeValue("parametres", kSettingsKey, agendaSettingsJson(settings),
                          store::RecordStore::JournalNote{std::string(user), "MAJ_PARAMETRES",
                                                          std::string(kSettingsKey), "échéances"});
}

}  // namespace lexora::agenda
