#pragma once

#include "core/timestamps.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::accounts {

// An invitation code lives this long.
inline constexpr std::chrono::milliseconds kInvitationLifetime{900'000};
// The meta key of the invitation list, and how many the list keeps.
inline constexpr std::string_view kInvitationsKey = "invitations_equipe";
inline constexpr std::size_t kInvitationsKept = 30;

// A six-digit code handed to one collaborator to join the team.
struct Invitation {
  std::string code;
  std::string collaboratorId;
  std::string identifiant;
  std::string fullName;
  std::string whatsappPhone;
  std::string localLink;
  std::string createdAt;
  std::string expiresAt;
  std::int64_t expiresAtMs = 0;
  std::string status;

  nlohmann::json toJson() const;
  // Read by type from a stored or received element: nullopt when it is not
  // an object, its code is not text, or its expiry reads neither from
  // `expire_le` nor from `expire_le_ms`. `expire_le_ms` is filled from
  // `expire_le` when missing, and the other way round.
  static std::optional<Invitation> fromJson(const nlohmann::json& element);
};

// Who an invitation is for.
struct Invitee {
  std::string id;
  std::string identifiant;
  std::string fullName;
  std::string whatsappPhone;
};

// A drawn number as the six-digit code: modulo 1 000 000, zero-padded.
std::string invitationCode(std::uint32_t drawn);

// A new `active` invitation expiring 15 minutes after `now`, its code drawn
// from the secure random source; the link is `baseAddress` without its
// trailing "/" followed by "/rejoindre-equipe?invite=<code>".
Invitation makeInvitation(const Invitee& invitee, std::string_view baseAddress, core::TimePoint now);

struct InvitationCheck {
  bool valide = false;
  std::string raison;
};

// The rules in order: cancelled, consumed, expired (still valid at the exact
// instant of expiry), code differing from the trimmed typed code.
InvitationCheck checkInvitation(const Invitation& invitation, std::string_view typedCode,
                                core::TimePoint now);

// The ready-to-send WhatsApp text; the expiry is written in local time.
std::string invitationMessage(std::string_view applicationName, const Invitation& invitation,
                              std::string_view wifiName, std::string_view ownerFullName);

// The list as stored under kInvitationsKey, read as hostile input: anything
// but an array reads as empty, unreadable elements are left out, and at most
// kInvitationsKept are kept.
std::vector<Invitation> invitationsFromJson(const nlohmann::json& stored);
nlohmann::json invitationsToJson(const std::vector<Invitation>& invitations);

// Puts `invitation` at the head of the list and drops what falls past
// kInvitationsKept.
void addNewest(std::vector<Invitation>& invitations, Invitation invitation);

}  // namespace lexora::accounts
