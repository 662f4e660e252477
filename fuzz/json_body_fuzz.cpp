// The host API's body reader: the first byte picks a command of the table,
// the rest is its body, read with the nesting bound and checked argument by
// argument; a body that passes is run when the command only works on the
// store (a throw-away one on a memory-backed folder when there is one).

#include "scratch_folder.h"

#include "core/bounded_json.h"
#include "core/schema.h"
#include "host/host_api.h"
#include "host/host_commands.h"
#include "store/record_store.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace {

using lexora::host::Json;

// Run after a successful prepare: none derives a key, launches a program,
// writes a file or closes the session.
constexpr std::array<std::string_view, 10> kRunnable = {
    "lire_contexte",     "compter_enregistrements", "charger_exemples", "lire_modele_formulaire",
    "lire_table",        "enregistrer_fiche",       "supprimer_fiches", "enregistrer_parametres",
    "effacer_exemples",  "etat_serveur_wifi"};

// A host on a fresh store with the owner signed in; the folder goes with it.
struct Host {
  Host() : folder(scratchFolder()) {
    store = lexora::store::RecordStore::open(folder / "donnees").value();
    api = std::make_unique<lexora::host::HostApi>(
        *store, folder / "Documents", [](const std::vector<std::string>&) -> lexora::Status { return lexora::Done{}; },
        folder / "depots");
    auto owner = api->prepare("creer_proprietaire", R"({"identifiant":"Maître","pin":"123456","structure":{}})", "");
    session = Json::parse(owner.value().run().value())["session"].get<std::string>();
  }
  ~Host() {
    api.reset();
    store.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // Saves pile up records that every later read would go through.
  void emptyModuleTablesNowAndThen() {
    if (++runs % 500 != 0) return;
    Json payload = Json::object();
    for (const auto& module : lexora::core::modules()) payload[std::string(module.table)] = Json::array();
    if (!store->replaceModuleTables(payload, "fuzz")) std::abort();
  }

  std::filesystem::path folder;
  std::unique_ptr<lexora::store::RecordStore> store;
  std::unique_ptr<lexora::host::HostApi> api;
  std::string session;
  int runs = 0;
};

Host& host() {
  static Host instance;
  return instance;
}

bool isRunnable(std::string_view name) {
  for (const auto candidate : kRunnable) {
    if (candidate == name) return true;
  }
  return false;
}

// What the reader accepts it reads back after writing it out, and writes
// the same again (an infinity, from 1e400, is written null the first time).
void checkRoundTrip(std::string_view body) {
  const auto parsed = lexora::core::parseBoundedJson(body);
  if (!parsed) return;
  if (!lexora::core::nestsWithin(body)) std::abort();
  const std::string written = parsed->dump();
  const auto again = lexora::core::parseBoundedJson(written);
  if (!again || again->dump() != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Host& fuzzed = host();
  const auto& table = lexora::host::commandTable();
  const auto& spec = table[data[0] % table.size()];
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  checkRoundTrip(body);

  auto prepared = fuzzed.api->prepare(spec.name, body, fuzzed.session);
  if (!prepared) {
    if (prepared.error().empty()) std::abort();
    return 0;
  }
  if (!isRunnable(spec.name)) return 0;
  fuzzed.emptyModuleTablesNowAndThen();
  const auto outcome = prepared->run();
  if (outcome) {
    // Every answer is JSON the interface can read.
    if (!lexora::core::parseBoundedJson(*outcome)) std::abort();
  } else if (outcome.error().empty()) {
    std::abort();
  }
  return 0;
}
