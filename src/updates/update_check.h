#pragma once

#include "core/result.h"
#include "updates/update_settings.h"
#include "updates/update_transfer.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace lexora::updates {

inline constexpr std::string_view kNoConnection =
    "Connexion Internet indisponible pour le moment. Vous pouvez continuer à travailler normalement sans "
    "Internet et réessayer plus tard.";

// verifier_manifeste_maj_http: an address outside the manifest allow-list is
// refused before any transfer, and so is a redirection off the maker's host
// before it is followed; otherwise the answer as it came. Blocks.
Result<ManifestAnswer> requestManifest(std::string_view url, const UpdateSettings& settings);

// The maker's endpoints tried in order until one gives a JSON manifest,
// which is then judged: {ok, miseAJourDisponible, versionActuelle,
// derniereVersion, message, manifeste (when one is offered), manifesteRecu}.
// A version no newer than the installed one is answered without looking at
// the signature. Blocks.
nlohmann::json checkForUpdate(const UpdateSettings& settings);

}  // namespace lexora::updates
