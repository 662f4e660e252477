#pragma once

#include "core/result.h"

#include <nlohmann/json.hpp>

#include <span>
#include <string>
#include <string_view>

namespace lexora::updates {

inline constexpr std::string_view kCertifiedStatus = "CERTIFIEE_100_POURCENT";
inline constexpr std::string_view kNotCertified = "Cette version n'est pas encore certifiée à 100 % par TALMOR.";
inline constexpr std::string_view kMissingDigest = "Empreinte de sécurité SHA-256 absente ou invalide.";
inline constexpr std::string_view kTruncatedSignature = "Signature numérique Ed25519 absente ou tronquée.";
inline constexpr std::string_view kRefusedSignature = "Signature numérique Ed25519 refusée par votre application.";

// `sha256_binaire` trimmed and lower-cased.
std::string manifestDigest(const nlohmann::json& manifest);

// What the maker signs: slug "|" latest_version "|" version_code "|" digest,
// the build number written as a decimal number (0 when missing or not a
// number).
std::string signedMessage(const nlohmann::json& manifest);

// The manifest's checks, in this order: certified, a digest of 64 hex
// digits, a signature of 64 bytes, then that signature verified against each
// key (base64url; a key that is not 32 bytes is passed over). The first
// check that fails gives its message.
Status verifyManifest(const nlohmann::json& manifest, std::span<const std::string> signingKeys);

}  // namespace lexora::updates
