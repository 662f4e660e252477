#pragma once

#include "accounts/account.h"
#include "accounts/roles.h"
#include "core/result.h"
#include "store/record_store.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

namespace lexora::accounts {

using Json = nlohmann::json;

Json permissionsJson(const accounts::RolePermissions& permissions);

Result<std::vector<Json>> readAccounts(store::RecordStore& store);

// Creates the single owner with the organisation settings and the
// INITIALISATION journal entry, all in one transaction; refused (Conflict)
// once any account exists. Returns the stored account.
Result<Json> createOwnerAccount(store::RecordStore& store, std::string_view identifiant,
                                std::string_view pin, const Json& structure);

// The account whose identifiant is the same as `wanted` (see
// sameIdentifiant); refused (Unauthorized) with the lock screen's message when
// there is none. `wanted` must not be blank.
Result<Json> findAccountByIdentifiant(store::RecordStore& store, std::string_view wanted);

// Finds the account named by `identifiant` (see sameIdentifiant) and checks
// its PIN; the failures carry the lock screen's messages. Runs one PBKDF2
// derivation: keep it off any event loop.
Result<Json> checkPinUnlock(store::RecordStore& store, std::string_view identifiant,
                            std::string_view pin);

// True for exactly six ASCII digits.
bool isValidPin(std::string_view pin);

}  // namespace lexora::accounts
