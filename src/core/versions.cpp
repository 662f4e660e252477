#include "core/versions.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace lexora::core {

namespace {

// A part counts only when it is made of digits alone (an empty part is not a
// number); one too large to hold stops at a ceiling, still above any other.
std::uint64_t partValue(std::string_view part) {
  if (part.empty()) return 0;
  constexpr std::uint64_t kCeiling = 1'000'000'000'000'000'000ULL;
  std::uint64_t value = 0;
  for (const char c : part) {
    if (c < '0' || c > '9') return 0;
    if (value < kCeiling) value = std::min(value * 10 + static_cast<std::uint64_t>(c - '0'), kCeiling);
  }
  return value;
}

std::array<std::uint64_t, 3> versionParts(std::string_view version) {
  if (!version.empty() && (version.front() == 'v' || version.front() == 'V')) version.remove_prefix(1);
  std::array<std::uint64_t, 3> parts{};
  for (auto& part : parts) {
    const std::size_t dot = version.find('.');
    part = partValue(version.substr(0, dot));
    if (dot == std::string_view::npos) break;
    version.remove_prefix(dot + 1);
  }
  return parts;
}

}  // namespace

int compareVersions(std::string_view a, std::string_view b) {
  const auto left = versionParts(a);
  const auto right = versionParts(b);
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (left[i] != right[i]) return left[i] > right[i] ? 1 : -1;
  }
  return 0;
}

}  // namespace lexora::core
