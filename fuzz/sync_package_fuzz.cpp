// A sync package on any bytes: the reader, then the import into a store that
// holds real, training and example records. What the reader takes is a
// package of records, each id once per table; the import brings no training
// record, never moves a record between real and training data nor marks one
// an example; the store
// then exports a package that its own reader takes and whose import leaves
// its real records as they are.

#include "fuzz_require.h"
#include "scratch_store.h"

#include "core/json_members.h"
#include "core/schema.h"
#include "store/record_store.h"
#include "sync/sync_import.h"
#include "sync/sync_package.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace {

using Json = nlohmann::json;
using lexora::core::flagMember;
using lexora::core::textMember;
using lexora::store::RecordStore;

// The rows every run starts from: a real record, a training one and the
// examples, whose ids the seed packages name.
const Json& startingPayload() {
  static const Json payload = [] {
    Json start = Json::object();
    for (const auto& module : lexora::core::modules()) start[std::string(module.table)] = Json::array();
    start["dossiers_cabinet"] = Json::parse(
        R"([{"id":"d1","client_nom":"Mme Dupré","version_enregistrement":2,"modifie_le":"2026-12-01T10:00:00.000Z",
             "est_formation":false,"est_exemple":false},
            {"id":"t1","client_nom":"Essai","version_enregistrement":1,"est_formation":true,"est_exemple":false}])");
    return start;
  }();
  return payload;
}

// The store as every run starts.
RecordStore& startingStore() {
  static ScratchStore scratch;
  RecordStore& store = scratch.next();
  require(store.replaceModuleTables(startingPayload(), "fuzz").ok());
  require(store.loadExamples("fuzz").ok());
  return store;
}

// Each module row by table and id.
std::map<std::pair<std::string, std::string>, Json> rowsOf(RecordStore& store) {
  std::map<std::pair<std::string, std::string>, Json> rows;
  for (const auto& module : lexora::core::modules()) {
    auto read = store.readAll(module.table);
    require(read.ok());
    for (auto& row : read.value()) {
      rows[{std::string(module.table), textMember(row, "id")}] = std::move(row);
    }
  }
  return rows;
}

// The rows the reader took: records, each id once in its table.
void requireReadable(const lexora::sync::IncomingPackage& package) {
  for (const auto& table : package.tables) {
    require(table.module != nullptr);
    std::set<std::string> ids;
    for (const auto& row : table.rows) {
      require(row.is_object());
      const std::string id = textMember(row, "id");
      require(!id.empty() && ids.insert(id).second);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lexora::backup;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto read = readSyncPackage(text);
  if (!read) {
    require(read.error() == kInvalidSyncFile);
    return 0;
  }
  requireReadable(*read);

  RecordStore& store = startingStore();
  const auto before = rowsOf(store);
  const auto imported = importSyncPackage(store, text, "fuzz");
  require(imported.ok());
  require(imported->ajoutes >= 0 && imported->remplaces >= 0 && imported->supprimes >= 0 &&
          imported->nonRepris >= 0 && imported->refuses >= 0 && !imported->message().empty());
  // A marker may delete a record and a row of the same id come in its place.
  std::set<std::pair<std::string, std::string>> deleted;
  for (const auto& marker : read->tombstones) deleted.emplace(marker.table, marker.id);
  const auto after = rowsOf(store);
  for (const auto& [key, row] : after) {
    require(!flagMember(row, "est_formation") || before.contains(key));
    const auto earlier = before.find(key);
    if (earlier == before.end() || deleted.contains(key)) continue;
    require(flagMember(row, "est_formation") == flagMember(earlier->second, "est_formation"));
    require(!flagMember(row, "est_exemple") || flagMember(earlier->second, "est_exemple"));
  }

  // The store's own package reads back, and brings nothing new to its real
  // records.
  const auto exported = exportSyncPackage(store, "fuzz", lexora::core::systemNow());
  require(exported.ok());
  const auto again = readSyncPackage(exported->text);
  require(again.ok());
  const auto own = importSyncPackage(store, exported->text, "fuzz");
  require(own.ok() && own->remplaces == 0 && own->refuses == 0 && own->conflits.empty());
  const auto last = rowsOf(store);
  for (const auto& [key, row] : after) {
    if (flagMember(row, "est_formation")) continue;
    const auto found = last.find(key);
    require(found != last.end() && found->second == row);
  }
  return 0;
}
