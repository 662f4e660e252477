#pragma once

#include "core/countries.h"

#include <nlohmann/json.hpp>

#include <string>

namespace lexora::core {

// The organisation record (`structure`) when nothing is stored.
nlohmann::json defaultStructure();

// The stored value laid over the defaults: a missing field takes its
// default; a stored value that is not an object reads as the defaults.
nlohmann::json structureWithDefaults(const nlohmann::json& stored);

// The A4 header text choosing a country writes into `mentionsDroite`:
// "<name>\nDevise : <label> (<ISO code>)". The host sends it with each
// country, so the interface never builds it.
std::string countryHeader(const Country& country);

}  // namespace lexora::core
