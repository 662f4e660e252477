#pragma once

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace lexora::accounts {

// What may never leave the principal: the salt and the hashes a PIN or a
// first-access password is checked against.
struct AccountSecrets {
  std::string saltHex;           // sel_hex
  std::string pinHashHex;        // pin_hash_hex
  std::string passwordHashHex;   // mot_de_passe_hash_hex
};

// A stored account row (`comptes`) read by type. A member of another type
// than its own reads as empty (texts) or false (flags), as a hand-edited row
// must never stop the others from being read.
struct Account {
  std::string id;
  std::string identifiant;
  std::string fullName;        // nom_complet
  std::string role;
  std::string whatsappPhone;   // telephone_whatsapp
  bool active = false;         // actif
  bool firstAccess = false;    // premier_acces
  AccountSecrets secrets;
};

// nullopt for a row that is not a JSON object.
std::optional<Account> accountFromRow(const nlohmann::json& row);

// The form that may leave the principal, listed member by member (never the
// row with its secrets removed, so a member added later stays inside):
// {id, identifiant, nom_complet, role, libelle_role, actif}.
nlohmann::json publicAccountJson(const Account& account);

// The public form of a stored row; a row that is not an object shows as an
// account with every member empty.
nlohmann::json publicAccountJson(const nlohmann::json& row);

// The public form with what the team screen and the collaborators' server
// also show: the first-access flag and the phone invitations go to
// (`premier_acces`, `telephone_whatsapp`).
nlohmann::json teamAccountJson(const nlohmann::json& row);

// The key every identifiant is compared under (foldIdentifiant) applied to a
// stored row: whether the row names the typed identifiant.
bool rowHasIdentifiant(const nlohmann::json& row, std::string_view typed);

// The first row of `rows` (a JSON array or a container of JSON rows) whose
// identifiant is the typed one, or nullptr.
template <class Rows>
auto findAccountRow(Rows& rows, std::string_view typed) -> decltype(&*std::begin(rows)) {
  const auto found = std::find_if(std::begin(rows), std::end(rows),
                                  [&](const nlohmann::json& row) { return rowHasIdentifiant(row, typed); });
  return found == std::end(rows) ? nullptr : &*found;
}

}  // namespace lexora::accounts
