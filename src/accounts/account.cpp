/*
 * Reads stored account rows into the typed Account and builds the JSON forms that may be shown
 * outside. Both shown forms start from publicAccountJson on an Account, so only the members it
 * lists ever appear and the row's salt and hashes never do. teamAccountJson adds two members on
 * top of that public form.
 */
#include "accounts/account.h"

#include "accounts/identifiant.h"
#include "accounts/roles.h"
#include "core/json_members.h"

namespace lexora::accounts {

std::optional<Account> accountFromRow(const nlohmann::json& row) {
  if (!row.is_object()) return std::nullopt;
  return Account{.id = core::textMember(row, "id"),
                 .identifiant = core::textMember(row, "identifiant"),
                 .fullName = core::textMember(row, "nom_complet"),
                 .role = core::textMember(row, "role"),
                 .whatsappPhone = core::textMember(row, "telephone_whatsapp"),
                 .active = core::flagMember(row, "actif"),
                 .firstAccess = core::flagMember(row, "premier_acces"),
                 .secrets = {.saltHex = core::textMember(row, "sel_hex"),
                             .pinHashHex = core::textMember(row, "pin_hash_hex"),
                             .passwordHashHex = core::textMember(row, "mot_de_passe_hash_hex")}};
}

nlohmann::json publicAccountJson(const Account& account) {
  return {{"id", account.id},
          {"identifiant", account.identifiant},
          {"nom_complet", account.fullName},
          {"role", account.role},
          {"libelle_role", std::string(roleLabel(account.role))},
          {"actif", account.active}};
}

nlohmann::json publicAccountJson(const nlohmann::json& row) {
  // A row that is not an object becomes a default Account: empty texts, actif false, and the role
  // label of an empty role.
  return publicAccountJson(accountFromRow(row).value_or(Account{}));
}

nlohmann::json teamAccountJson(const nlohmann::json& row) {
  const Account account = accountFromRow(row).value_or(Account{});
  nlohmann::json shown = publicAccountJson(account);
  shown["premier_acces"] = account.firstAccess;
  shown["telephone_whatsapp"] = account.whatsappPhone;
  return shown;
}

bool rowHasIdentifiant(const nlohmann::json& row, std::string_view typed) {
  // Both sides are folded, so a stored row whose identifiant folds to empty never matches
  // anything.
  return sameIdentifiant(core::textMember(row, "identifiant"), typed);
}

}  // namespace lexora::accounts
