// The readers of rows read back from the store, given arbitrary text as a
// row: first the readers of one parsed value (accounts, records, settings,
// tombstones), then the store itself with the text written by hand into a
// module table, comptes, the settings and the tombstone list, as a damaged
// disk or an SQLite tool would leave it.

#include "scratch_folder.h"

#include "accounts/accounts.h"
#include "core/bounded_json.h"
#include "core/json_members.h"
#include "core/organisation_settings.h"
#include "core/record_checks.h"
#include "core/record_rules.h"
#include "core/schema.h"
#include "security/hashing.h"
#include "store/database.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/tombstones.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace {

using Json = nlohmann::json;

constexpr std::string_view kTable = "conventions_honoraires";

void require(bool condition) {
  if (!condition) std::abort();
}

// A store, and a second connection that writes rows as they come.
struct Store {
  Store() : folder(scratchFolder()) {
    store = lexora::store::RecordStore::open(folder).value();
    raw = lexora::store::Database::open(folder / lexora::store::RecordStore::fileName()).value();
  }
  ~Store() {
    raw.reset();
    store.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // SQLite refuses text that its own JSON functions cannot read in a table
  // with expression indexes: such a row never reaches the readers.
  bool writeRaw(std::string_view table, std::string_view key, std::string_view donnees) {
    try {
      auto insert = raw->statement("INSERT OR REPLACE INTO \"" + std::string(table) + "\" (cle, donnees) VALUES (?1, ?2)");
      insert->bind(1, key).bind(2, donnees);
      insert->run();
      return true;
    } catch (const lexora::store::DatabaseError&) {
      return false;
    }
  }

  std::filesystem::path folder;
  std::unique_ptr<lexora::store::RecordStore> store;
  std::unique_ptr<lexora::store::Database> raw;
};

Store& fuzzedStore() {
  static Store instance;
  return instance;
}

// A record as the store saved it: a bounded version, a computed field that is
// a number, its own id.
void checkSaved(const Json& record, std::string_view id) {
  require(record.is_object());
  require(lexora::core::textMember(record, "id") == id);
  const auto version = lexora::core::storedRecordVersion(record);
  require(version && *version >= 1);
  const auto rest = record.find("reste_a_payer");
  require(rest != record.end() && rest->is_number() && std::isfinite(rest->get<double>()) && rest->get<double>() >= 0);
}

void readParsedValue(const Json& value) {
  const auto& agreements = *lexora::core::moduleByTable(kTable);
  (void)lexora::accounts::publicAccount(value);
  (void)lexora::security::hashSecret("123456", lexora::core::textMember(value, "sel_hex"), 1);
  (void)lexora::core::storedRecordVersion(value);
  if (lexora::core::checkRecordShape(agreements, value)) {
    Json record = value;
    lexora::core::applyComputedFields(agreements, record);
    require(lexora::core::checkRecordShape(agreements, record).ok());
  }
  const Json structure = lexora::core::structureWithDefaults(value);
  require(lexora::core::checkStructure(structure).ok());
  const auto list = lexora::store::TombstoneList::fromJson(value);
  require(list.entries().size() <= lexora::store::kTombstoneCap);
  require(lexora::store::TombstoneList::fromJson(list.toJson()).entries() == list.entries());
}

void readThroughTheStore(std::string_view text) {
  Store& fuzzed = fuzzedStore();
  lexora::store::RecordStore& store = *fuzzed.store;

  if (fuzzed.writeRaw(kTable, "c1", text)) {
    require(store.readAll(kTable).ok());
    require(store.readRawRows(kTable, false).ok());
    require(store.readOne(kTable, "c1").ok());
    const auto saved = store.save(kTable, {{"id", "c1"}, {"montant_verse", 1}}, "fuzz");
    if (saved) checkSaved(*saved, "c1");
    else require(!saved.error().empty());
    require(store.remove(kTable, {"c1"}, "fuzz").ok());
  }
  if (fuzzed.writeRaw("comptes", "a1", text)) {
    const auto accounts = lexora::accounts::readAccounts(store);
    require(accounts.ok());
    for (const auto& account : *accounts) (void)lexora::accounts::publicAccount(account);
    require(fuzzed.writeRaw("comptes", "a1", "{}"));
  }
  require(fuzzed.writeRaw("parametres", "structure", text));
  const auto structure = lexora::store::readStructure(store);
  require(structure.ok() && lexora::core::checkStructure(*structure).ok());

  require(fuzzed.writeRaw("meta", "tombstones_sync", text));
  require(store.readTombstones().ok());
  const auto saved = store.save(kTable, {{"id", "c2"}, {"montant_attendu", 10}}, "fuzz");
  require(saved.ok());
  checkSaved(*saved, "c2");
  require(store.remove(kTable, {"c2"}, "fuzz").ok());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto value = lexora::core::parseBoundedJson(text)) readParsedValue(*value);
  readThroughTheStore(text);
  return 0;
}
