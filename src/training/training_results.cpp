/*
 * Stores and reads a learner's evaluation results in the "formation" table, one row per learner
 * and module under the id "<learner>::<module>". parseResult and resultToJson convert between rows
 * and TrainingResult, rejecting any row that breaks the id rule, the mark range or the two known
 * states. gradeQuiz marks a set of answers and, inside one store write, merges the mark into the
 * stored row, keeping the best. The read functions return only rows that parse and belong to the
 * asked learner and module.
 */
#include "training/training_results.h"

#include "core/dates.h"
#include "core/profile.h"
#include "training/quiz.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace lexora::training {

namespace {

constexpr std::string_view kTable = "formation";

// Absent or null reads as none; any other non-string clears valid, so the caller can finish
// building the result and then drop the whole row.
std::optional<std::string> optionalText(const nlohmann::json& row, const char* key, bool& valid) {
  const auto found = row.find(key);
  if (found == row.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) {
    valid = false;
    return std::nullopt;
  }
  return found->get<std::string>();
}

// The clock's last four millisecond digits, zero-padded: 1234567 ms gives "4567" and 42 gives
// "0042"; adding 10000 before the second modulo keeps times before the epoch positive, so -3 gives
// "9997".
std::string lastFourDigits(core::TimePoint now) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04lld", static_cast<long long>(((ms % 10000) + 10000) % 10000));
  return digits;
}

}  // namespace

