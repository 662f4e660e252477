#pragma once

#include "core/result.h"
#include "lan/wifi_state.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace lexora::lan {

inline constexpr std::string_view kWifiStateFileName = "wifi_state.json";
// A file larger than this was not written by the server: kSessionsKept
// sessions of bounded texts take less.
inline constexpr std::uintmax_t kMaxWifiStateFileBytes = 8 * 1024 * 1024;

// Writes the sessions still usable at `nowMs` (the newest kSessionsKept)
// and the revision to
// `folder`/wifi_state.json, readable by the owner only: a temporary file
// beside it, flushed, then renamed over the old one, so a reader never sees
// half a file. The folder is created when missing.
Status saveWifiState(const std::filesystem::path& folder, const WifiState& state, std::int64_t nowMs);
// The same in two steps: the file's text, made under the state lock, then
// written once the lock is released.
std::string wifiStateText(const WifiState& state, std::int64_t nowMs);
Status writeWifiStateText(const std::filesystem::path& folder, std::string_view text);

// Reads the file back as untrusted input: the sessions neither revoked nor
// past their limit (kSessionsKept at most) replace the state's, and the
// revision becomes the larger of the two. A missing, oversized or malformed file changes nothing.
void loadWifiState(const std::filesystem::path& folder, WifiState& state, std::int64_t nowMs);

}  // namespace lexora::lan
