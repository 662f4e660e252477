#include "backup/backup_operations.h"

#include "backup/backup_envelope.h"
#include "core/characters.h"
#include "core/profile.h"
#include "core/schema.h"
#include "core/text.h"
#include "store/settings.h"

#include <chrono>

namespace lexora::backup {

using Json = nlohmann::json;

namespace {

// Stored text may hold bytes that are not UTF-8; they must not stop a backup.
std::string compact(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

Status checkPassphrase(std::string_view passphrase) {
  if (core::characterCount(passphrase) < kMinPassphraseCharacters) return Error{std::string(kShortSecret)};
  return Done{};
}

std::string backupFileName(core::TimePoint exportedAt) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(exportedAt.time_since_epoch()).count();
  return core::lowerCase(core::appProfile().codeCourt) + "-sauvegarde-" + std::to_string(ms) + ".talmor.json";
}

Result<std::string> backupPayloadText(store::RecordStore& store, core::TimePoint exportedAt) {
  auto structure = store::readStructure(store);
  if (!structure) return structure.failure();
  std::string text = "{\"application\":" + compact(core::appProfile().identifiantPaquet) +
                     ",\"exporte_le\":" + compact(core::isoTimestamp(exportedAt)) +
                     ",\"structure\":" + compact(*structure);
  for (const auto& module : core::modules()) {
    auto rows = store.readAll(module.table);
    if (!rows) return rows.failure();
    text += ",\"" + std::string(module.table) + "\":[";
    for (std::size_t i = 0; i < rows->size(); ++i) {
      if (i > 0) text += ',';
      text += compact((*rows)[i]);
    }
    text += ']';
  }
  text += '}';
  return text;
}

Result<std::string> exportBackup(store::RecordStore& store, std::string_view passphrase, core::TimePoint exportedAt,
                                 int iterations) {
  if (auto checked = checkPassphrase(passphrase); !checked) return checked.failure();
  auto payload = backupPayloadText(store, exportedAt);
  if (!payload) return payload.failure();
  auto envelope = encryptBackup(*payload, passphrase, iterations);
  if (!envelope) return envelope.failure();
  return envelopeText(*envelope);
}

Result<store::RestoreSummary> restoreBackup(store::RecordStore& store, std::string_view fileText,
                                            std::string_view passphrase, std::string_view user) {
  if (auto checked = checkPassphrase(passphrase); !checked) return checked.failure();
  auto envelope = parseEnvelope(fileText);
  if (!envelope) return envelope.failure();
  auto payload = decryptBackup(*envelope, passphrase);
  if (!payload) return payload.failure();
  auto summary = store.replaceModuleTables(*payload, user);
  if (!summary) return Error{std::string(kInvalidBackup)};
  return summary;
}

Result<Json> takePreventiveBackup(store::RecordStore& store, core::TimePoint now, std::string_view user) {
  Json tables = Json::object();
  std::size_t total = 0;
  for (const auto& module : core::modules()) {
    auto rows = store.readAll(module.table);
    if (!rows) return rows.failure();
    total += rows->size();
    tables[std::string(module.table)] = std::move(rows).value();
  }
  auto structure = store.readValue("parametres", "structure");
  if (!structure) return structure.failure();
  auto accounts = store.readAll("comptes");
  if (!accounts) return accounts.failure();
  const std::string instant = core::isoTimestamp(now);
  const core::AppProfile& profile = core::appProfile();
  const Json backup = {{"cree_le_utc", instant},
                       {"version_avant_maj", profile.version},
                       {"identifiant_paquet", profile.identifiantPaquet},
                       {"total_fiches", total},
                       {"structure", structure->value_or(Json())},
                       {"comptes_nb", accounts->size()},
                       {"tables", std::move(tables)}};
  const store::RecordStore::JournalNote note{.utilisateur = std::string(user),
                                             .action = "SAUVEGARDE_PREVENTIVE_MAJ",
                                             .cible = std::string(profile.version),
                                             .details = std::to_string(total) + " fiche(s) protégées"};
  if (auto written = store.writeValue("meta", kPreventiveBackupKey, backup, note); !written) {
    return written.failure();
  }
  return Json{{"ok", true}, {"totalFiches", total}, {"horodatageIso", instant}};
}

}  // namespace lexora::backup
