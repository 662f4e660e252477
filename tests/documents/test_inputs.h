#pragma once

#include "core/schema.h"
#include "core/timestamps.h"

namespace lexora::documents {

// The clock of the tests that store or stamp records.
inline const core::TimePoint kNow = core::parseIsoTimestamp("2026-12-01T10:00:00.000Z").value();

inline const core::ModuleDefinition& module(const char* id) { return *core::moduleById(id); }

}  // namespace lexora::documents
