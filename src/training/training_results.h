#pragma once

#include "core/result.h"
#include "core/schema.h"
#include "core/timestamps.h"
#include "store/record_store.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace lexora::training {

// One row of the store's `formation` table: a learner's best result in one
// module. It only ever improves.
struct TrainingResult {
  std::string id;  // "<apprenant_id>::<module id>"
  std::string apprenantId;
  std::string moduleId;
  bool reussi = false;  // etat "reussi", else "en_cours"
  int note = 0;         // best mark, 0..20
  std::optional<std::string> dateReussite;
  std::optional<std::string> dateDelivrance;
  std::string reference;
};

std::string resultId(std::string_view learner, std::string_view moduleId);

// The row read back; nullopt for a row of another shape (damaged or
// hand-edited), which then counts as absent.
std::optional<TrainingResult> parseResult(const nlohmann::json& row);
nlohmann::json resultToJson(const TrainingResult& result);

// The learner's stored rows, one per module at most.
Result<std::vector<TrainingResult>> readResults(store::RecordStore& store, std::string_view learner);
Result<std::optional<TrainingResult>> readResult(store::RecordStore& store, std::string_view learner,
                                                 std::string_view moduleId);

// A module id as references print it: "module1" -> "MODULE1" (ids are ASCII).
std::string moduleCode(std::string_view moduleId);

// "CERT-<codeCourt>-<MODULE ID>-<last 4 digits of the time in ms>".
std::string certificateReference(std::string_view moduleId, core::TimePoint now);
// "DIPL-<codeCourt>-<4 digits>", made anew at each opening.
std::string diplomaReference(core::TimePoint now);

// The chosen option per question, by question order; nullopt when unanswered.
using QuizAnswers = std::array<std::optional<std::size_t>, 5>;

struct Grading {
  TrainingResult result;
  std::string message;
};

// Marks the answers (4 points a right one), keeps the best mark, the first
// reference and the first pass dates, and stores the row. Fewer than five
// answers change nothing and fail with the message asking for all of them.
Result<Grading> gradeQuiz(store::RecordStore& store, std::string_view learner, const core::ModuleDefinition& module,
                          const QuizAnswers& answers, core::TimePoint now);

}  // namespace lexora::training
