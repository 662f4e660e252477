/*
 * Converts the automatic backup settings to and from JSON in the parametres table, reads the
 * instant of the last backup, and judges how overdue a backup is. Reading never fails: a read
 * error, a missing row or an invalid row all give default settings. Writing returns the store's
 * status unchanged.
 */
#include "backup/auto_backup_settings.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace lexora::backup {

using Json = nlohmann::json;

namespace {

constexpr std::array<std::string_view, 3> kFrequencies = {"fermeture", "quotidienne", "hebdomadaire"};
constexpr std::string_view kBadSettings =
    "Réglages de sauvegarde invalides : dossier (texte), fréquence (fermeture, quotidienne ou hebdomadaire), "
    "jours, semaines et mois (nombres de 0 à 1000).";

// The count must be a JSON integer from 0 to 1000. A float such as 3.0, a missing member or an
// out-of-range value all give nullopt.
std::optional<int> keptCount(const Json& value, const char* name) {
  const auto found = value.find(name);
  if (found == value.end() || !found->is_number_integer()) return std::nullopt;
  const auto count = found->get<long long>();
  if (count < 0 || count > 1000) return std::nullopt;
  return static_cast<int>(count);
}

}  // namespace

Json settingsJson(const AutoBackupSettings& settings) {
  return {{"dossier", settings.dossier},
          {"frequence", settings.frequence},
          {"jours", settings.garder.daily},
          {"semaines", settings.garder.weekly},
          {"mois", settings.garder.monthly}};
}

// Every refusal uses the same message, whichever member is wrong. An empty dossier string is
// accepted.
Result<AutoBackupSettings> settingsFromJson(const Json& value) {
  if (!value.is_object()) return Error{std::string(kBadSettings)};
  const auto dossier = value.find("dossier");
  const auto frequence = value.find("frequence");
  if (dossier == value.end() || !dossier->is_string() || frequence == value.end() || !frequence->is_string()) {
    return Error{std::string(kBadSettings)};
  }
  const std::string chosen = frequence->get<std::string>();
  if (std::find(kFrequencies.begin(), kFrequencies.end(), chosen) == kFrequencies.end()) {
    return Error{std::string(kBadSettings)};
  }
  const auto jours = keptCount(value, "jours");
  const auto semaines = keptCount(value, "semaines");
  const auto mois = keptCount(value, "mois");
  if (!jours || !semaines || !mois) return Error{std::string(kBadSettings)};
  return AutoBackupSettings{.dossier = dossier->get<std::string>(),
                            .frequence = chosen,
                            .garder = {.daily = *jours, .weekly = *semaines, .monthly = *mois}};
}

AutoBackupSettings readAutoBackupSettings(store::RecordStore& store) {
  auto stored = store.readValue("parametres", kAutoBackupSettingsKey);
  // A failed read and a stored null both fall back to the defaults without reporting an error.
  if (!stored || !*stored) return {};
  auto settings = settingsFromJson(**stored);
  return settings ? std::move(settings).value() : AutoBackupSettings{};
}

Status writeAutoBackupSettings(store::RecordStore& store, const AutoBackupSettings& settings) {
  return store.writeValue("parametres", kAutoBackupSettingsKey, settingsJson(settings));
}

std::optional<core::TimePoint> lastBackupInstant(store::RecordStore& store) {
  auto stored = store.readValue("parametres", kLastBackupKey);
  // The row must be an object with a string horodatage; otherwise there is no instant, and a text
  // that cannot be parsed is left to parseIsoTimestamp.
  if (!stored || !*stored || !(*stored)->is_object()) return std::nullopt;
  const auto instant = (*stored)->find("horodatage");
  if (instant == (*stored)->end() || !instant->is_string()) return std::nullopt;
  return core::parseIsoTimestamp(instant->get<std::string>());
}

BackupAge backupAge(core::TimePoint last, core::TimePoint now, std::string_view frequence) {
  // A last instant in the future is clamped to zero elapsed time, so the age never goes negative.
  const auto elapsed = now > last ? now - last : core::TimePoint::duration{0};
  const long long days = std::chrono::duration_cast<std::chrono::days>(elapsed).count();
  // Only "hebdomadaire" allows 168 hours; every other value allows 24. The test is strict: 30
  // hours elapsed under "quotidienne" gives jours 1 and enRetard true, while exactly 24 hours is
  // not late.
  const std::chrono::hours allowed{frequence == "hebdomadaire" ? 7 * 24 : 24};
  return {.jours = days, .enRetard = elapsed > allowed};
}

}  // namespace lexora::backup
