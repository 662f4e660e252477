#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace lexora::core {

// The organisation record (`structure`) when nothing is stored.
nlohmann::json defaultStructure();

// The stored value laid over the defaults: a missing field takes its
// default; a stored value that is not an object reads as the defaults.
nlohmann::json structureWithDefaults(const nlohmann::json& stored);

// The record after choosing a country: its code, displayed currency and the
// two-line header "<name>\nDevise : <label> (<ISO code>)".
nlohmann::json withCountry(nlohmann::json structure, std::string_view countryCode);

}  // namespace lexora::core
