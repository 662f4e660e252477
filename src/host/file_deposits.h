#pragma once

#include "core/result.h"
#include "core/timestamps.h"
#include "http/body_file.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::host {

inline constexpr std::string_view kDepositNotFound = "Fichier introuvable : choisissez-le à nouveau.";

// Files the page sent as raw request bodies, kept on disk until the command
// that reads them takes them: a backup is far too large for a JSON string.
// Each deposit belongs to the session that made it and is taken once.
class FileDeposits {
 public:
  static constexpr std::size_t kMaxHeld = 4;
  static constexpr std::chrono::minutes kLifetime{10};

  FileDeposits(std::filesystem::path folder, core::Clock clock = core::systemNow);

  // The owner-only folder the bodies are written into, emptied of what an
  // earlier process left there.
  Status prepareFolder() const;
  const std::filesystem::path& folder() const { return folder_; }

  // Keeps the file for the session and returns its id; the oldest deposit
  // goes when too many are held.
  std::string keep(std::shared_ptr<const http::BodyFile> file, std::string_view session);
  // The file of that id when this session deposited it and it has not
  // expired; it is no longer held afterwards.
  Result<std::shared_ptr<const http::BodyFile>> take(std::string_view id, std::string_view session);

 private:
  struct Deposit {
    std::string id;
    std::string session;
    core::TimePoint keptAt;
    std::shared_ptr<const http::BodyFile> file;
  };
  void dropExpired(core::TimePoint now);

  std::filesystem::path folder_;
  core::Clock clock_;
  std::mutex mutex_;
  std::vector<Deposit> held_;  // oldest first
};

// The whole deposited file as text, for the readers that parse it in memory.
Result<std::string> readDeposit(const http::BodyFile& file);

}  // namespace lexora::host
