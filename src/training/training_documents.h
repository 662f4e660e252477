#pragma once

#include "core/schema.h"
#include "documents/a4_document.h"

#include <optional>
#include <string>

namespace lexora::training {

enum class TrainingNature { Sujet, Corrige };

std::optional<TrainingNature> parseTrainingNature(std::string_view name);  // "sujet", "corrige"

// The printable subject or answer key of a module's evaluation: no table,
// not signable. The answer key shows the stored mark, 14 when there is none.
documents::A4Document trainingDocument(TrainingNature nature, const core::ModuleDefinition& module,
                                       const std::string& learner, std::optional<int> storedMark,
                                       documents::DocumentIdentity identity, const std::string& today,
                                       documents::Orientation orientation);

// "sujet-<module id>-lex.pdf" or "corrige-<module id>-lex.pdf".
std::string trainingFileName(TrainingNature nature, std::string_view moduleId);

}  // namespace lexora::training
