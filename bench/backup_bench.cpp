// Encrypted backup of a whole data folder and its restore, each timed inside
// the process, PBKDF2 included. Run each phase in its own process so that
// its peak memory is its own:
//   backup_bench export <data folder> <file>    writes the backup file
//   backup_bench restore <data folder> <file>   restores it into the folder
// Fill the folder first with fill_store.
#include "backup/backup_envelope.h"
#include "backup/backup_operations.h"
#include "backup/backup_payload.h"

#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using namespace lexora;

constexpr std::string_view kPhrase = "phrase de mesure";

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double millisecondsSince(std::chrono::steady_clock::time_point started) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

// The processor time of this process: on a loaded machine it tells the
// work done apart from the waiting.
double cpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc == 4 ? argv[1] : "";
  if (mode != "export" && mode != "restore") {
    std::fprintf(stderr, "usage: backup_bench export|restore <data folder> <file>\n");
    return 2;
  }
  auto opened = store::RecordStore::open(argv[2]);
  if (!opened) return fail(opened.error());
  store::RecordStore& store = **opened;
  const double openedPeak = peakMegabytes();
  // Each step as exportBackup and restoreBackup run them, timed apart.
  auto started = std::chrono::steady_clock::now();
  double cpuStarted = cpuMilliseconds();
  const auto lap = [&started, &cpuStarted](const char* step) {
    std::printf("  %-28s %6.0f ms (processor %6.0f ms)\n", step, millisecondsSince(started),
                cpuMilliseconds() - cpuStarted);
    started = std::chrono::steady_clock::now();
    cpuStarted = cpuMilliseconds();
  };
  const auto total = started;
  const double cpuTotal = cpuStarted;
  if (mode == "export") {
    std::size_t payloadBytes = 0;
    backup::BackupEnvelope envelope;
    {
      auto payload = backup::backupPayloadText(store, core::systemNow());
      if (!payload) return fail(payload.error());
      payloadBytes = payload->size();
      lap("rows read, payload text");
      auto sealed = backup::encryptBackup(*payload, kPhrase);
      if (!sealed) return fail(sealed.error());
      envelope = std::move(sealed).value();
      lap("PBKDF2 and AES-256-GCM");
    }
    const std::string text = backup::envelopeText(envelope);
    lap("file text");
    std::ofstream(argv[3], std::ios::binary) << text;
    lap("file written");
    std::printf("export: %.0f ms (processor %.0f ms), %zu payload bytes, %zu file bytes, peak RSS %.1f MB "
                "(%.1f MB once the store is open)\n",
                millisecondsSince(total), cpuMilliseconds() - cpuTotal, payloadBytes, text.size(), peakMegabytes(),
                openedPeak);
    return 0;
  }
  // The steps of restoreBackupFile.
  auto envelope = backup::readEnvelopeFile(argv[3]);
  if (!envelope) return fail(envelope.error());
  lap("file read and parsed");
  auto payload = backup::openBackup(envelope.value(), kPhrase);
  if (!payload) return fail(payload.error());
  lap("PBKDF2 and AES-256-GCM");
  // The steps of restorePayload for a payload written by this program.
  const auto texts = backup::splitPayload(*payload);
  if (!texts) return fail("payload not in the form this program writes");
  lap("payload split into rows");
  auto written = store.replaceModuleRowTexts(texts->tables, texts->structure, "bench");
  if (!written) return fail(written.error());
  if (!*written) return fail("rows not in the form this store writes");
  const store::RestoreSummary* restored = &**written;
  lap("rows checked and written");
  std::printf("restore: %.0f ms (processor %.0f ms), %d rows, peak RSS %.1f MB (%.1f MB once the store is open)\n",
              millisecondsSince(total), cpuMilliseconds() - cpuTotal, restored->rows, peakMegabytes(), openedPeak);
  return 0;
}
