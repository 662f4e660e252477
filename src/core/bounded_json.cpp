/*
 * Bounds JSON nesting with a single character scan before handing the text to nlohmann::json. Text
 * nested too deeply is refused before any recursive parse runs.
 */
#include "core/bounded_json.h"

#include <string>

namespace lexora::core {

bool nestsWithin(std::string_view text, std::size_t maxDepth) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // A backslash skips the next character, so an escaped quote does not end the string.
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

std::optional<nlohmann::json> parseBoundedJson(std::string_view text, std::size_t maxDepth) {
  if (!nestsWithin(text, maxDepth)) return std::nullopt;
  // With exceptions turned off, bad text yields a discarded value instead of a throw.
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

Result<nlohmann::json> parseRequestObject(std::string_view body) {
  if (!nestsWithin(body)) {
    return Error{"Corps de requête invalide : imbrication trop profonde (" + std::to_string(kMaxJsonDepth) +
                 " niveaux au plus)."};
  }
  auto parsed = parseBoundedJson(body);
  if (!parsed || !parsed->is_object()) return Error{"Corps de requête invalide : un objet JSON est attendu."};
  return std::move(parsed).value();
}

}  // namespace lexora::core
