/*
 * Resets the owner's PIN. findOwnerAccount folds the typed identifiant and refuses any account
 * that is not the owner's or has no id. checkNewPin applies the six-digit rule. resetOwnerPin runs
 * both checks, replaces the salt and hash, and writes the account with its journal note in one
 * writeSystemRows call, so nothing is written when either check fails.
 */
#include "accounts/pin_reset.h"

#include "accounts/accounts.h"
#include "accounts/identifiant.h"
#include "core/json_members.h"
#include "security/hashing.h"
#include "security/random.h"


namespace lexora::accounts {

namespace {

constexpr std::string_view kOwnerRole = "proprietaire";

}  // namespace

Result<Json> findOwnerAccount(store::RecordStore& store, std::string_view identifiant) {
  // The identifiant is folded before the empty test, so one that folds to nothing is refused as
  // missing rather than looked up.
  const std::string wanted = foldIdentifiant(identifiant);
  if (wanted.empty()) return Error{"L'identifiant Propriétaire est obligatoire."};
  auto found = findAccountByIdentifiant(store, wanted);
  if (!found) return found.failure();
  // An owner account without an id is refused too, because the id is the key of the row that
  // resetOwnerPin writes.
  if (core::textMember(*found, "role") != kOwnerRole || core::textMember(*found, "id").empty()) {
    return Error{"Ce compte n'est pas celui du Propriétaire : seul le code PIN du Propriétaire se "
                 "réinitialise ici. Un collaborateur demande un nouveau code au Propriétaire.",
                 ErrorKind::Forbidden};
  }
  return *found;
}

Status checkNewPin(std::string_view pin) {
  if (!isValidPin(pin)) return Error{"Le code PIN doit comporter exactement 6 chiffres."};
  return Done{};
}

Result<Json> resetOwnerPin(store::RecordStore& store, std::string_view identifiant,
                           std::string_view pin, std::string_view actor) {
  auto owner = findOwnerAccount(store, identifiant);
  if (!owner) return owner.failure();
  // The PIN is checked only after the account lookup, so an unknown identifiant is reported before
  // a malformed PIN.
  if (auto valid = checkNewPin(pin); !valid) return valid.failure();

  Json account = std::move(owner).value();
  // Each reset draws a fresh salt, so the stored hash changes even when the same PIN is chosen
  // again.
  const std::string salt = security::newSaltHex();
  account["sel_hex"] = salt;
  account["pin_hash_hex"] = security::hashSecret(pin, salt).value();
  // The owner has no password; one found here could not match the new salt.
  account.erase("mot_de_passe_hash_hex");
  const std::string id = core::textMember(account, "id");
  // The account row and its journal note go in a single call, and the account returned is exactly
  // the one passed to the store.
  const auto written = store.writeSystemRows(
      {{"comptes", id, account}},
      store::RecordStore::JournalNote{std::string(actor), "REINITIALISATION_PIN", id,
                                      core::textMember(account, "identifiant")});
  if (!written) return written.failure();
  return account;
}

}  // namespace lexora::accounts
