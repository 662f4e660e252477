#pragma once

#include "core/result.h"
#include "core/schema.h"
#include "core/timestamps.h"
#include "documents/certificate.h"
#include "store/record_store.h"

#include <optional>
#include <string>

namespace lexora::training {

// A module's certificate from the learner's stored row: its mark (16 when
// none), its dates (today when none), its reference ("CERT-<codeCourt>-<MODULE
// ID>" when none).
Result<documents::Certificate> moduleCertificate(store::RecordStore& store, const std::string& learner,
                                                 const core::ModuleDefinition& module,
                                                 documents::Orientation orientation, core::TimePoint now);

// The diploma, dated today, once every module is passed. `reference` is the
// one the viewer showed ("DIPL-<codeCourt>-<4 digits>"); absent or of another
// form, a new one is made.
Result<documents::Certificate> diploma(store::RecordStore& store, const std::string& learner,
                                       const std::optional<std::string>& reference,
                                       documents::Orientation orientation, core::TimePoint now);

}  // namespace lexora::training
