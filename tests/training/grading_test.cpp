/*
 * Tests gradeQuiz and the stored training results, each test on a fresh RecordStore in its own
 * temporary folder. rightAnswers builds five answers with a chosen number right, grade grades
 * module1 for a learner, and stored reads the kept result back. The cases cover the mark scale and
 * pass threshold and the messages. They also cover how the best mark, pass dates and certificate
 * reference persist across attempts, the refusal of incomplete answers, and keying results by
 * learner name. Stored rows that parseResult rejects are treated as absent and replaced by the
 * next grading.
 */
#include "training/training_results.h"

#include "core/dates.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>

namespace lexora::training {
namespace {

using namespace std::chrono_literals;

// Noon UTC of a day, one day and some milliseconds apart, so that the
// reference digits and the dates tell the attempts apart.
const core::TimePoint kFirstDay = core::TimePoint(std::chrono::sys_days(std::chrono::year_month_day(
                                                      std::chrono::year(2026), std::chrono::month(3), std::chrono::day(2)))) +
                                  12h + 4821ms;
// The expected references end in 4821, the millisecond part added to kFirstDay, and kSecondDay's
// extra 1234 ms keeps its milliseconds different.
const core::TimePoint kSecondDay = kFirstDay + 24h + 1234ms;

// The first count answers are right and the rest are option 2. For example, count 3 gives {0, 1,
// 1, 2, 2}, worth 12 points.
QuizAnswers rightAnswers(int count) {
  // The right options are 0, 1, 1, 0, 1; a wrong one is 2 everywhere.
  const std::array<std::size_t, 5> right = {0, 1, 1, 0, 1};
  QuizAnswers answers;
  for (int i = 0; i < 5; ++i) answers[static_cast<std::size_t>(i)] = i < count ? right[static_cast<std::size_t>(i)] : 2;
  return answers;
}

class GradingTest : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp stops the test before its body runs, so store is non-null inside
  // every test.
  void SetUp() override {
    auto opened = store::RecordStore::open(dir.path());
    ASSERT_TRUE(opened.ok()) << opened.error();
    store = std::move(opened).value();
  }

  // On failure it records a non-fatal error and returns a default Grading, so the test goes on to
  // its own checks.
  Grading grade(std::string_view learner, int right, core::TimePoint when) {
    auto grading = gradeQuiz(*store, learner, module(), rightAnswers(right), when);
    EXPECT_TRUE(grading.ok()) << (grading.ok() ? "" : grading.error());
    return grading.ok() ? std::move(grading).value() : Grading{};
  }

  // Reads module1's result; a read error and a missing result both come back as nullopt after the
  // read error is recorded.
  std::optional<TrainingResult> stored(std::string_view learner) {
    auto result = readResult(*store, learner, "module1");
    EXPECT_TRUE(result.ok());
    return result.ok() ? *result : std::nullopt;
  }

  static const core::ModuleDefinition& module() { return *core::moduleById("module1"); }

  // dir is declared before store, so the store is destroyed first, while its folder still exists.
  lexora::testing::TempDir dir;
  std::unique_ptr<store::RecordStore> store;
};

// Each case opens its own store because the best mark is kept. With a shared store, a later, lower
// case would read an earlier, higher mark.
TEST_F(GradingTest, MarkIsFourPointsPerRightAnswerWithPassAtFourteen) {
  struct Case {
    int right;
    int mark;
    bool passed;
  };
  // Four points per right answer against a threshold of 14: 4 right gives 16 and passes, 3 right
  // gives 12 and fails.
  for (const Case c : {Case{5, 20, true}, Case{4, 16, true}, Case{3, 12, false}, Case{0, 0, false}}) {
    lexora::testing::TempDir own;
    auto opened = store::RecordStore::open(own.path());
    ASSERT_TRUE(opened.ok());
    auto grading = gradeQuiz(**opened, "Me Nkounkou", module(), rightAnswers(c.right), kFirstDay);
    ASSERT_TRUE(grading.ok());
    EXPECT_EQ(grading->result.note, c.mark) << c.right;
    EXPECT_EQ(grading->result.reussi, c.passed) << c.right;
  }
}

TEST_F(GradingTest, MessagesTellTheNewMark) {
  const std::string name(module().nom);
  EXPECT_EQ(grade("Me Nkounkou", 4, kFirstDay).message,
            "Évaluation réussie pour « " + name +
                " » : 16/20 (4/5 bonnes réponses). Certificat et corrigé officiels débloqués !");
  // The failure message reports this attempt's 8/20 even though the kept result stays at 16.
  EXPECT_EQ(grade("Me Nkounkou", 2, kSecondDay).message,
            "Note obtenue : 8/20 (2/5). Le seuil requis est de 14/20 — relisez le sujet ou le guide et réessayez.");
  // The best mark stays, and with it the pass.
  const auto result = stored("Me Nkounkou");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->note, 16);
  EXPECT_TRUE(result->reussi);
  EXPECT_EQ(result->dateReussite, core::businessDate(kFirstDay));
}

