/*
 * Makes, checks, stores and words the time-limited invitations that let a collaborator join.
 * makeInvitation draws a six-digit code and an expiry kInvitationLifetime after now;
 * checkInvitation tests status, then expiry, then the code. The stored list round-trips through
 * invitationsToJson and invitationsFromJson, which keep at most kInvitationsKept entries, newest
 * first as addNewest keeps them. fromJson accepts an expiry as ISO text or as milliseconds and
 * fills in the other.
 */
#include "accounts/invitations.h"

#include "core/json_members.h"
#include "core/text.h"
#include "security/random.h"

#include <cstdio>
#include <ctime>
#include <iterator>

namespace lexora::accounts {

namespace {

using Json = nlohmann::json;

core::TimePoint fromMillis(std::int64_t millis) { return core::TimePoint(std::chrono::milliseconds(millis)); }

// Beyond this, an expiry in milliseconds is no date the clock will meet.
constexpr std::int64_t kLatestMillis = 253'402'300'799'999;  // 9999-12-31T23:59:59.999Z

std::optional<std::int64_t> millisMember(const Json& element) {
  const auto found = element.find("expire_le_ms");
  // A missing or non-numeric member gives nullopt, so the caller can fall through to rejecting the
  // element.
  if (found == element.end() || !found->is_number()) return std::nullopt;
  const double value = found->get<double>();
  // Written negated so that NaN, which fails every comparison, is refused too, along with negative
  // and too-late values.
  if (!(value >= 0 && value <= static_cast<double>(kLatestMillis))) return std::nullopt;
  // Read as a double, so a fractional count is truncated toward zero: 1500.9 becomes 1500.
  return static_cast<std::int64_t>(value);
}

// Two-digit local hours and minutes of an instant.
std::string localHourMinute(core::TimePoint instant) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
  std::tm local{};
  // localtime_r uses the process's local time zone and, unlike localtime, no shared static buffer.
  localtime_r(&seconds, &local);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
  return text;
}

}  // namespace

Json Invitation::toJson() const {
  return {{"code", code},
          {"collaborateur_id", collaboratorId},
          {"identifiant", identifiant},
          {"nom_complet", fullName},
          {"telephone_whatsapp", whatsappPhone},
          {"lien_local", localLink},
          {"cree_le", createdAt},
          {"expire_le", expiresAt},
          {"expire_le_ms", expiresAtMs},
          {"statut", status}};
}

std::optional<Invitation> Invitation::fromJson(const Json& element) {
  if (!element.is_object()) return std::nullopt;
  const auto code = element.find("code");
  // An element without a string code is dropped; the other text members read as empty when missing
  // or of another type.
  if (code == element.end() || !code->is_string()) return std::nullopt;
  Invitation invitation{.code = code->get<std::string>(),
                        .collaboratorId = core::textMember(element, "collaborateur_id"),
                        .identifiant = core::textMember(element, "identifiant"),
                        .fullName = core::textMember(element, "nom_complet"),
                        .whatsappPhone = core::textMember(element, "telephone_whatsapp"),
                        .localLink = core::textMember(element, "lien_local"),
                        .createdAt = core::textMember(element, "cree_le"),
                        .expiresAt = core::textMember(element, "expire_le"),
                        .status = core::textMember(element, "statut")};
  // The ISO text wins when it parses; only otherwise is expire_le_ms used, and the text is rebuilt
  // from it so the two agree. An element with neither is dropped.
  if (const auto expiry = core::parseIsoTimestamp(invitation.expiresAt)) {
    invitation.expiresAtMs = expiry->time_since_epoch().count();
  } else if (const auto millis = millisMember(element)) {
    invitation.expiresAtMs = *millis;
    invitation.expiresAt = core::isoTimestamp(fromMillis(*millis));
  } else {
    return std::nullopt;
  }
  return invitation;
}

std::string invitationCode(std::uint32_t drawn) {
  char text[8];
  // Reduced to six decimal digits and zero-padded: 42 gives "000042", 4,294,967,295 gives
  // "967295". The buffer holds the six digits and the terminator.
  std::snprintf(text, sizeof text, "%06u", static_cast<unsigned>(drawn % 1'000'000));
  return text;
}

