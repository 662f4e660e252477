/*
 * Creates the owner account, and finds and unlocks accounts among the stored comptes rows. Owner
 * creation checks its inputs, hashes the PIN with a fresh salt and writes the account together
 * with the organisation settings. Unlocking folds the typed identifiant, takes the first row
 * naming it and compares the PIN hash computed with that row's salt.
 */
#include "accounts/accounts.h"

#include "accounts/identifiant.h"
#include "core/json_members.h"
#include "core/organisation_settings.h"
#include "core/text.h"
#include "core/timestamps.h"
#include "security/hashing.h"
#include "security/random.h"

#include <algorithm>

namespace lexora::accounts {

Json permissionsJson(const accounts::RolePermissions& permissions) {
  return {{"peutEcrire", permissions.peutEcrire},
          {"peutSupprimer", permissions.peutSupprimer},
          {"peutGererEquipe", permissions.peutGererEquipe},
          {"peutGererParametres", permissions.peutGererParametres},
          {"peutVoirAudit", permissions.peutVoirAudit}};
}

Result<std::vector<Json>> readAccounts(store::RecordStore& store) { return store.readAll("comptes"); }

bool isValidPin(std::string_view pin) {
  // Bytes are counted, so a digit outside ASCII spans several bytes and fails both the size and
  // the range test.
  return pin.size() == 6 && std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Result<Json> createOwnerAccount(store::RecordStore& store, std::string_view identifiant,
                                std::string_view pin, const Json& structure) {
  const std::string name(core::trimText(identifiant));
  if (name.empty()) return Error{"L'identifiant Propriétaire est obligatoire."};
  if (!isValidPin(pin)) return Error{"Le code PIN doit comporter exactement 6 chiffres."};
  // Every input is checked before the salt is drawn and the PIN hashed, so a refused form costs no
  // derivation.
  if (auto checked = core::checkStructure(structure); !checked) return checked.failure();

  const std::string salt = security::newSaltHex();
  const std::string signatory = core::textMember(structure, "signataireNom");
  // The display name is the trimmed identifiant as typed; nom_complet takes the signatory's name
  // from the settings and falls back to that identifiant when it is empty.
  const Json account = {{"id", security::randomUuid()},
                        {"identifiant", name},
                        {"nom_affiche", name},
                        {"nom_complet", signatory.empty() ? name : signatory},
                        {"role", "proprietaire"},
                        {"sel_hex", salt},
                        {"pin_hash_hex", security::hashSecret(pin, salt).value()},
                        {"actif", true},
                        {"cree_le", core::isoTimestamp(core::systemNow())}};
  const auto written = store.writeSystemRows(
      {{"comptes", account["id"], account},
       {"parametres", "structure", {{"cle", "structure"}, {"valeur", structure}}}},
      store::RecordStore::JournalNote{name, "INITIALISATION", "appareil_maitre",
                                      core::textMember(structure, "nomOrganisme")},
      "comptes");
  if (!written) {
    // A Conflict from the write is reported as an account already on this device; any other
    // failure passes through unchanged.
    if (written.errorKind() == ErrorKind::Conflict) {
      return Error{"Un compte existe déjà sur cet appareil.", ErrorKind::Conflict};
    }
    return written.failure();
  }
  return account;
}

Result<Json> findAccountByIdentifiant(store::RecordStore& store, std::string_view wanted) {
  auto accounts = readAccounts(store);
  if (!accounts) return accounts.failure();
  // findAccountRow compares folded forms and returns the first match, so of two rows naming the
  // same identifiant the earlier one is used.
  const Json* found = findAccountRow(*accounts, wanted);
  if (found == nullptr) {
    return Error{"Identifiant introuvable sur cet appareil.", ErrorKind::Unauthorized};
  }
  return *found;
}

Result<Json> checkPinUnlock(store::RecordStore& store, std::string_view identifiant,
                            std::string_view pin) {
  const std::string wanted = foldIdentifiant(identifiant);
  // Blank or non-UTF-8 input folds to empty and is refused here, before the store is read.
  if (wanted.empty()) return Error{"Sélectionnez ou saisissez votre identifiant."};
  if (!isValidPin(pin)) return Error{"Saisissez votre code PIN personnel à 6 chiffres."};
  auto found = findAccountByIdentifiant(store, wanted);
  if (!found) return found.failure();
  // Found among the rows read, so an object.
  const Account account = accountFromRow(*found).value();
  // A revoked account is refused before any hashing, whatever PIN was typed.
  if (!account.active) {
    return Error{"Ce compte a été révoqué par le Propriétaire.", ErrorKind::Forbidden};
  }
  const auto pinHash = security::hashSecret(pin, account.secrets.saltHex);
  // A salt that hashSecret cannot use is reported as damaged data (Failure), not as a wrong PIN.
  if (!pinHash) {
    return Error{"Donnée illisible dans la base locale : le sel du compte « " + account.identifiant +
                     " » est endommagé, son code PIN ne peut pas être vérifié.",
                 ErrorKind::Failure};
  }
  if (*pinHash != account.secrets.pinHashHex) {
    return Error{"Code PIN incorrect. Veuillez réessayer.", ErrorKind::Unauthorized};
  }
  return *found;
}

}  // namespace lexora::accounts
