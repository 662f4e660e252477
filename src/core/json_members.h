#pragma once

#include <span>
#include <string>
#include <string_view>

namespace lexora::core {

// Reads the top-level members named in `keys` from the text of a JSON object,
// without building a document: a string member gives its decoded text, any
// other value its raw JSON text, a missing member an empty text. Returns
// false when the text is not a well-formed object. Meant for hot loops over
// many small rows (the journal chain), where a full parse costs too much.
bool readJsonMembers(std::string_view json, std::span<const std::string_view> keys,
                     std::span<std::string> values);

}  // namespace lexora::core
