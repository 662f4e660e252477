#pragma once

#include "accounts/invitations.h"
#include "core/result.h"
#include "store/record_store.h"

#include <string>
#include <string_view>
#include <vector>

namespace lexora::accounts {

// The stored invitation list, newest first, read by type.
Result<std::vector<Invitation>> readInvitations(store::RecordStore& store);

// The list's row for store::RecordStore::writeSystemRows.
store::RecordStore::SystemRow invitationsRow(const std::vector<Invitation>& invitations);

struct IssuedInvitation {
  Invitation invitation;
  std::string message;
};

// A new invitation for an active collaborator, put at the head of the list;
// no journal entry. Older invitations of the account stay usable.
Result<IssuedInvitation> renewInvitation(store::RecordStore& store, std::string_view accountId,
                                         std::string_view baseAddress, core::TimePoint now);

// Checks a code typed on the principal against the newest invitation that
// carries it; when valid, every invitation with that code is consumed and
// INVITATION_VALIDEE is journaled in the same transaction.
Result<IssuedInvitation> verifyInvitationCode(store::RecordStore& store, std::string_view typedCode,
                                              core::TimePoint now);

}  // namespace lexora::accounts
