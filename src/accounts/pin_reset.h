#pragma once

#include "core/result.h"
#include "store/record_store.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace lexora::accounts {

// The owner account named by `identifiant` (trimmed, case ignored). Refused
// when no account has that name or when it is not the owner's.
Result<nlohmann::json> findOwnerAccount(store::RecordStore& store, std::string_view identifiant);

// Refuses a new PIN that is not six digits, with the set-up's message.
Status checkNewPin(std::string_view pin);

// Gives the owner a new PIN, for an owner who can open the data folder but
// no longer knows the PIN: a fresh salt and the PIN's hash replace the old
// ones, with a REINITIALISATION_PIN journal entry by `actor`, in one
// transaction. Runs one PBKDF2 derivation. Returns the stored account.
Result<nlohmann::json> resetOwnerPin(store::RecordStore& store, std::string_view identifiant,
                                     std::string_view pin, std::string_view actor);

}  // namespace lexora::accounts