Invitation makeInvitation(const Invitee& invitee, std::string_view baseAddress, core::TimePoint now) {
  const auto bytes = security::randomBytes(4);
  // The four random bytes are read big-endian into one 32-bit value.
  const std::uint32_t drawn = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                              (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
  const std::string code = invitationCode(drawn);
  std::string_view base = baseAddress;
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  const core::TimePoint expiry = now + kInvitationLifetime;
  return {.code = code,
          .collaboratorId = invitee.id,
          .identifiant = invitee.identifiant,
          .fullName = invitee.fullName,
          .whatsappPhone = invitee.whatsappPhone,
          .localLink = std::string(base) + "/rejoindre-equipe?invite=" + code,
          .createdAt = core::isoTimestamp(now),
          .expiresAt = core::isoTimestamp(expiry),
          .expiresAtMs = expiry.time_since_epoch().count(),
          .status = "active"};
}

InvitationCheck checkInvitation(const Invitation& invitation, std::string_view typedCode,
                                core::TimePoint now) {
  // The checks run in a fixed order: a cancelled or used invitation is refused for that reason
  // before expiry or the code are looked at.
  if (invitation.status == "annulee") return {false, "Cette invitation a été annulée."};
  if (invitation.status == "consommee") return {false, "Cette invitation a déjà été utilisée."};
  // Only a time strictly later than the expiry fails, so the expiry instant itself still passes.
  if (now > fromMillis(invitation.expiresAtMs)) {
    return {false, "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire."};
  }
  // Only the typed code is trimmed; the stored one is compared as it is.
  if (invitation.code != core::trimText(typedCode)) return {false, "Code d'invitation incorrect."};
  return {true, {}};
}

std::string invitationMessage(std::string_view applicationName, const Invitation& invitation,
                              std::string_view wifiName, std::string_view ownerFullName) {
  // An empty network name falls back to a generic phrase.
  const std::string wifi = wifiName.empty() ? "le réseau Wi-Fi de l'équipe" : std::string(wifiName);
  const std::string lines[] = {
      "*TALMOR | Invitation à rejoindre l'équipe*",
      "",
      "Bonjour *" + invitation.fullName + "*,",
      "",
      "Votre accès collaborateur à *" + std::string(applicationName) + "* est prêt.",
      "",
      "*1. Rejoignez le Wi-Fi de l'équipe*",
      "Connectez votre appareil à " + wifi +
          ". L'appareil maître doit être allumé et le partage local actif.",
      "",
      "*2. Ouvrez votre invitation*",
      invitation.localLink,
      "Code d'invitation : *" + invitation.code + "*",
      "Valable jusqu'à *" + localHourMinute(fromMillis(invitation.expiresAtMs)) +
          "*, soit 15 minutes après sa génération.",
      "",
      "*3. Connectez-vous à votre compte*",
      "Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », "
      "utilisez votre identifiant *" +
          invitation.identifiant +
          "*, votre mot de passe et votre PIN personnel à six chiffres.",
      "",
      "Si votre invitation a expiré, demandez-en une nouvelle à " + std::string(ownerFullName) + ".",
  };
  std::string message = lines[0];
  // The lines are joined with a newline between them and none after the last; the empty entries
  // give the blank lines.
  for (std::size_t i = 1; i < std::size(lines); ++i) message += "\n" + lines[i];
  return message;
}

std::vector<Invitation> invitationsFromJson(const Json& stored) {
  std::vector<Invitation> invitations;
  if (!stored.is_array()) return invitations;
  for (const auto& element : stored) {
    // The limit counts only elements that parsed; an invalid one is skipped and lets a later one
    // in.
    if (invitations.size() == kInvitationsKept) break;
    if (auto invitation = Invitation::fromJson(element)) invitations.push_back(std::move(*invitation));
  }
  return invitations;
}

Json invitationsToJson(const std::vector<Invitation>& invitations) {
  Json list = Json::array();
  for (const auto& invitation : invitations) list.push_back(invitation.toJson());
  return list;
}

void addNewest(std::vector<Invitation>& invitations, Invitation invitation) {
  invitations.insert(invitations.begin(), std::move(invitation));
  // Inserting at the front and then truncating drops the oldest: with a full list, the last entry
  // goes.
  if (invitations.size() > kInvitationsKept) invitations.resize(kInvitationsKept);
}

}  // namespace lexora::accounts
