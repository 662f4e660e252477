#pragma once

#include <filesystem>
#include <string>

namespace lexora::backup {

// Cheap derivation for tests that are not about its cost; the file carries it.
inline constexpr int kFastIterations = 1000;

// The independent reader and writer of backup files (Python's cryptography).
inline const std::string kInterop =
    (std::filesystem::path(LEXORA_VECTORS_DIR).parent_path() / "backup" / "aes_gcm_interop.py").string();

}  // namespace lexora::backup
