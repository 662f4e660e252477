#pragma once

#include "core/timestamps.h"
#include "platform/process_launcher.h"
#include "store/record_store.h"
#include "updates/update_offer.h"
#include "updates/update_settings.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace lexora::updates {

// Installs an offered update for `user`: the manifest is verified again and
// must name the package of `offer` (its download address is not signed, and
// an older signed manifest must not bring an older version back), the
// preventive backup taken before anything is downloaded, then the package is
// downloaded, checked and started, and INSTALLATION_MAJ_VERIFIEE journalled.
// Answers {ok, cheminLocal, message}; nothing is downloaded when the manifest
// or the backup fails. Blocks.
nlohmann::json installUpdate(const nlohmann::json& manifest, const UpdateSettings& settings,
                             const VerifiedOffer& offer, const platform::ProcessLauncher& launcher, store::RecordStore& store,
                             std::string_view user, core::TimePoint now);

}  // namespace lexora::updates
