/*
 * Tests plainRecordId, which takes a stored record's id straight from its text only when that text
 * is exactly what the general path would produce. That means parsing and dumping it again gives
 * the same bytes, checkRecordShape accepts it, and storedRecordVersion reads a version. Any other
 * text yields nullopt and is left to the general path of parsing and checking.
 */
#include "core/record_checks.h"
#include "core/record_text_check.h"
#include "core/module_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lexora::core {
namespace {

using Json = nlohmann::json;

TEST(PlainRecordText, StoredTextsAreTakenAsTheyStand) {
  const struct {
    std::string text;
    std::string_view id;
  } cases[] = {
      {R"({"client_dossier":"Mme Hélène Dupré","id":"c1"})", "c1"},
      {R"({"id":"c2","observations":"ligne 1\nligne 2 \"citée\" \\ \t fin"})", "c2"},
      {R"({"id":"c3","montant_attendu":-999999999999999,"montant_verse":1250.5,"reste_a_payer":1.8e+15})", "c3"},
      {R"({"est_exemple":false,"id":"c4","montant_verse":null,"version_enregistrement":12})", "c4"},
      {R"({"id":"c5","montant_attendu":"1 250,50","statut":"Soldé 🙂"})", "c5"},
      {R"({"id":"c6","version_enregistrement":null,"x":0.1,"y":0})", "c6"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plainRecordId(agreements(), c.text), c.id) << c.text;
    // What the general path would check and store.
    const Json parsed = Json::parse(c.text);
    EXPECT_TRUE(checkRecordShape(agreements(), parsed).ok()) << c.text;
    EXPECT_TRUE(storedRecordVersion(parsed).has_value()) << c.text;
    // Byte equality with dump means keys come in sorted order with no spaces, non-ASCII characters
    // are written raw, and numbers appear in the form dump itself writes.
    EXPECT_EQ(parsed.dump(), c.text);
  }
}

TEST(PlainRecordText, AnythingElseIsLeftToTheGeneralPath) {
  const std::string cases[] = {
      // Refused by the record checks.
      "[1]", "{}", R"({"client_dossier":"sans id"})", R"({"id":""})", R"({"id":7})",
      R"({"id":")" + std::string(kMaxRecordIdBytes + 1, 'i') + R"("})",
      R"({"id":"c","observations":{"a":1}})", R"({"id":"c","observations":[1]})",
      R"({"id":"c","montant_attendu":1000000000000000})", R"({"id":"c","montant_attendu":-1e+15})",
      R"({"id":"c","montant_attendu":"2 000 000 000 000 000"})",
      R"({"id":"c","version_enregistrement":0})", R"({"id":"c","version_enregistrement":-1})",
      R"({"id":"c","version_enregistrement":"3"})", R"({"id":"c","version_enregistrement":true})",
      R"({"id":"c","observations":")" + std::string(kMaxRecordTextBytes + 1, 'x') + R"("})",
      R"({"id":"c",")" + std::string(kMaxRecordKeyBytes + 1, 'k') + R"(":1})",
      // Not JSON.
      R"({"id":"c")", R"({"id":"c"} )", R"({"id":"c",})", "{\"id\":\"c\",\"x\":\"\x01\"}",
      "{\"id\":\"c\",\"x\":\"\xC3(\"}", "{\"id\":\"c\",\"x\":\"\xC0\xAF\"}", "{\"id\":\"c\",\"x\":\"\xED\xA0\x80\"}",
      R"({"id":"c","x":01})", R"({"id":"c","x":1.})", R"({"id":"c","x":tru})",
      // JSON, but not as the store writes it.
      R"({"id": "c"})", R"({"id":"c","client_dossier":"x"})", R"({"id":"c","id":"d"})",
      R"({"id":"c","x":"\u00e9"})", R"({"id":"c","x":"a\/b"})", R"({"id":"c","x":-0})",
      R"({"id":"c","x":1.50})", R"({"id":"c","x":1E3})", R"({"id":"c","x":1234567890123456})",
      R"({"id":"c\n"})", R"({"id":"c","version_enregistrement":2.0})",
  };
  for (const auto& text : cases) EXPECT_EQ(plainRecordId(agreements(), text), std::nullopt) << text.substr(0, 80);
  std::string many = R"({"id":"c")";
  // The id plus kMaxRecordMembers more members is one over the member limit. Numbering from 1000
  // keeps every added key the same length, so they stay in sorted order after id.
  for (std::size_t i = 0; i < kMaxRecordMembers; ++i) many += ",\"m" + std::to_string(1000 + i) + "\":1";
  EXPECT_EQ(plainRecordId(agreements(), many + "}"), std::nullopt);
}

// Whatever one changed or missing character does to a stored text, a text
// taken as it stands is one the general path would accept and store alike.
TEST(PlainRecordText, WhatIsTakenIsWhatTheGeneralPathWouldStore) {
  const std::string stored =
      R"({"client_dossier":"Étude \"A\"\n","id":"c1","montant_attendu":1500,"montant_verse":12.5,)"
      R"("reste_a_payer":-3,"statut":null,"version_enregistrement":7})";
  ASSERT_TRUE(plainRecordId(agreements(), stored).has_value());
  std::vector<std::string> variants;
  // Each position is both deleted and replaced by every character of the set below. The set holds
  // quotes, a backslash, brackets, punctuation, digits, number signs, a space, a control byte and
  // bytes outside ASCII.
  for (std::size_t at = 0; at < stored.size(); ++at) {
    variants.push_back(stored.substr(0, at) + stored.substr(at + 1));
    for (const char c : std::string_view("\"\\{}[],:0179-.eE+ a\x01\xC3\x80")) {
      std::string changed = stored;
      changed[at] = c;
      variants.push_back(changed);
    }
  }
  int taken = 0;
  for (const auto& text : variants) {
    const auto id = plainRecordId(agreements(), text);
    if (!id) continue;
    ++taken;
    // Parsing without exceptions turns a text that is not JSON into a discarded value, which the
    // assertion below then reports.
    const Json parsed = Json::parse(text, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << text;
    EXPECT_EQ(parsed.dump(), text);
    EXPECT_TRUE(checkRecordShape(agreements(), parsed).ok()) << text;
    EXPECT_TRUE(storedRecordVersion(parsed).has_value()) << text;
    EXPECT_EQ(parsed.value("id", ""), *id) << text;
  }
  // Some variants stay in stored form, such as a changed digit in an amount, so at least one must
  // be taken. Otherwise the checks in the loop would have run on nothing.
  EXPECT_GT(taken, 0);
}

}  // namespace
}  // namespace lexora::core
