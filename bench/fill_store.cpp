// Fills a data folder's store with records of the benchmark module, every
// field filled, through a restore (one transaction), for the list benchmark.
// Usage: fill_store <data folder> <records>
#include "store_fixtures.h"

#include <charconv>
#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
  using namespace lexora;
  std::int64_t records = 0;
  const std::string_view count = argc == 3 ? argv[2] : "";
  if (std::from_chars(count.data(), count.data() + count.size(), records).ec != std::errc{} ||
      records < 0) {
    std::fprintf(stderr, "usage: fill_store <data folder> <records>\n");
    return 2;
  }
  auto opened = store::RecordStore::open(argv[1]);
  if (!opened) {
    std::fprintf(stderr, "%s\n", opened.error().c_str());
    return 1;
  }
  const std::string stamp = core::isoTimestamp(core::systemNow());
  bench::Json rows = bench::Json::array();
  for (std::int64_t n = 0; n < records; ++n) {
    rows.push_back(bench::newStoredRecord(bench::moduleFields(n), stamp));
  }
  bench::Json payload = bench::Json::object();
  payload[std::string(bench::benchModule().table)] = std::move(rows);
  const auto restored = opened.value()->replaceModuleTables(payload, "bench");
  if (!restored) {
    std::fprintf(stderr, "%s\n", restored.error().c_str());
    return 1;
  }
  std::printf("%lld records in %s\n", static_cast<long long>(restored->rows), argv[1]);
  return 0;
}
