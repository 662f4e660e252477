#pragma once

#include "core/result.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::templates {

// Bounds on a template read as an archive: a .docx or .odt is a zip file from
// outside, so sizes, counts and the packing ratio are capped before anything
// is inflated past them.
inline constexpr std::size_t kMaxTemplateBytes = 20 * 1024 * 1024;
inline constexpr std::size_t kMaxArchiveEntries = 2000;
inline constexpr std::size_t kMaxEntryBytes = 32 * 1024 * 1024;
inline constexpr std::size_t kMaxInflatedBytes = 96 * 1024 * 1024;
// An entry inflating to more than this many times its packed size is a bomb.
inline constexpr std::size_t kMaxPackingRatio = 200;

struct ArchiveEntry {
  std::string name;
  std::string data;
};

// Every entry of a zip archive, in its order. Refuses with a French message
// an archive over the bounds, an entry whose name is absolute, climbs out
// ("..") or uses backslashes, an encrypted entry and a damaged one.
Result<std::vector<ArchiveEntry>> readArchive(std::string_view bytes);

// A zip archive of the entries in their order; an entry named "mimetype"
// (OpenDocument's first entry) is stored uncompressed, the others deflated.
Result<std::string> writeArchive(const std::vector<ArchiveEntry>& entries);

}  // namespace lexora::templates
