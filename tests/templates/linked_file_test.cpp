/*
 * Checks how linkedFileRecord finds the case file that a record of another module points to. Three
 * case files are saved in a fresh store, the last one flagged as training data. Each case then
 * pairs a module and a record with the client name the found file must carry, or with none. The
 * cases show that a reference must stand as a whole word, so a shorter reference that prefixes a
 * longer one finds nothing. They also show that a training file is found only when the record
 * itself carries est_formation.
 */
#include "support/temp_dir.h"
#include "templates/linked_file.h"

#include <gtest/gtest.h>

namespace lexora::templates {
namespace {

TEST(LinkedFileTest, TheFileWhoseReferenceStandsAsAWholeWordOfTheSameMode) {
  testing::TempDir folder;
  auto opened = store::RecordStore::open(folder.path() / "donnees");
  ASSERT_TRUE(opened) << opened.failure().message;
  store::RecordStore& store = **opened;
  // The first two references differ only by a trailing digit, so each must match exactly and not
  // as a prefix of the other.
  for (const auto& [reference, client, training] :
       {std::tuple{"DOS-LEX-2026-010", "Mme Longue Référence", false}, std::tuple{"DOS-LEX-2026-01", "M. Serge Mabiala", false},
        std::tuple{"DOS-LEX-2026-02", "Mme Entraînement", true}}) {
    ASSERT_TRUE(store.save("dossiers_cabinet", {{"code_dossier", reference}, {"client_nom", client}}, "Maître", training));
  }
  struct Case {
    std::string_view moduleId;
    nlohmann::json record;
    std::optional<std::string> client;
  };
  // Cases read, in order: a reference followed by other text, the longer reference after the
  // client name, a bare prefix of several references, a training reference from a non-training
  // record, the same with est_formation, and a field module3 does not treat as a file link.
  const std::vector<Case> cases = {
      {"module2", {{"dossier_ref", "DOS-LEX-2026-01 · M. Mabiala"}}, "M. Serge Mabiala"},
      {"module4", {{"client_dossier", "M. Serge Mabiala · DOS-LEX-2026-010"}}, "Mme Longue Référence"},
      {"module5", {{"dossier_concerne", "DOS-LEX-2026-0"}}, std::nullopt},
      {"module5", {{"dossier_concerne", "DOS-LEX-2026-02"}}, std::nullopt},
      {"module5", {{"dossier_concerne", "DOS-LEX-2026-02"}, {"est_formation", true}}, "Mme Entraînement"},
      {"module3", {{"observations", "DOS-LEX-2026-01"}}, std::nullopt},
  };
  for (const Case& test : cases) {
    // The result has two layers: the outer one fails only on an error, and the inner optional is
    // empty when no file matches, which is what the nullopt cases expect.
    const auto linked = linkedFileRecord(store, *core::moduleById(test.moduleId), test.record);
    ASSERT_TRUE(linked) << linked.failure().message;
    EXPECT_EQ(linked->has_value() ? std::optional<std::string>((**linked)["client_nom"].get<std::string>()) : std::nullopt,
              test.client)
        << test.record.dump();
  }
}

}  // namespace
}  // namespace lexora::templates
