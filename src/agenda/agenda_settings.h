#pragma once

#include "agenda/calendar_days.h"
#include "core/result.h"
#include "store/record_store.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::agenda {

inline constexpr std::size_t kMaxReminders = 5;
inline constexpr int kMaxReminderMinutes = 43200;  // thirty days
inline constexpr int kMaxPreDeadlineDays = 90;
inline constexpr std::size_t kMaxUserHolidays = 400;

// What the deadlines follow and remind, for this installation.
struct AgendaSettings {
  // Module id → its followed date fields, in the module's field order.
  std::map<std::string, std::vector<std::string>, std::less<>> followed;
  std::vector<int> reminderMinutes;  // largest first
  std::optional<int> preDeadlineDays;
  std::vector<Day> userHolidays;  // sorted

  bool follows(std::string_view moduleId, std::string_view field) const;
};

// Hearing dates and "Échéance / Renvoi" followed, reminders a day and an
// hour before, no pre-deadline, no holiday of the user's.
AgendaSettings defaultAgendaSettings();

// {champsSuivis, rappelsMinutes, preEcheanceJours, feriesUtilisateur}, each
// member checked: real modules and their date fields, bounded counts, real
// days. A refusal says what is wrong in French.
Result<AgendaSettings> agendaSettingsFromJson(const nlohmann::json& value);
nlohmann::json agendaSettingsJson(const AgendaSettings& settings);
// The date fields that can be followed: [{moduleId, champ, libelle}].
nlohmann::json followableDateFields();

// The stored settings; the defaults when none or a damaged one is stored.
Result<AgendaSettings> readAgendaSettings(store::RecordStore& store);
Status saveAgendaSettings(store::RecordStore& store, const AgendaSettings& settings, std::string_view user);

}  // namespace lexora::agenda
