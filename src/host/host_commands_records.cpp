/*
 * Serves the module record and settings commands. Most resolve moduleId to a module definition,
 * read their arguments from the call, and pass the work to the store together with the acting user
 * and the training flag. The form model may take a currency the page has not saved yet, and falls
 * back to the stored settings otherwise. Each failure from the store or the settings is passed
 * back unchanged.
 */
#include "host/host_commands_records.h"

#include "core/form_layout.h"
#include "core/json_members.h"
#include "core/list_rules.h"
#include "core/schema.h"
#include "store/settings.h"

#include <algorithm>
#include <string>
#include <vector>

namespace lexora::host {

namespace {

bool flagArgument(const CommandCall& call, const char* name) { return call.arguments.at(name).get<bool>(); }

// A null lookup becomes an error quoting the id as given, so the page can show which module was
// unknown.
Result<const core::ModuleDefinition*> moduleArgument(const CommandCall& call) {
  const std::string& id = textArgument(call, "moduleId");
  const core::ModuleDefinition* module = core::moduleById(id);
  if (module == nullptr) return Error{"Module inconnu : " + id + "."};
  return module;
}

// A currency label is a few letters; the bound keeps a model's size in line
// with the request's.
constexpr std::size_t kCurrencyMaxBytes = 32;

// The currency the interface shows, which may not be saved yet; else the
// stored one (read over the defaults, so always a text).
Result<std::string> formCurrency(const CommandCall& call) {
  // Only a missing devise selects the stored currency. An empty devise is present, so it is used
  // as given.
  const auto asked = call.arguments.find("devise");
  if (asked == call.arguments.end()) {
    auto structure = store::readStructure(call.services.store);
    if (!structure) return structure.failure();
    // The stored settings are read over their defaults, which is why devise is always a text here.
    return core::textMember(*structure, "devise");
  }
  // The bound counts bytes, not characters: a 33-byte label is refused even when it holds fewer
  // letters.
  const auto& currency = asked->get_ref<const std::string&>();
  if (currency.size() > kCurrencyMaxBytes) {
    return Error{"Devise invalide : " + std::to_string(kCurrencyMaxBytes) + " caractères au plus."};
  }
  return currency;
}

// One entry per phone column, giving its key, short label and alignment name, in the order
// phoneColumns returns them.
Json phoneColumnsJson(const core::ModuleDefinition& module) {
  Json columns = Json::array();
  for (const auto& column : core::phoneColumns(module)) {
    columns.push_back({{"cle", std::string(column.cle)},
                       {"libelleCourt", column.shortLabel},
                       {"alignement", std::string(core::alignmentName(column.alignment))}});
  }
  return columns;
}

}  // namespace

// Every module gets a count, zero included. Its whole table is read, and rows flagged
// est_formation are left out. The first table that fails to read aborts the whole count.
Result<Json> countRecords(const CommandCall& call) {
  Json counts = Json::object();
  for (const auto& module : core::modules()) {
    auto records = call.services.store.readAll(module.table);
    if (!records) return records.failure();
    counts[std::string(module.id)] = std::count_if(
        records->begin(), records->end(), [](const Json& record) { return !core::flagMember(record, "est_formation"); });
  }
  return counts;
}

// The store creates the examples as the acting user; the answer carries only the number it
// returns.
Result<Json> loadExamples(const CommandCall& call) {
  auto created = call.services.store.loadExamples(actingUser(call));
  if (!created) return created.failure();
  return Json{{"crees", *created}};
}

// formModelJson builds the full model, of which only champs is moved into the answer, next to the
// phone columns.
Result<Json> readFormModel(const CommandCall& call) {
  auto module = moduleArgument(call);
  if (!module) return module.failure();
  auto currency = formCurrency(call);
  if (!currency) return currency.failure();
  Json model = core::formModelJson(**module, *currency);
  return Json{{"champs", std::move(model.at("champs"))}, {"colonnesTelephone", phoneColumnsJson(**module)}};
}

// The rows come back as the store's raw JSON text and are not parsed here.
Result<std::string> readTable(const CommandCall& call) {
  auto module = moduleArgument(call);
  if (!module) return module.failure();
  return call.services.store.readRawRows((*module)->table, flagArgument(call, "entrainement"));
}

// est_exemple is forced to false whatever the page sent, so a record saved through this command is
// never an example.
Result<Json> saveRecord(const CommandCall& call) {
  auto module = moduleArgument(call);
  if (!module) return module.failure();
  Json partial = call.arguments.at("fiche");
  partial["est_exemple"] = false;
  const auto restore = call.arguments.find("restaurer");
  const auto versionRead = call.arguments.find("versionLue");
  // askBeforeRestoring stays true unless restaurer is present and true. versionRead is set only
  // when versionLue is given, so without it no version check applies.
  const store::SaveChecks checks{
      .askBeforeRestoring = restore == call.arguments.end() || !restore->get<bool>(),
      .versionRead = versionRead == call.arguments.end() ? std::nullopt
                                                         : std::optional(versionRead->get<std::int64_t>())};
  return call.services.store.save((*module)->table, partial, actingUser(call), flagArgument(call, "entrainement"),
                                  checks);
}

Result<Json> deleteRecords(const CommandCall& call) {
  auto module = moduleArgument(call);
  if (!module) return module.failure();
  // All ids go to one remove call, and the answer is the count the store reports.
  const auto ids = call.arguments.at("ids").get<std::vector<std::string>>();
  auto deleted = call.services.store.remove((*module)->table, ids, actingUser(call));
  if (!deleted) return deleted.failure();
  return Json{{"supprimes", *deleted}};
}

// After saving, the settings are read back, so the answer shows the stored values over the
// defaults rather than echoing the request.
Result<Json> saveSettings(const CommandCall& call) {
  const auto saved =
      store::saveStructure(call.services.store, call.arguments.at("structure"), actingUser(call));
  if (!saved) return saved.failure();
  return store::readStructure(call.services.store);
}

Result<Json> clearExamples(const CommandCall& call) {
  auto deleted = call.services.store.clearExamples(actingUser(call));
  if (!deleted) return deleted.failure();
  return Json{{"supprimes", *deleted}};
}

// Joins the two counters with a dot, for example own 12 and others 3 give "12.3". A change to
// either counter changes the text.
Result<Json> readChangeMark(const CommandCall& call) {
  auto mark = call.services.store.changeMark();
  if (!mark) return mark.failure();
  return Json(std::to_string(mark->own) + "." + std::to_string(mark->others));
}

}  // namespace lexora::host
