// A decrypted backup payload restored two ways into two stores that hold the
// same rows beforehand: its rows taken as texts (splitPayload, then
// replaceModuleRowTexts: what a restore tries first) and the payload parsed
// whole (replaceModuleTables). Where the texts' reading decides, the parsed
// one decides alike: the same rows, structure and counts, or the same
// refusal. Where it declines, it has written nothing, and the parsed reading
// alone decides. A restore counts exactly the rows it leaves.

#include "fuzz_require.h"
#include "scratch_store.h"

#include "backup/backup_envelope.h"
#include "backup/backup_payload.h"
#include "core/bounded_json.h"
#include "core/schema.h"
#include "store/record_store.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

using Json = nlohmann::json;
using lexora::Result;
using lexora::store::RecordStore;
using lexora::store::RestoreSummary;

// What every run starts from, in both stores.
const Json& startingPayload() {
  static const Json payload = [] {
    Json start = Json::object();
    for (const auto& module : lexora::core::modules()) start[std::string(module.table)] = Json::array();
    start["dossiers_cabinet"] = Json::parse(
        R"([{"id":"d1","client_nom":"Mme Dupré","version_enregistrement":2,"est_formation":false},
            {"id":"t1","client_nom":"Essai","version_enregistrement":1,"est_formation":true}])");
    start["structure"] = {{"nomOrganisme", "Cabinet"}};
    return start;
  }();
  return payload;
}

// Both stores as every run starts.
struct Stores {
  RecordStore& general;
  RecordStore& texts;
};

Stores startingStores() {
  static ScratchStore general;
  static ScratchStore texts;
  Stores both{general.next(), texts.next()};
  require(both.general.replaceModuleTables(startingPayload(), "fuzz").ok());
  require(both.texts.replaceModuleTables(startingPayload(), "fuzz").ok());
  return both;
}

// Every module row and the stored organisation record, as stored.
std::string contents(RecordStore& store) {
  std::string text;
  for (const auto& module : lexora::core::modules()) {
    text += std::string(module.table) + ":" + store.readRawRows(module.table, false).value() +
            store.readRawRows(module.table, true).value() + "\n";
  }
  const auto structure = store.readValue("parametres", "structure").value();
  return text + (structure ? structure->dump() : "-");
}

// The rows a restore left in the tables it replaced, against its count.
void requireCounted(RecordStore& store, const Json& payload, const RestoreSummary& summary) {
  int tables = 0;
  std::size_t rows = 0;
  for (const auto& module : lexora::core::modules()) {
    const auto member = payload.find(module.table);
    if (member == payload.end() || !member->is_array()) continue;
    ++tables;
    rows += store.readRowTexts(module.table, false).value().size() + store.readRowTexts(module.table, true).value().size();
  }
  require(summary.tables == tables);
  require(summary.rows >= 0 && static_cast<std::size_t>(summary.rows) == rows);
}

bool sameSummary(const RestoreSummary& left, const RestoreSummary& right) {
  return left.tables == right.tables && left.rows == right.rows && left.structure == right.structure;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Stores both = startingStores();
  const std::string before = contents(both.texts);

  std::optional<Result<RestoreSummary>> fromTexts;
  if (const auto split = lexora::backup::splitPayload(text)) {
    auto restored = both.texts.replaceModuleRowTexts(split->tables, split->structure, "fuzz");
    if (!restored) {
      fromTexts.emplace(restored.failure());
    } else if (*restored) {
      fromTexts.emplace(std::move(**restored));
    }
  }
  if (!fromTexts) require(contents(both.texts) == before);

  const auto payload = lexora::core::parseBoundedJson(text);
  if (!payload || !payload->is_object()) {
    // Only an object is a payload; the texts' reading takes no other.
    require(!fromTexts);
    return 0;
  }
  const auto general = both.general.replaceModuleTables(*payload, "fuzz");
  if (general) {
    requireCounted(both.general, *payload, *general);
  } else {
    require(!general.error().empty() && contents(both.general) == before);
  }
  if (!fromTexts) return 0;
  require(fromTexts->ok() == general.ok());
  if (!general) {
    require(fromTexts->error() == general.error());
    require(contents(both.texts) == before);
    return 0;
  }
  require(sameSummary(fromTexts->value(), *general));
  require(contents(both.texts) == contents(both.general));
  return 0;
}