// Only ASCII letters are raised; every other byte, accented letters included, is kept.
std::string moduleCode(std::string_view moduleId) {
  std::string upper(moduleId);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The row id; parseResult requires a row's id to equal this for its own learner and module.
std::string resultId(std::string_view learner, std::string_view moduleId) {
  return std::string(learner) + "::" + std::string(moduleId);
}

std::optional<TrainingResult> parseResult(const nlohmann::json& row) {
  if (!row.is_object()) return std::nullopt;
  // Points at the member's string, or null when absent or not a string; the pointers stay valid
  // while row lives.
  const auto text = [&](const char* key) -> const std::string* {
    const auto found = row.find(key);
    return found != row.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
  };
  const std::string* id = text("id");
  const std::string* learner = text("apprenant_id");
  const std::string* moduleId = text("module_id");
  const std::string* state = text("etat");
  const std::string* reference = text("reference");
  const auto note = row.find("note");
  if (!id || !learner || !moduleId || !state || !reference || note == row.end() || !note->is_number()) {
    return std::nullopt;
  }
  // The negated test also rejects NaN; the mark is then truncated, so 15.8 reads 15.
  const double mark = note->get<double>();
  if (!(mark >= 0 && mark <= 20) || *id != resultId(*learner, *moduleId) ||
      (*state != "reussi" && *state != "en_cours")) {
    return std::nullopt;
  }
  bool valid = true;
  // reussi comes from the state text, not from the mark.
  TrainingResult result{.id = *id,
                        .apprenantId = *learner,
                        .moduleId = *moduleId,
                        .reussi = *state == "reussi",
                        .note = static_cast<int>(mark),
                        .dateReussite = optionalText(row, "date_reussite", valid),
                        .dateDelivrance = optionalText(row, "date_delivrance", valid),
                        .reference = *reference};
  if (!valid) return std::nullopt;
  return result;
}

nlohmann::json resultToJson(const TrainingResult& result) {
  nlohmann::json row = {{"id", result.id},
                        {"apprenant_id", result.apprenantId},
                        {"module_id", result.moduleId},
                        {"etat", result.reussi ? "reussi" : "en_cours"},
                        {"note", result.note},
                        {"reference", result.reference}};
  // Absent dates are left out, which parseResult reads back as none.
  if (result.dateReussite) row["date_reussite"] = *result.dateReussite;
  if (result.dateDelivrance) row["date_delivrance"] = *result.dateDelivrance;
  return row;
}

Result<std::vector<TrainingResult>> readResults(store::RecordStore& store, std::string_view learner) {
  auto rows = store.readAll(kTable);
  if (!rows) return rows.failure();
  std::vector<TrainingResult> results;
  for (const nlohmann::json& row : *rows) {
    auto result = parseResult(row);
    // Rows that do not parse are skipped silently instead of failing the whole read.
    if (result && result->apprenantId == learner) results.push_back(std::move(*result));
  }
  return results;
}

namespace {

// The learner's result for the module in the row stored under its id.
std::optional<TrainingResult> resultFromRow(const std::optional<nlohmann::json>& row, std::string_view learner,
                                            std::string_view moduleId) {
  if (!row) return std::nullopt;
  auto result = parseResult(*row);
  // Drops a row stored under this id that names another learner or module.
  if (result && (result->apprenantId != learner || result->moduleId != moduleId)) result.reset();
  return result;
}

}  // namespace

Result<std::optional<TrainingResult>> readResult(store::RecordStore& store, std::string_view learner,
                                                 std::string_view moduleId) {
  // A missing row is a success with an empty result; only a store failure fails.
  auto row = store.readOne(kTable, resultId(learner, moduleId));
  if (!row) return row.failure();
  return resultFromRow(*row, learner, moduleId);
}

// Unlike the default in moduleCertificate, this reference ends in four clock digits.
std::string certificateReference(std::string_view moduleId, core::TimePoint now) {
  return "CERT-" + std::string(core::appProfile().codeCourt) + "-" + moduleCode(moduleId) + "-" +
         lastFourDigits(now);
}

std::string diplomaReference(core::TimePoint now) {
  return "DIPL-" + std::string(core::appProfile().codeCourt) + "-" + lastFourDigits(now);
}

Result<Grading> gradeQuiz(store::RecordStore& store, std::string_view learner, const core::ModuleDefinition& module,
                          const QuizAnswers& answers, core::TimePoint now) {
  // Any unanswered question refuses grading before anything is read or written.
  if (std::any_of(answers.begin(), answers.end(), [](const auto& answer) { return !answer.has_value(); })) {
    return Error{"Répondez à l'ensemble des 5 questions avant de valider votre évaluation."};
  }
  const auto questions = quizFor(module);
  int right = 0;
  for (std::size_t i = 0; i < kQuestionCount; ++i) {
    if (*answers[i] == questions[i].bonneIndex) ++right;
  }
  // 0 to 5 right answers give 0 to 20 in steps of 4; 3 right give 12, so passing needs at least 4
  // right (16).
  const int mark = right * kPointsPerQuestion;

  Grading grading;
  // Reading and writing in one session lets the merge see the very row it replaces.
  const Status stored = store.write([&](store::StoreSession& session) -> Status {
    const auto previous = resultFromRow(session.readOne(kTable, resultId(learner, module.id)), learner, module.id);
    TrainingResult& result = grading.result;
    if (previous) result = *previous;
    result.id = resultId(learner, module.id);
    result.apprenantId = std::string(learner);
    result.moduleId = std::string(module.id);
    // The stored mark never goes down: a previous 16 and a new 8 keep 16.
    result.note = std::max(result.note, mark);
    // A reference, once given, is kept across attempts.
    if (result.reference.empty()) result.reference = certificateReference(module.id, now);
    result.reussi = result.note >= kPassMark;
    if (result.reussi) {
      const std::string today = core::businessDate(now);
      // Dates are set only the first time the result passes and kept afterwards.
      if (!result.dateReussite) result.dateReussite = today;
      if (!result.dateDelivrance) result.dateDelivrance = today;
    }
    store::WriteBatch batch;
    batch.put(kTable, result.id, resultToJson(result));
    session.apply(batch);
    return Done{};
  });
  if (!stored) return stored.failure();

  // The message reports this attempt's mark, not the kept best, so after a 16 a new 8 reads as
  // failed while grading.result stays passed.
  const std::string marked = std::to_string(mark) + "/20";
  grading.message = mark >= kPassMark
                        ? "Évaluation réussie pour « " + std::string(module.nom) + " » : " + marked + " (" +
                              std::to_string(right) + "/5 bonnes réponses). Certificat et corrigé officiels débloqués !"
                        : "Note obtenue : " + marked + " (" + std::to_string(right) +
                              "/5). Le seuil requis est de 14/20 — relisez le sujet ou le guide et réessayez.";
  return grading;
}

}  // namespace lexora::training
