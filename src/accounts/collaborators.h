#pragma once

#include "accounts/invitations.h"
#include "core/result.h"
#include "store/record_store.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace lexora::accounts {

// What the owner types to create a collaborator.
struct CollaboratorForm {
  std::string fullName;
  std::string identifiant;
  std::string pin;
  std::string motDePasse;
  std::string whatsappPhone;
  std::string role;
};

struct CreatedCollaborator {
  nlohmann::json account;
  Invitation invitation;
  std::string message;
};

// Creates the account (identifiant as foldIdentifiant gives it, PIN and
// password hashed with one new salt, first access pending) with its first
// invitation at the head of the list and AJOUT_COLLABORATEUR by `user`, in one
// transaction. Refuses incomplete forms, a role other than the three
// collaborator roles, and an identifiant already taken whatever its case.
// Runs two PBKDF2 derivations: newCollaboratorAccount then storeCollaborator.
Result<CreatedCollaborator> createCollaborator(store::RecordStore& store, const CollaboratorForm& form,
                                               std::string_view baseAddress, std::string_view user,
                                               core::TimePoint now);

// The part of the creation that needs no store: the form's checks, then the
// account with its hashed secrets (the two derivations), so that callers
// serialising team changes need not hold their lock while it runs.
Result<nlohmann::json> newCollaboratorAccount(const CollaboratorForm& form, core::TimePoint now);

// Stores an account from newCollaboratorAccount with its first invitation
// and journal entry; refuses an identifiant already taken.
Result<CreatedCollaborator> storeCollaborator(store::RecordStore& store, const nlohmann::json& account,
                                              std::string_view baseAddress, std::string_view user,
                                              core::TimePoint now);

// The stored account of that id when it is a collaborator's; an unknown id
// and the owner's account are refused.
Result<nlohmann::json> readCollaborator(store::RecordStore& store, std::string_view accountId);

struct AccessChange {
  nlohmann::json account;
  std::string message;
};

// Revokes (`active` false) or re-activates a collaborator's account, with
// REVOCATION_COLLAB or REACTIVATION_COLLAB by `user`. The owner's account is
// refused, and so is an account already in the state asked for.
Result<AccessChange> setCollaboratorActive(store::RecordStore& store, std::string_view accountId,
                                           bool active, std::string_view user);

}  // namespace lexora::accounts
