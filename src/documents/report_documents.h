#pragma once

#include "core/schema.h"
#include "documents/a4_document.h"
#include "store/journal.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::documents {

// One module and its stored records, as the synthesis counts them.
struct ModuleRecords {
  const core::ModuleDefinition& module;
  std::vector<nlohmann::json> records;
};

struct SynthesisInput {
  DocumentIdentity identity;
  std::vector<ModuleRecords> modules;  // in module order
  bool collaboratorDevice = false;     // "Équipe Wi-Fi" rather than "Local"
  std::string today;                   // JJ/MM/AAAA
};

// The indicators of a module over the records given, "<libelle> : <value>"
// joined by " · " (amounts with the currency), "—" when it has none.
std::string indicatorsText(const core::ModuleDefinition& module, const std::vector<nlohmann::json>& records,
                           std::string_view currency);

// The home report: the organisation, then one row per module with its count
// and its indicators. Training records are left out; examples count, but the
// indicators are taken on the real records unless a module has only examples.
A4Document composeSynthesis(const SynthesisInput& input, Orientation orientation);

// The journal screen lists this many of the newest entries.
inline constexpr std::size_t kJournalListedEntries = 80;

// "Chaîne SHA-256 intacte (<total> entrées)." or "Anomalie détectée à l'index <k>.".
std::string verificationMessage(const store::JournalVerification& verification);

// "2026-12-01T20:55:32.520Z" -> "2026-12-01 20:55:32".
std::string journalTime(std::string_view horodatage);

// The audit journal as printed: one row per listed entry (at most
// kJournalListedEntries, in the order given), every column left-aligned. The
// subtitle is the verification message when one was shown, else the count.
A4Document composeJournalDocument(const std::vector<nlohmann::json>& entries, const DocumentIdentity& identity,
                                  const std::optional<std::string>& verification, const std::string& today,
                                  Orientation orientation);

// The team access report: one row per account, in the order given, with the
// cells of the team screen's account table. `sharingBase` is the local
// sharing server's base address while it runs, else nullopt.
A4Document composeTeamDocument(const std::vector<nlohmann::json>& accounts, const DocumentIdentity& identity,
                               const std::optional<std::string>& sharingBase, const std::string& today,
                               Orientation orientation);

}  // namespace lexora::documents
