#pragma once

#include "core/countries.h"
#include "core/result.h"

#include <nlohmann/json.hpp>

#include <string>

namespace lexora::core {

// The organisation record (`structure`) when nothing is stored.
nlohmann::json defaultStructure();

// The stored value laid over the defaults: a missing field, or one of another
// type than its own (a hand-edited row), takes its default; a stored value
// that is not an object reads as the defaults.
nlohmann::json structureWithDefaults(const nlohmann::json& stored);

// Refuses a record to store whose known fields are not of their type (texts,
// flags, the list of texts `niveaux`), with a French message. Contents are not
// checked: an empty name is stored as typed.
Status checkStructure(const nlohmann::json& structure);

// The A4 header text choosing a country writes into `mentionsDroite`:
// "<name>\nDevise : <label> (<ISO code>)". The host sends it with each
// country, so the interface never builds it.
std::string countryHeader(const Country& country);

}  // namespace lexora::core
