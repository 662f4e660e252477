#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace lexora::platform {

// Reads one environment variable; tests pass their own.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string&)>;

std::optional<std::string> systemEnvironment(const std::string& name);

// The data folder: the --donnees argument when given, else LEXORA_DATA_DIR,
// else $XDG_DATA_HOME/TALMOR/com.talmor.lexora, else the same under
// ~/.local/share.
std::filesystem::path dataDirectory(const std::optional<std::string>& argument,
                                    const EnvironmentLookup& environment);

}  // namespace lexora::platform
