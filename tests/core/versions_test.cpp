/*
 * Tests compareVersions on the shared cases in both argument orders, which must give opposite
 * signs, and on parts mixing in letters or too long for any built-in integer.
 */
#include "core/versions.h"
#include "support/vectors.h"

#include <gtest/gtest.h>

namespace lexora::core {
namespace {

// The cases the interface's compareVersions runs too.
TEST(CompareVersions, SharedVectors) {
  for (const auto& item : lexora::testing::vectorGroup("versions.json", "cases")) {
    const std::string a = item.at("a");
    const std::string b = item.at("b");
    const int expected = item.at("attendu");
    EXPECT_EQ(compareVersions(a, b), expected) << a << " vs " << b;
    EXPECT_EQ(compareVersions(b, a), -expected) << b << " vs " << a;
  }
}

TEST(CompareVersions, PartsAreDigitsOnlyAndHugeOnesStayOrdered) {
  // A part holding a letter compares here as if it were 0, so 2.1a ties with 2.0.
  EXPECT_EQ(compareVersions("2.1a", "2.0"), 0);
  EXPECT_EQ(compareVersions("99999999999999999999999", "99999999999999999"), 1);
  EXPECT_EQ(compareVersions("3.99999999999999999999999", "3.1"), 1);
}

}  // namespace
}  // namespace lexora::core
