#pragma once

#include "core/result.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string_view>

namespace lexora::core {

// How deep arrays and objects may nest in JSON read from outside or from the
// store. This data nests two or three levels; the bound keeps every recursive
// walk of a document (copy, compare, dump) far from the end of the stack.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Whether no array or object of the text nests deeper than `maxDepth`
// (brackets inside strings do not count). Stops at the first level too deep;
// says nothing of whether the text is otherwise well formed.
bool nestsWithin(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

// Parses JSON text whose nesting stays within `maxDepth`; nullopt when it
// nests deeper or is not well-formed JSON.
std::optional<nlohmann::json> parseBoundedJson(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

// A request body that must be one JSON object within kMaxJsonDepth; the
// refusal says which of the two it failed, so a client knows whether to send
// less or something else.
Result<nlohmann::json> parseRequestObject(std::string_view body);

}  // namespace lexora::core
