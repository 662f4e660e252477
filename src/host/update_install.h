#pragma once

#include "core/timestamps.h"
#include "host/process_launcher.h"
#include "host/update_settings.h"
#include "store/record_store.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace lexora::host {

// Installs an offered update for `user`: the manifest is verified again, the
// preventive backup taken before anything is downloaded, then the package is
// downloaded, checked and started, and INSTALLATION_MAJ_VERIFIEE journalled.
// Answers {ok, cheminLocal, message}; nothing is downloaded when the manifest
// or the backup fails. Blocks.
nlohmann::json installUpdate(const nlohmann::json& manifest, const UpdateSettings& settings,
                             const ProcessLauncher& launcher, store::RecordStore& store, std::string_view user,
                             core::TimePoint now);

}  // namespace lexora::host
