/*
 * Asks the maker's manifest endpoints for an update offer and turns the first usable answer into
 * the JSON the caller shows. firstManifest walks manifestEndpoints in order through
 * requestManifest, which checks the address against the manifest allow-list and each redirection
 * against the installer list. checkForUpdate then judges in a fixed order: no manifest, a manifest
 * that declines, a version that is not newer, a failed signature, and only then an offer that
 * carries the manifest.
 */
#include "updates/update_check.h"

#include "core/bounded_json.h"
#include "core/json_members.h"
#include "core/profile.h"
#include "core/versions.h"
#include "updates/update_endpoints.h"
#include "updates/update_manifest.h"

#include <optional>
#include <string>

namespace lexora::updates {

namespace {

using Json = nlohmann::json;

// The first manifest an endpoint gives as a JSON object; nullopt when every
// endpoint failed.
std::optional<Json> firstManifest(const UpdateSettings& settings) {
  for (const auto& url : manifestEndpoints(settings.makerHost, core::updateSlug(), settings.installedVersion)) {
    const auto answer = requestManifest(url, settings);
    // A refusal or transfer error, a status outside 200..299 or an empty body moves on to the next
    // endpoint.
    if (!answer || answer->status < 200 || answer->status > 299 || answer->body.empty()) continue;
    auto manifest = core::parseBoundedJson(answer->body);
    // A body that core::parseBoundedJson rejects, or that parses to something other than an
    // object, also moves on.
    if (manifest && manifest->is_object()) return manifest;
  }
  return std::nullopt;
}

}  // namespace

Result<ManifestAnswer> requestManifest(std::string_view url, const UpdateSettings& settings) {
  constexpr std::string_view kRefused = "Destination manifeste non autorisée (UNI-33).";
  // Refused before any transfer; what is fetched is the normalised spelling, not the text given.
  const auto address = allowedManifestAddress(url, settings.makerHost);
  if (!address) return Error{std::string(kRefused)};
  auto answer = fetchManifest(*address, settings.transfer, [&](std::string_view next) {
    return allowedInstallerAddress(next, settings.makerHost).has_value();
  });
  if (answer.refused) return Error{std::string(kRefused)};
  return answer;
}

Json checkForUpdate(const UpdateSettings& settings) {
  const std::string& installed = settings.installedVersion;
  // Starts as the no-connection answer, returned unchanged when no endpoint gave a manifest.
  Json outcome = {{"ok", false},           {"miseAJourDisponible", false}, {"versionActuelle", installed},
                  {"derniereVersion", ""}, {"message", kNoConnection},     {"manifesteRecu", false}};
  const auto manifest = firstManifest(settings);
  if (!manifest) return outcome;
  outcome["manifesteRecu"] = true;
  // From here "ok" means a manifest arrived; only a failed signature sets it back to false.
  outcome["ok"] = true;

  const std::string latest = core::textMember(*manifest, "latest_version");
  outcome["derniereVersion"] = latest;
  // A manifest that is not ok, or names no version, is passed on with its own message, or a
  // default saying the installed version is current.
  if (!core::flagMember(*manifest, "ok") || latest.empty()) {
    const std::string message = core::textMember(*manifest, "message");
    outcome["message"] =
        message.empty() ? "Vous utilisez déjà la dernière version certifiée (" + installed + ")." : message;
    return outcome;
  }
  // Compared before verification, so an up-to-date answer never needs the signing keys; "2.3.0"
  // against "2.3.0" compares 0 and returns here.
  if (core::compareVersions(latest, installed) <= 0) {
    outcome["message"] = "Votre application est à jour (version " + installed +
                         "). Vos données restent 100 % hors ligne.";
    return outcome;
  }
  // Only a newer version is verified; a failure keeps manifesteRecu true and reports the
  // verifier's message.
  if (const auto verified = verifyManifest(*manifest, settings.signingKeys); !verified) {
    outcome["ok"] = false;
    outcome["message"] = verified.error();
    return outcome;
  }
  outcome["miseAJourDisponible"] = true;
  // The whole manifest is handed back; installUpdate verifies it again before using it.
  outcome["manifeste"] = *manifest;
  outcome["message"] = "Nouvelle version " + latest +
                       " disponible et vérifiée. Vos données resteront intactes pendant la mise à jour.";
  return outcome;
}

}  // namespace lexora::updates
