/*
 * Picks the data folder in a fixed order: a non-empty argument, then LEXORA_DATA_DIR, then
 * XDG_DATA_HOME, then HOME. Lookups go through the passed function, so tests can supply their own
 * environment.
 */
#include "platform/platform_paths.h"

#include "core/profile.h"

#include <cstdlib>

namespace lexora::platform {

std::optional<std::string> systemEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::filesystem::path dataDirectory(const std::optional<std::string>& argument,
                                    const EnvironmentLookup& environment) {
  if (argument && !argument->empty()) return *argument;
  if (auto chosen = environment("LEXORA_DATA_DIR"); chosen && !chosen->empty()) return *chosen;
  std::filesystem::path base;
  if (auto xdg = environment("XDG_DATA_HOME"); xdg && !xdg->empty()) {
    base = *xdg;
  } else {
    // When HOME is unset as well, the base becomes ./.local/share, relative to the working
    // directory.
    base = std::filesystem::path(environment("HOME").value_or(".")) / ".local" / "share";
  }
  return base / core::makerBrand / core::appProfile().identifiantPaquet;
}

}  // namespace lexora::platform
