#pragma once

#include "core/schema.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

namespace lexora::testing {

// One group of cases of a shared vectors file (tests/vectors/<file>); the
// interface's tests read the same files, so a rule both sides run is checked
// on the same cases. The file is read once and stays loaded.
inline const nlohmann::json& vectorGroup(const std::string& file, const char* name) {
  static std::map<std::string, nlohmann::json> loaded;
  auto found = loaded.find(file);
  if (found == loaded.end()) {
    std::ifstream in(std::string(LEXORA_VECTORS_DIR) + "/" + file);
    found = loaded.emplace(file, nlohmann::json::parse(in)).first;
  }
  const nlohmann::json& cases = found->second.at(name);
  EXPECT_FALSE(cases.empty()) << file << " " << name;
  return cases;
}

// The field type a vector names by its stored name ("texte", "montant"...).
inline core::FieldType fieldTypeNamed(const std::string& name) {
  for (int type = 0; type <= static_cast<int>(core::FieldType::Calcule); ++type) {
    if (core::fieldTypeName(static_cast<core::FieldType>(type)) == name) {
      return static_cast<core::FieldType>(type);
    }
  }
  throw std::invalid_argument("unknown field type " + name);
}

}  // namespace lexora::testing