TEST_F(GradingTest, FirstFailedAttemptFixesTheReferenceAndThePassSetsTheDates) {
  // The first attempt already fixes the reference, though it fails; the pass dates stay empty
  // until a pass.
  const Grading failed = grade("Me Nkounkou", 3, kFirstDay);
  EXPECT_EQ(failed.result.reference, "CERT-LEX-MODULE1-4821");
  EXPECT_FALSE(failed.result.dateReussite);
  EXPECT_FALSE(failed.result.dateDelivrance);

  // Both the pass date and the delivery date take the business date of the first passing attempt.
  const Grading passed = grade("Me Nkounkou", 5, kSecondDay);
  EXPECT_EQ(passed.result.reference, "CERT-LEX-MODULE1-4821");
  EXPECT_EQ(passed.result.dateReussite, core::businessDate(kSecondDay));
  EXPECT_EQ(passed.result.dateDelivrance, core::businessDate(kSecondDay));

  // A later pass changes neither.
  const Grading again = grade("Me Nkounkou", 4, kSecondDay + 48h);
  EXPECT_EQ(again.result.note, 20);
  EXPECT_EQ(again.result.dateReussite, core::businessDate(kSecondDay));
  EXPECT_EQ(again.result.reference, "CERT-LEX-MODULE1-4821");
}

TEST_F(GradingTest, MissingAnswerChangesNothing) {
  QuizAnswers answers = rightAnswers(5);
  // Clearing one answer makes grading refuse with the count of questions, and nothing is written.
  answers[3].reset();
  const auto grading = gradeQuiz(*store, "Me Nkounkou", module(), answers, kFirstDay);
  ASSERT_FALSE(grading.ok());
  EXPECT_EQ(grading.error(), "Répondez à l'ensemble des 5 questions avant de valider votre évaluation.");
  EXPECT_FALSE(stored("Me Nkounkou"));
}

TEST_F(GradingTest, ResultsAreKeptByFullName) {
  // Two accounts of the same full name are one learner.
  grade("Me Nkounkou", 4, kFirstDay);
  const auto shared = readResults(*store, "Me Nkounkou");
  ASSERT_TRUE(shared.ok());
  ASSERT_EQ(shared->size(), 1u);
  // A result's id joins the learner's full name and the module id with "::".
  EXPECT_EQ(shared->front().id, "Me Nkounkou::module1");
  const auto other = readResults(*store, "Me Mavoungou");
  ASSERT_TRUE(other.ok());
  EXPECT_TRUE(other->empty());
}

// Each damaged row is written straight to the store under the good row's id, replacing whatever
// the previous loop pass stored. It must fail parseResult and read back as absent.
TEST_F(GradingTest, DamagedRowCountsAsAbsent) {
  struct Case {
    const char* what;
    nlohmann::json row;
  };
  const nlohmann::json good = {{"id", "Me Nkounkou::module1"}, {"apprenant_id", "Me Nkounkou"},
                               {"module_id", "module1"},       {"etat", "reussi"},
                               {"note", 18},                   {"reference", "CERT-LEX-MODULE1-0001"}};
  // Copies the good row with one key replaced, so each case differs from a parsable row by exactly
  // one field.
  const auto changed = [&](const char* key, const nlohmann::json& value) {
    nlohmann::json row = good;
    row[key] = value;
    return row;
  };
  nlohmann::json noReference = good;
  noReference.erase("reference");
  const Case cases[] = {{"mark as text", changed("note", "18")},
                        {"mark above 20", changed("note", 40)},
                        {"unknown state", changed("etat", "valide")},
                        {"date as number", changed("date_reussite", 1)},
                        {"id of another learner", changed("apprenant_id", "Me Mavoungou")},
                        {"reference missing", noReference}};
  for (const Case& c : cases) {
    const nlohmann::json& row = c.row;
    ASSERT_TRUE(store->writeSystemRows({{"formation", "Me Nkounkou::module1", row}}).ok());
    EXPECT_FALSE(parseResult(row)) << c.what;
    EXPECT_FALSE(stored("Me Nkounkou")) << c.what;
    // Graded afresh: a new reference, the new mark only.
    const Grading grading = grade("Me Nkounkou", 3, kFirstDay);
    EXPECT_EQ(grading.result.note, 12) << c.what;
    EXPECT_EQ(grading.result.reference, "CERT-LEX-MODULE1-4821") << c.what;
  }
  // The unchanged row parses, so each rejection above comes from its single altered field.
  EXPECT_TRUE(parseResult(good));
}

}  // namespace
}  // namespace lexora::training
