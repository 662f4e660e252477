#pragma once

#include "core/result.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace lexora::http {

// A request body kept on disk rather than in memory: a file of its own in
// the given folder, readable by its owner only, removed with this object.
class BodyFile {
 public:
  // Creates the empty file; the failure carries the system's text.
  static Result<BodyFile> create(const std::filesystem::path& folder);
  BodyFile(BodyFile&& other) noexcept;
  BodyFile& operator=(BodyFile&& other) noexcept;
  BodyFile(const BodyFile&) = delete;
  BodyFile& operator=(const BodyFile&) = delete;
  ~BodyFile();

  Status append(std::string_view bytes);
  // Closes the file for writing; its bytes stay until this object ends.
  void finish();

  const std::filesystem::path& path() const { return path_; }
  std::uint64_t size() const { return size_; }

 private:
  BodyFile(std::filesystem::path path, int descriptor);
  void release();

  std::filesystem::path path_;
  int descriptor_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace lexora::http
