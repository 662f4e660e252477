/*
 * Checks a signed update manifest against a set of Ed25519 public keys and builds the exact text
 * that signature covers. manifestDigest normalises the package digest, versionCodeText writes the
 * build number, and signedMessage joins four fields with "|". verifyManifest runs the status,
 * digest and signature-length checks before it tries any key on that message. No state is kept
 * between calls.
 */
#include "updates/update_manifest.h"

#include "core/json_members.h"
#include "core/text.h"
#include "security/ed25519.h"
#include "security/hashing.h"

#include <cmath>

namespace lexora::updates {

namespace {

using Json = nlohmann::json;

// Only lower-case hex passes, so callers compare the digest after manifestDigest has lower-cased
// it.
bool isDigest(std::string_view digest) {
  return digest.size() == security::kSha256HexDigits &&
         digest.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string versionCodeText(const Json& manifest) {
  const auto found = manifest.is_object() ? manifest.find("version_code") : manifest.end();
  // A missing member, a manifest that is not an object, or a number sent as text such as "12" all
  // sign as "0".
  if (found == manifest.end() || !found->is_number()) return "0";
  if (found->is_number_integer()) return found->dump();
  // A whole number sent as 12.0 reads as 12, as the maker's tools print it.
  const double value = found->get<double>();
  // For example, 12.0 gives "12", while 12.5 fails the trunc test and keeps its own spelling. The
  // bound keeps the value inside the range a double holds exactly (about 2^53), so the cast cannot
  // change it.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15) {
    return std::to_string(static_cast<long long>(value));
  }
  return found->dump();
}

}  // namespace

std::string manifestDigest(const Json& manifest) {
  const std::string digest = core::textMember(manifest, "sha256_binaire");
  return core::lowerCase(core::trimText(digest));
}

std::string signedMessage(const Json& manifest) {
  // For example, slug "app", latest_version "2.1.0", version_code 21 and digest "ab…" give
  // "app|2.1.0|21|ab…".
  return core::textMember(manifest, "slug") + "|" + core::textMember(manifest, "latest_version") + "|" +
         versionCodeText(manifest) + "|" + manifestDigest(manifest);
}

Status verifyManifest(const Json& manifest, std::span<const std::string> signingKeys) {
  if (core::textMember(manifest, "statut_certification") != kCertifiedStatus) return Error{std::string(kNotCertified)};
  if (!isDigest(manifestDigest(manifest))) return Error{std::string(kMissingDigest)};

  const std::string signatureText = core::textMember(manifest, "signature_ed25519_v2");
  // Trimming first means whitespace around the signature does not make it read as truncated.
  const auto signature = security::decodeBase64Url(core::trimText(signatureText));
  if (!signature || signature->size() != security::kEd25519SignatureBytes) {
    return Error{std::string(kTruncatedSignature)};
  }

  const std::string message = signedMessage(manifest);
  // One key that verifies is enough. With no keys, or none of the right size, the result is
  // kRefusedSignature.
  for (const auto& keyText : signingKeys) {
    const auto key = security::decodeBase64Url(core::trimText(keyText));
    if (!key || key->size() != security::kEd25519PublicKeyBytes) continue;
    if (security::verifyEd25519(*key, message, *signature)) return Done{};
  }
  return Error{std::string(kRefusedSignature)};
}

}  // namespace lexora::updates
