#pragma once

#include "core/result.h"
#include "team/team_state.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace lexora::team {

inline constexpr std::string_view kTeamStateFileName = "wifi_state.json";
// A file larger than this was not written by the server: kSessionsKept
// sessions of bounded texts take less.
inline constexpr std::uintmax_t kMaxTeamStateFileBytes = 8 * 1024 * 1024;

// Writes the sessions still usable at `nowMs` (the newest kSessionsKept)
// and the revision to
// `folder`/wifi_state.json, readable by the owner only: a temporary file
// beside it, flushed, then renamed over the old one, so a reader never sees
// half a file. The folder is created when missing.
Status saveTeamState(const std::filesystem::path& folder, const TeamState& state, std::int64_t nowMs);
// The same in two steps: the file's text, made under the state lock, then
// written once the lock is released.
std::string teamStateText(const TeamState& state, std::int64_t nowMs);
Status writeTeamStateText(const std::filesystem::path& folder, std::string_view text);

// Reads the file back as untrusted input: the sessions neither revoked nor
// past their limit (kSessionsKept at most) replace the state's, and the
// revision becomes the larger of the two. A missing, oversized or malformed file changes nothing.
void loadTeamState(const std::filesystem::path& folder, TeamState& state, std::int64_t nowMs);

}  // namespace lexora::team
