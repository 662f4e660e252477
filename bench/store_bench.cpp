#include "core/timestamps.h"
#include "store/tombstones.h"
#include "store_fixtures.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <map>
#include <utility>

namespace lexora::bench {

namespace {

constexpr std::int64_t kRecords = 100'000;
constexpr std::int64_t kJournalEntries = 1'000'000;
constexpr std::string_view kUser = "bench";
// Durable commits cost a WAL fsync each: a fixed count keeps the run short,
// repetitions interleaved by run.sh spread disk latency drifts evenly.
constexpr benchmark::IterationCount kDurableWrites = 1'000;
constexpr int kDurableRepetitions = 5;
constexpr benchmark::IterationCount kJournalWalks = 3;

template <class T, class Make>
Result<T*> madeOnce(std::unique_ptr<T>& slot, Make&& make) {
  if (!slot) {
    auto made = make();
    if (!made) return Error{made.error()};
    slot = std::move(made).value();
  }
  return slot.get();
}

// The filled databases, made on first use so that a filtered run fills only
// what it measures; a benchmark fills before its timed loop.
class Fixtures {
 public:
  explicit Fixtures(std::filesystem::path folder) : folder_(std::move(folder)) {}

  Result<store::RecordStore*> saveStore(std::int64_t tombstones) {
    return madeOnce(saveStores_[tombstones], [&] {
      return filledStore(folder_ / ("save-" + std::to_string(tombstones)), kRecords, tombstones);
    });
  }

  Result<BareDatabase*> bareDatabase() {
    return madeOnce(bare_, [&] { return filledBareDatabase(folder_ / "bare.sqlite3", kRecords); });
  }

  Result<store::RecordStore*> journalStore() {
    return madeOnce(journal_,
                    [&] { return bench::journalStore(folder_ / "journal", kJournalEntries); });
  }

 private:
  std::filesystem::path folder_;
  std::map<std::int64_t, std::unique_ptr<store::RecordStore>> saveStores_;
  std::unique_ptr<BareDatabase> bare_;
  std::unique_ptr<store::RecordStore> journal_;
};

// One new record per iteration; the record's fields are made before timing.
void saveRecord(benchmark::State& state, Fixtures& fixtures) {
  const auto store = fixtures.saveStore(state.range(0));
  if (!store) {
    state.SkipWithError(store.error().c_str());
    return;
  }
  std::vector<Json> inputs;
  for (benchmark::IterationCount i = 0; i < state.max_iterations; ++i) {
    inputs.push_back(moduleFields(kRecords + i));
  }
  const std::string table(benchModule().table);
  auto input = inputs.begin();
  for (auto _ : state) {
    const auto saved = store.value()->save(table, *input++, kUser);
    if (!saved) {
      state.SkipWithError(saved.error().c_str());
      break;
    }
  }
}

// The same rows as saveRecord stores, each in its own durable transaction.
void bareTransaction(benchmark::State& state, Fixtures& fixtures) {
  const auto database = fixtures.bareDatabase();
  if (!database) {
    state.SkipWithError(database.error().c_str());
    return;
  }
  const std::string stamp = core::isoTimestamp(core::systemNow());
  std::vector<BareDatabase::Row> rows;
  for (benchmark::IterationCount i = 0; i < state.max_iterations; ++i) {
    const Json record = newStoredRecord(moduleFields(kRecords + i), stamp);
    rows.push_back({record["id"].get<std::string>(), record.dump()});
  }
  auto row = rows.begin();
  for (auto _ : state) {
    const auto done = database.value()->insert(*row++);
    if (!done) {
      state.SkipWithError(done.error().c_str());
      break;
    }
  }
}

void verifyJournal(benchmark::State& state, Fixtures& fixtures) {
  const auto store = fixtures.journalStore();
  if (!store) {
    state.SkipWithError(store.error().c_str());
    return;
  }
  std::int64_t entries = 0;
  for (auto _ : state) {
    const auto verification = store.value()->verifyJournal();
    if (!verification) {
      state.SkipWithError(verification.error().c_str());
      break;
    }
    if (!verification->intact || verification->total != kJournalEntries) {
      state.SkipWithError("the journal chain does not verify whole");
      break;
    }
    entries += verification->total;
  }
  state.counters["entries_per_second"] =
      benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kIsRate);
}

void registerBenchmarks(Fixtures& fixtures) {
  benchmark::RegisterBenchmark("RecordStoreSave",
                               [&](benchmark::State& state) { saveRecord(state, fixtures); })
      ->ArgName("tombstones")
      ->Arg(0)
      ->Arg(static_cast<std::int64_t>(store::kTombstoneCap))
      ->Iterations(kDurableWrites)
      ->Repetitions(kDurableRepetitions)
      ->DisplayAggregatesOnly()
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BareSqliteTransaction",
                               [&](benchmark::State& state) { bareTransaction(state, fixtures); })
      ->Iterations(kDurableWrites)
      ->Repetitions(kDurableRepetitions)
      ->DisplayAggregatesOnly()
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("VerifyJournal",
                               [&](benchmark::State& state) { verifyJournal(state, fixtures); })
      ->Iterations(kJournalWalks)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

}  // namespace lexora::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const lexora::testing::TempDir folder;
  lexora::bench::Fixtures fixtures(folder.path());
  lexora::bench::registerBenchmarks(fixtures);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
