#pragma once

#include <nlohmann/json.hpp>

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

// Members of rows read back from the store, read by type so that a
// hand-edited row never throws: a member that is missing, of another type, or
// read from a value that is not an object counts as absent.

// The text member `key`, or an empty text.
std::string textMember(const nlohmann::json& object, std::string_view key);

// Whether the member `key` is exactly the boolean true (not 1, not "true").
bool flagMember(const nlohmann::json& object, std::string_view key);

}  // namespace lexora::core
