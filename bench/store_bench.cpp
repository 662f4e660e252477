#include "core/timestamps.h"
#include "store/tombstones.h"
#include "store_fixtures.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <map>
#include <utility>
#include <vector>

namespace lexora::bench {

namespace {

constexpr std::int64_t kRecords = 100'000;
constexpr std::int64_t kJournalEntries = 1'000'000;
constexpr std::string_view kUser = "bench";
// Durable commits cost a WAL fsync each: a fixed count keeps the run short,
// and each repetition still spans a few WAL checkpoints.
constexpr benchmark::IterationCount kDurableWrites = 200;
constexpr int kDurableRepetitions = 10;
constexpr benchmark::IterationCount kJournalWalks = 3;

template <class T, class Make>
Result<T*> madeOnce(std::unique_ptr<T>& slot, Make&& make) {
  if (!slot) {
    auto made = make();
    if (!made) return Error{made.error()};
    slot = std::move(made).value();
    // The fill's writes reach the disk now, not during timed commits.
    ::sync();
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

// Rows as a save of moduleFields(kRecords + i) stores them, for i < count.
std::vector<BareDatabase::Row> bareRows(benchmark::IterationCount count) {
  const std::string stamp = core::isoTimestamp(core::systemNow());
  std::vector<BareDatabase::Row> rows;
  for (benchmark::IterationCount i = 0; i < count; ++i) {
    const Json record = newStoredRecord(moduleFields(kRecords + i), stamp);
    rows.push_back({record["id"].get<std::string>(), record.dump()});
  }
  return rows;
}

// One new record per iteration, its fields made before timing. Each save is
// followed, untimed, by the same row committed to the bare database: the
// `bare_us` counter then meets the same disk conditions as the saves, so the
// ratio holds even while other programs load the disk.
void saveRecord(benchmark::State& state, Fixtures& fixtures) {
  const auto store = fixtures.saveStore(state.range(0));
  const auto bare = fixtures.bareDatabase();
  if (!store || !bare) {
    state.SkipWithError((store ? bare.error() : store.error()).c_str());
    return;
  }
  std::vector<Json> inputs;
  for (benchmark::IterationCount i = 0; i < state.max_iterations; ++i) {
    inputs.push_back(moduleFields(kRecords + i));
  }
  const std::vector<BareDatabase::Row> rows = bareRows(state.max_iterations);
  const std::string table(benchModule().table);
  auto input = inputs.cbegin();
  auto row = rows.cbegin();
  std::chrono::duration<double, std::micro> bareTime{0};
  for (auto _ : state) {
    const auto saved = store.value()->save(table, *input++, kUser);
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    const auto inserted = bare.value()->insert({row++, 1});
    bareTime += std::chrono::steady_clock::now() - start;
    state.ResumeTiming();
    if (!saved || !inserted) {
      state.SkipWithError((saved ? inserted.error() : saved.error()).c_str());
      break;
    }
  }
  state.counters["bare_us"] =
      benchmark::Counter(bareTime.count(), benchmark::Counter::kAvgIterations);
}

// The bare commits alone, each row in its own durable transaction.
void bareTransaction(benchmark::State& state, Fixtures& fixtures) {
  const auto database = fixtures.bareDatabase();
  if (!database) {
    state.SkipWithError(database.error().c_str());
    return;
  }
  const std::vector<BareDatabase::Row> rows = bareRows(state.max_iterations);
  auto row = rows.cbegin();
  for (auto _ : state) {
    const auto done = database.value()->insert({row++, 1});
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
