/*
 * Checks identifiant folding and comparison against case vectors shared with the collaborator's
 * page, and against text that is not valid UTF-8, which folds to an empty string and matches
 * nothing.
 */
#include "accounts/identifiant.h"
#include "support/vectors.h"

#include <gtest/gtest.h>

namespace lexora::accounts {
namespace {

// The cases the collaborator's page is tested against as well
// (tests/vectors/identifiants.json).
TEST(Identifiant, FoldsAsTheSharedCasesSay) {
  for (const auto& c : testing::vectorGroup("identifiants.json", "fold")) {
    EXPECT_EQ(foldIdentifiant(c.at("typed").get<std::string>()), c.at("folded").get<std::string>())
        << c.at("note").get<std::string>();
  }
}

TEST(Identifiant, MatchesAsTheSharedCasesSay) {
  for (const auto& c : testing::vectorGroup("identifiants.json", "same")) {
    EXPECT_EQ(sameIdentifiant(c.at("left").get<std::string>(), c.at("right").get<std::string>()),
              c.at("same").get<bool>())
        << c.at("note").get<std::string>();
  }
}

TEST(Identifiant, TextThatIsNotUtf8NamesNoAccount) {
  EXPECT_EQ(foldIdentifiant("jean\xff"), "");
  // A NUL byte inside the string also makes it fold to empty.
  EXPECT_EQ(foldIdentifiant(std::string("jean\0dupont", 11)), "");
  // Two invalid strings are not the same identifiant, even when their bytes are identical.
  EXPECT_FALSE(sameIdentifiant("\xc3", "\xc3"));
}

}  // namespace
}  // namespace lexora::accounts
