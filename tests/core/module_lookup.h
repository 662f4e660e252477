#pragma once

#include "core/schema.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace lexora::core {

// A built-in module by id; a test naming an unknown one is itself wrong.
inline const ModuleDefinition& moduleNamed(std::string_view id) {
  const ModuleDefinition* module = moduleById(id);
  if (module == nullptr) throw std::logic_error("unknown module " + std::string(id));
  return *module;
}

// The fee agreements, whose fields are of every kind.
inline const ModuleDefinition& agreements() { return moduleNamed("module4"); }

}  // namespace lexora::core
