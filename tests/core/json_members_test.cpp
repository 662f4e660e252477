/*
 * Tests readJsonMembers, which pulls the members named in a key list out of a JSON object text
 * into a same-sized array, and textMember and flagMember, which read one typed member from a
 * stored row. String members come back unescaped, other values as their raw text and absent keys
 * as empty strings. Malformed, trailing or non-object input makes the reader return false.
 */
#include "core/json_members.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <array>

namespace lexora::core {
namespace {

// Position i of kKeys fills position i of each values array.
constexpr std::array<std::string_view, 3> kKeys = {"a", "b", "c"};

struct Case {
  const char* json;
  bool ok;
  std::array<const char*, 3> expected;
};

TEST(ReadJsonMembers, ReadsStringsAndRawValues) {
  const Case cases[] = {
      {R"({"a":"x","b":"y","c":"z"})", true, {"x", "y", "z"}},
      {R"( { "c" : "z" , "a" : "x" } )", true, {"x", "", "z"}},
      {R"({"a":"d\u00e9j\u00e0 \"cit\u00e9\" \\ \/ \n","b":"é|ü"})", true, {"déjà \"cité\" \\ / \n", "é|ü", ""}},
      {R"({"a":"\ud83d\ude00"})", true, {"😀", "", ""}},
      {R"({"x":{"a":"inner","n":[1,"]}"]},"a":12,"b":true,"c":null})", true, {"12", "true", "null"}},
      {R"({"a":[1,2],"b":{"k":"v"}})", true, {"[1,2]", R"({"k":"v"})", ""}},
      {R"({})", true, {"", "", ""}},
      {R"({"a":"x")", false, {}},
      {R"({"a":"x"} trailing)", false, {}},
      {R"({"a":"\q"})", false, {}},
      {R"({"a":"\ud83d"})", false, {}},
      {R"(["a","x"])", false, {}},
      {R"({"a" "x"})", false, {}},
      {"", false, {}},
  };
  // Values are compared only for accepted input, and ASSERT stops at the first wrong verdict.
  for (const auto& c : cases) {
    std::array<std::string, 3> values;
    ASSERT_EQ(readJsonMembers(c.json, kKeys, values), c.ok) << c.json;
    if (!c.ok) continue;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(values[i], c.expected[i]) << c.json << " " << kKeys[i];
  }
}

TEST(ReadJsonMembers, AgreesWithAFullParserOnWrittenObjects) {
  const nlohmann::json object = {{"a", "ligne 1\nligne 2\t\u0001"}, {"b", "Maître « é »"}, {"c", ""}};
  std::array<std::string, 3> values;
  ASSERT_TRUE(readJsonMembers(object.dump(), kKeys, values));
  EXPECT_EQ(values[0], object["a"]);
  EXPECT_EQ(values[1], object["b"]);
  EXPECT_EQ(values[2], object["c"]);
}

// Hand-edited rows: a member of another type reads as absent, never throws.
TEST(StoredMembers, AreReadByType) {
  struct Case {
    nlohmann::json row;
    std::string text;
    bool flag;
  };
  // The string "true" is text, not a flag, and the member must sit at the top level of an object
  // row.
  const Case cases[] = {
      {{{"m", "oui"}}, "oui", false},
      {{{"m", true}}, "", true},
      {{{"m", false}}, "", false},
      {{{"m", 1}}, "", false},
      {{{"m", "true"}}, "true", false},
      {{{"m", nullptr}}, "", false},
      {{{"m", {{"m", true}}}}, "", false},
      {{{"autre", true}}, "", false},
      {nlohmann::json::array({"m", true}), "", false},
      {"m", "", false},
      {nullptr, "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textMember(c.row, "m"), c.text) << c.row;
    EXPECT_EQ(flagMember(c.row, "m"), c.flag) << c.row;
  }
}

}  // namespace
}  // namespace lexora::core
