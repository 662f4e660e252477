#pragma once

#include "core/schema.h"

#include <array>
#include <string>

namespace lexora::training {

// One question of a module's evaluation; the options are shown in this order.
struct QuizQuestion {
  std::string id;  // "q1" ... "q5"
  std::string enonce;
  std::array<std::string, 3> options;
  std::size_t bonneIndex = 0;
  std::string explication;
};

inline constexpr std::size_t kQuestionCount = 5;
inline constexpr int kPointsPerQuestion = 4;
inline constexpr int kPassMark = 14;

// The five questions of a module, built from its definition.
std::array<QuizQuestion, kQuestionCount> quizFor(const core::ModuleDefinition& module);

}  // namespace lexora::training
