/*
 * Checks the change log built for a given program version. changeLog returns one entry carrying
 * the version passed in, a fixed date, a summary and five changes. changeLogJson renders that
 * entry with version, date and categorised changes, and the tests read those fields back in order.
 */
#include "training/change_log.h"

#include <gtest/gtest.h>

namespace lexora::training {
namespace {

// The entry's version comes from the argument, so passing another version string changes only that
// field.
TEST(ChangeLog, ShipsOneVersionNumberedAsTheRunningProgram) {
  const auto versions = changeLog("2.2.0");
  ASSERT_EQ(versions.size(), 1U);
  EXPECT_EQ(versions[0].version, "2.2.0");
  EXPECT_EQ(versions[0].date, "01/12/2026");
  // rfind with position 0 tests that the summary starts with this sentence without pinning the
  // rest of it.
  EXPECT_EQ(versions[0].resume.rfind("Version complète prête à travailler sans connexion Internet", 0), 0U);
  ASSERT_EQ(versions[0].changements.size(), 5U);
}

TEST(ChangeLog, ListsThreeNewsOneImprovementAndOneFix) {
  const auto json = changeLogJson("2.1.0");
  const auto& entries = json.at(0).at("changements");
  std::vector<std::string> categories;
  // Each categorie value converts implicitly from JSON to std::string; a missing key throws
  // through at.
  for (const auto& entry : entries) categories.push_back(entry.at("categorie"));
  EXPECT_EQ(categories, (std::vector<std::string>{"Nouveautés", "Nouveautés", "Nouveautés", "Améliorations",
                                                  "Corrections"}));
  EXPECT_EQ(entries.at(4).at("texte"),
            "Le bouton Retour du téléphone ferme proprement la fenêtre ouverte sans jamais vous faire sortir "
            "brusquement de l'application.");
  EXPECT_EQ(json.at(0).at("version"), "2.1.0");
  EXPECT_EQ(json.at(0).at("date"), "01/12/2026");
}

}  // namespace
}  // namespace lexora::training
