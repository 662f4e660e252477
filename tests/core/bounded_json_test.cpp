/*
 * Checks two depth guards: nestsWithin counts bracket and brace nesting while skipping text inside
 * JSON strings, and parseBoundedJson returns an empty optional for input nested deeper than
 * kMaxJsonDepth or otherwise unparsable, such as truncated, empty, invalid UTF-8 or out-of-range
 * numbers.
 */
#include "core/bounded_json.h"

#include <gtest/gtest.h>

#include <string>

namespace lexora::core {
namespace {

// nestedArrays(3) gives "[[[]]]", exactly three levels deep, so kMaxJsonDepth and kMaxJsonDepth +
// 1 sit on both sides of the limit.
std::string nestedArrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(BoundedJson, NestingIsCountedOutsideStringsOnly) {
  struct Case {
    std::string text;
    std::size_t maxDepth;
    bool within;
  };
  // Escaped quotes and an escaped backslash must neither end nor prolong a string, and brackets
  // after an unterminated quote are not counted.
  const Case cases[] = {
      {"{}", 1, true},
      {R"({"a":[1]})", 1, false},
      {R"({"a":[1]})", 2, true},
      {R"([{"a":"[[[[{{{{"}])", 2, true},
      {R"(["\"[[[", "\\", [[]]])", 3, true},
      {R"(["\"[[[", "\\", [[]]])", 2, false},
      {R"([[]],[[]],[[]])", 2, true},
      {"]]]]" + nestedArrays(3), 3, true},
      {nestedArrays(kMaxJsonDepth), kMaxJsonDepth, true},
      {nestedArrays(kMaxJsonDepth + 1), kMaxJsonDepth, false},
      {"[\"unterminated [[[[", 1, true},
  };
  for (const auto& c : cases) EXPECT_EQ(nestsWithin(c.text, c.maxDepth), c.within) << c.text.substr(0, 60);
}

TEST(BoundedJson, DeepDocumentsAreRefusedBeforeTheyAreBuilt) {
  struct Case {
    std::string text;
    bool parsed;
  };
  const Case cases[] = {
      {R"({"structure":{"niveaux":["a"]}})", true},
      {nestedArrays(kMaxJsonDepth), true},
      {nestedArrays(kMaxJsonDepth + 1), false},
      {R"({"structure":)" + nestedArrays(200'000) + "}", false},
      {std::string(100'000, '{'), false},
      {R"({"a":)", false},
      {"", false},
      {"{\"a\":\"\xff\"}", false},
      {R"({"a":1e400})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parseBoundedJson(c.text).has_value(), c.parsed) << c.text.substr(0, 60);
  // A successful result equals what nlohmann::json::parse builds, a "[" inside a string included.
  EXPECT_EQ(parseBoundedJson(R"([1,"[",{"a":null}])"), nlohmann::json::parse(R"([1,"[",{"a":null}])"));
}

}  // namespace
}  // namespace lexora::core
