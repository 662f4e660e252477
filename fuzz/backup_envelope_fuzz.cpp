// The backup file's envelope on any bytes, read three ways: parseEnvelope
// (the line decoding of the layout this program writes before the general
// parser), the general parser alone, and the same bytes as a file on disk,
// decoded as they are read. All three give the same envelope or all refuse,
// and what they read is written out and read back unchanged.

#include "fuzz_require.h"
#include "scratch_folder.h"

#include "backup/backup_envelope.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using lexora::Result;
using lexora::backup::BackupEnvelope;

bool same(const Result<BackupEnvelope>& left, const Result<BackupEnvelope>& right) {
  if (left.ok() != right.ok()) return false;
  if (!left.ok()) return left.error() == right.error();
  return left->iterations == right->iterations && left->sel == right->sel && left->iv == right->iv &&
         left->donnees == right->donnees;
}

// The one file each input is written to; the folder goes with it.
struct ScratchFile {
  ScratchFile() : folder(scratchFolder()), path(folder / "sauvegarde.talmor.json") {}
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::filesystem::path folder;
  std::filesystem::path path;
};

const std::filesystem::path& scratchFile() {
  static const ScratchFile file;
  return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lexora::backup;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto read = parseEnvelope(text);
  require(read.ok() || read.error() == kInvalidBackup);
  require(same(read, parseEnvelopeWithParser(text)));
  {
    std::ofstream file(scratchFile(), std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    require(static_cast<bool>(file));
  }
  require(same(read, readEnvelopeFile(scratchFile())));

  if (!read) return 0;
  require(read->iterations > 0 && read->iterations <= kMaxBackupIterations);
  const std::string written = envelopeText(*read);
  require(same(read, parseEnvelope(written)));
  require(same(read, parseEnvelopeWithParser(written)));
  return 0;
}
