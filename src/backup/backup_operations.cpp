/*
 * Builds, encrypts, restores and snapshots the whole record store as backup text. Export reads the
 * store's structure and the raw rows of each module table into one compact JSON payload, seals it
 * with encryptBackup and returns the envelope text. Restore checks the passphrase, parses or reads
 * the envelope, opens it in place and hands the payload to restorePayload, which tries the
 * row-text reading before the general parser. takePreventiveBackup stands apart: it copies parsed
 * rows into one meta value with a journal note. Every step stops at the first failure and returns
 * that failure as it came.
 */
#include "backup/backup_operations.h"

#include "backup/backup_envelope.h"
#include "backup/backup_payload.h"
#include "backup/export_names.h"
#include "core/bounded_json.h"
#include "core/characters.h"
#include "core/profile.h"
#include "core/schema.h"
#include "store/settings.h"

namespace lexora::backup {

using Json = nlohmann::json;

namespace {

// Stored text may hold bytes that are not UTF-8; they must not stop a backup.
std::string compact(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

Status checkPassphrase(std::string_view passphrase) {
  // Export, restore and scheduled backups all call this first, so a short passphrase is refused
  // before any store read, key derivation or file write.
  if (core::characterCount(passphrase) < kMinPassphraseCharacters) return Error{std::string(kShortSecret)};
  return Done{};
}

std::string backupFileName(core::TimePoint exportedAt) {
  // With the short code "LEX" and an instant of 1700000000000 ms this gives
  // "lex-sauvegarde-1700000000000.talmor.json"; listBackups recognises backup files only by
  // rebuilding this exact name.
  return lowerProfileCode() + "-sauvegarde-" + millisecondsText(exportedAt) + ".talmor.json";
}

Result<std::string> backupPayloadText(store::RecordStore& store, core::TimePoint exportedAt) {
  auto structure = store::readStructure(store);
  if (!structure) return structure.failure();
  // The members are joined by hand rather than built as one Json value, so that each table's rows
  // can be appended as the store holds them; compact replaces bytes that are not UTF-8 instead of
  // throwing.
  std::string text = "{\"application\":" + compact(core::appProfile().identifiantPaquet) +
                     ",\"exporte_le\":" + compact(core::isoTimestamp(exportedAt)) +
                     ",\"structure\":" + compact(*structure);
  // The rows as the store wrote them, not parsed and written again: the
  // ordinary ones, then the training ones.
  for (const auto& module : core::modules()) {
    // The leading comma is right because the structure member always comes before the first table.
    text += ",\"" + std::string(module.table) + "\":[";
    // A failing table aborts the whole payload, so a partial payload is never encrypted.
    if (auto appended = store.appendModuleRows(module.table, text); !appended) return appended.failure();
    text += ']';
  }
  text += '}';
  return text;
}

Result<std::string> exportBackup(store::RecordStore& store, std::string_view passphrase, core::TimePoint exportedAt,
                                 int iterations) {
  if (auto checked = checkPassphrase(passphrase); !checked) return checked.failure();
  // The payload text is let go before the file text is made.
  const auto sealed = [&]() -> Result<BackupEnvelope> {
    auto payload = backupPayloadText(store, exportedAt);
    if (!payload) return payload.failure();
    return encryptBackup(*payload, passphrase, iterations);
  };
  // The lambda's payload string dies when it returns, so only the envelope is alive while
  // envelopeText builds the file text.
  auto envelope = sealed();
  if (!envelope) return envelope.failure();
  return envelopeText(*envelope);
}

Result<store::RestoreSummary> restorePayload(store::RecordStore& store, std::string_view payloadText,
                                             std::string_view user) {
  // splitPayload gives nullopt for any layout this program does not write; such a payload falls
  // through to the general parser below.
  if (auto texts = splitPayload(payloadText)) {
    auto restored = store.replaceModuleRowTexts(texts->tables, texts->structure, user);
    if (!restored) return restored.failure();
    // An empty inner value means the row-text reading did not settle the payload, which is then
    // parsed whole instead.
    if (*restored) return std::move(**restored);
  }
  auto payload = core::parseBoundedJson(payloadText);
  // A payload that is not a JSON object gets the same message as a wrong passphrase.
  if (!payload || !payload->is_object()) return Error{std::string(kInvalidBackup)};
  return store.replaceModuleTables(*payload, user);
}

namespace {

// The envelope arrives as a Result so that the text and file routes share this path; a parse
// failure is passed on unchanged.
Result<store::RestoreSummary> restoreEnvelope(store::RecordStore& store, Result<BackupEnvelope> envelope,
                                              std::string_view passphrase, std::string_view user) {
  if (!envelope) return envelope.failure();
  // The returned view points into envelope's donnees, which stays alive until restorePayload has
  // returned.
  auto payload = openBackup(envelope.value(), passphrase);
  if (!payload) return payload.failure();
  // The tag verified: the passphrase was right and the file is as it was
  // written, so what is wrong with its content is said as it is.
  return restorePayload(store, *payload, user);
}

}  // namespace

Result<store::RestoreSummary> restoreBackup(store::RecordStore& store, std::string_view fileText,
                                            std::string_view passphrase, std::string_view user) {
  if (auto checked = checkPassphrase(passphrase); !checked) return checked.failure();
  return restoreEnvelope(store, parseEnvelope(fileText), passphrase, user);
}

Result<store::RestoreSummary> restoreBackupFile(store::RecordStore& store, const std::filesystem::path& file,
                                                std::string_view passphrase, std::string_view user) {
  // Checked before the file is read from disk, so a short passphrase costs no I/O.
  if (auto checked = checkPassphrase(passphrase); !checked) return checked.failure();
  return restoreEnvelope(store, readEnvelopeFile(file), passphrase, user);
}

// Unlike export, rows are read as parsed JSON and kept unencrypted in the store; total counts
// module rows only, while accounts are only counted.
Result<Json> takePreventiveBackup(store::RecordStore& store, core::TimePoint now, std::string_view user) {
  Json tables = Json::object();
  std::size_t total = 0;
  for (const auto& module : core::modules()) {
    auto rows = store.readAll(module.table);
    if (!rows) return rows.failure();
    total += rows->size();
    tables[std::string(module.table)] = std::move(rows).value();
  }
  // A missing structure value is stored as JSON null through value_or.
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
  // The key is fixed, so each call replaces the previous preventive backup.
  if (auto written = store.writeValue("meta", kPreventiveBackupKey, backup, note); !written) {
    return written.failure();
  }
  return Json{{"ok", true}, {"totalFiches", total}, {"horodatageIso", instant}};
}

}  // namespace lexora::backup
