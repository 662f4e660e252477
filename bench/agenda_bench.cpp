// The deadline radar and a month of the calendar over a hearings table of
// 50 000 records, dates spread over four years around the day of the run.
#include "agenda/dated_items.h"
#include "core/timestamps.h"
#include "store_fixtures.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

namespace lexora::bench {

namespace {

// Fifty thousand hearings, each getting its own code and a dossier reference shared with about
// sixteen others (n % 3000).
constexpr std::int64_t kRecords = 50'000;
constexpr std::string_view kTable = "audiences_avocat";
// A fixed day, not the clock, so every run builds the same dates and the radar and calendar read
// the same records.
const agenda::Day kToday = agenda::parseIsoDay("2026-12-14").value();

Result<std::unique_ptr<store::RecordStore>> hearingsStore(const std::filesystem::path& dataDir) {
  auto opened = store::RecordStore::open(dataDir);
  if (!opened) return opened.failure();
  const core::ModuleDefinition& module = *core::moduleByTable(kTable);
  const auto& statuses = module.statusField()->options;
  const std::string stamp = core::isoTimestamp(core::systemNow());
  Json rows = Json::array();
  for (std::int64_t n = 0; n < kRecords; ++n) {
    // The offset runs from -730 to +730 days, four years (1461 days) centred on kToday;
    // multiplying by 7919 scatters consecutive records over that range. For example, n = 0 gives
    // -730, and n = 1 gives 7919 % 1461 = 614, so -116 days.
    const agenda::Day hearing = kToday + std::chrono::days{(n * 7919) % 1461 - 730};
    // The deadline is set fourteen days after the hearing, and both dates go through
    // agenda::businessDay. The status cycles through the module's status options by index.
    Json fields = {{"code_audience", "AUD-" + std::to_string(n)},
                   {"date_audience", agenda::businessDay(hearing)},
                   {"date_echeance_delai", agenda::businessDay(hearing + std::chrono::days{14})},
                   {"dossier_ref", "DOS-" + std::to_string(n % 3000)},
                   {"juridiction_chambre", "TGI · 2e Chambre civile"},
                   {"nature_audience", "Mise en état"},
                   {"frais_deplacement", 5000},
                   {"statut", statuses[static_cast<std::size_t>(n) % statuses.size()]},
                   {"observations", "Dépôt des conclusions et communication des pièces, audience n° " +
                                        std::to_string(n) + "."}};
    rows.push_back(newStoredRecord(std::move(fields), stamp));
  }
  Json payload = Json::object();
  payload[std::string(kTable)] = std::move(rows);
  // All rows reach the store in a single replaceModuleTables call. A failure there stops the fill
  // and is returned instead of the store.
  if (auto restored = opened.value()->replaceModuleTables(payload, "bench"); !restored) return restored.failure();
  return std::move(opened).value();
}

// Both statics are built on the first call only, so both benchmarks share one filled store. The
// folder is declared first, so it outlives the store. A failed fill throws, since a benchmark has
// no other way to report it here.
store::RecordStore& filledStore() {
  static testing::TempDir folder;
  static std::unique_ptr<store::RecordStore> store = [] {
    auto made = hearingsStore(folder.path() / "donnees");
    if (!made) throw std::runtime_error(made.error());
    return std::move(made).value();
  }();
  return *store;
}

// The en_retard counter reports the count from the last iteration; every iteration reads the same
// unchanged store.
void radar(benchmark::State& state) {
  auto& store = filledStore();
  const auto settings = agenda::defaultAgendaSettings();
  std::size_t late = 0;
  for (auto _ : state) {
    auto seen = agenda::readRadar(store, settings, kToday, 5);
    if (!seen) {
      state.SkipWithError(seen.error().c_str());
      return;
    }
    late = seen->enRetard.nombre;
    benchmark::DoNotOptimize(seen);
  }
  state.counters["en_retard"] = static_cast<double>(late);
}
BENCHMARK(radar)->Unit(benchmark::kMillisecond);

void calendarMonth(benchmark::State& state) {
  auto& store = filledStore();
  const auto settings = agenda::defaultAgendaSettings();
  std::size_t items = 0;
  for (auto _ : state) {
    // The window runs 41 days past kToday, about the six weeks a month grid shows. The elements
    // counter keeps the size of the last read.
    auto read = agenda::readDatedItems(store, settings, kToday, kToday + std::chrono::days{41}, 5000);
    if (!read) {
      state.SkipWithError(read.error().c_str());
      return;
    }
    items = read->size();
    benchmark::DoNotOptimize(read);
  }
  state.counters["elements"] = static_cast<double>(items);
}
BENCHMARK(calendarMonth)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace lexora::bench

// Defines main, which runs every benchmark registered above.
BENCHMARK_MAIN();
