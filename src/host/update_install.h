#pragma once

#include "core/timestamps.h"
#include "host/process_launcher.h"
#include "host/update_offer.h"
#include "host/update_settings.h"
#include "store/record_store.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace lexora::host {

// Installs an offered update for `user`: the manifest is verified again and
// must name the package of `offer` (its download address is not signed, and
// an older signed manifest must not bring an older version back), the
// preventive backup taken before anything is downloaded, then the package is
// downloaded, checked and started, and INSTALLATION_MAJ_VERIFIEE journalled.
// Answers {ok, cheminLocal, message}; nothing is downloaded when the manifest
// or the backup fails. Blocks.
nlohmann::json installUpdate(const nlohmann::json& manifest, const UpdateSettings& settings,
                             const VerifiedOffer& offer, const ProcessLauncher& launcher, store::RecordStore& store,
                             std::string_view user, core::TimePoint now);

}  // namespace lexora::host
