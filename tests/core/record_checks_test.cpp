/*
 * Tests the structural checks a record must pass before it is stored, apart from the form's own
 * field rules. checkRecordShape runs against the fee-agreements module and either accepts a record
 * or returns a French message naming the offending field by its label, or by its key when the
 * module has no such field. checkRecordId bounds the identifier length, and storedRecordVersion
 * reads the stored version, giving 0 when it is missing or null.
 */
#include "core/record_checks.h"
#include "core/module_lookup.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace lexora::core {
namespace {

using Json = nlohmann::json;

TEST(RecordShape, ScalarsOfBoundedSizeAreAccepted) {
  // What an import or a team change may carry stays storable: the form's own
  // rules are not the store's.
  const Json accepted[] = {
      Json::object(),
      {{"client_dossier", ""}, {"montant_attendu", -5}, {"montant_verse", nullptr}, {"est_exemple", false}},
      {{"montant_attendu", "beaucoup"}, {"date_convention", "31/04/2026"}},
      {{"montant_attendu", "1e400"}},
      {{"montant_attendu", 999'999'999'999'999}, {"montant_verse", -999'999'999'999'999.0}},
      {{"observations", std::string(kMaxRecordTextBytes, 'x')}},
      {{"champ_inconnu", "gardé"}, {std::string(kMaxRecordKeyBytes, 'k'), 1}},
      {{"version_enregistrement", 1e300}},
      {{"montant_attendu", 9e14}, {"montant_verse", -9e14}, {"reste_a_payer", 1.8e15}},
  };
  for (const auto& record : accepted) {
    // Accepted here: empty text, negatives, null, false, words or an impossible date in typed
    // fields, unknown keys, and texts or keys exactly at their size limits. The amount bound is
    // exclusive: 999 999 999 999 999 passes and 1e15 fails below. reste_a_payer at 1.8e15 and a
    // version of 1e300 also pass, so this check does not hold either of them to that bound.
    const auto checked = checkRecordShape(agreements(), record);
    EXPECT_TRUE(checked.ok()) << record.dump().substr(0, 80) << " " << (checked.ok() ? "" : checked.error());
  }
}

TEST(RecordShape, NestedValuesAndOversizeAreRefusedByName) {
  const std::string scalar = "doit être un texte, un nombre, un booléen ou vide (ni liste ni objet).";
  const std::string bound = "doit rester inférieur à 1 000 000 000 000 000 en valeur absolue.";
  Json tooMany = Json::object();
  // i runs from 0 up to and including kMaxRecordMembers, which gives one member more than the
  // limit.
  for (std::size_t i = 0; i <= kMaxRecordMembers; ++i) tooMany["c" + std::to_string(i)] = i;
  Json tooLarge = Json::object();
  // Each of these twenty texts is exactly at the per-text limit, so each passes its own field
  // check, yet together they exceed the record size limit.
  for (int i = 0; i < 20; ++i) tooLarge["note" + std::to_string(i)] = std::string(kMaxRecordTextBytes, 'x');
  struct Case {
    Json record;
    std::string error;
  };
  // A top-level array is refused before any field is looked at. A nested value is refused whether
  // its key is known (named by label) or unknown (named by key). The text "2 000 000 000 000 000"
  // is read as a grouped number and bounded, unlike "1e400" or "beaucoup" above. A number stored
  // in the text field client_dossier is bounded too.
  const Case cases[] = {
      {Json::array(), "un objet est attendu."},
      {{{"client_dossier", {{"nom", "X"}}}}, "le champ « Client & Dossier » " + scalar},
      {{{"pieces", Json::array({1, 2})}}, "le champ « pieces » " + scalar},
      {{{"observations", std::string(kMaxRecordTextBytes + 1, 'x')}}, "le champ « Échéancier convenu » dépasse 64 Ko."},
      {{{"montant_attendu", 1e308}}, "le champ « Honoraires convenus » " + bound},
      {{{"montant_verse", -1e308}}, "le champ « Provisions versées » " + bound},
      {{{"montant_attendu", 1e15}}, "le champ « Honoraires convenus » " + bound},
      {{{"montant_attendu", std::numeric_limits<double>::infinity()}}, "le champ « Honoraires convenus » " + bound},
      {{{"montant_attendu", "2 000 000 000 000 000"}}, "le champ « Honoraires convenus » " + bound},
      {{{"montant_attendu", 18'446'744'073'709'551'615ULL}}, "le champ « Honoraires convenus » " + bound},
      {{{"client_dossier", 1e20}}, "le champ « Client & Dossier » " + bound},
      {{{std::string(kMaxRecordKeyBytes + 1, 'k'), 1}}, "nom de champ trop long (64 caractères au plus)."},
      {tooMany, "trop de champs (200 au plus)."},
      {tooLarge, "la fiche dépasse 1 Mo."},
  };
  for (const auto& c : cases) {
    const auto checked = checkRecordShape(agreements(), c.record);
    // An accepted record yields the empty string, so the comparison with the expected message
    // fails.
    EXPECT_EQ(checked.ok() ? "" : checked.error(), c.error) << c.record.dump().substr(0, 80);
  }
}

TEST(RecordShape, IdsAreBounded) {
  // The limit is inclusive: an id of exactly kMaxRecordIdBytes bytes is accepted.
  EXPECT_TRUE(checkRecordId(std::string(kMaxRecordIdBytes, 'a')).ok());
  const auto refused = checkRecordId(std::string(kMaxRecordIdBytes + 1, 'a'));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "identifiant trop long (128 caractères au plus).");
}

TEST(StoredVersion, OnlyBoundedWholeNumbersAreVersions) {
  struct Case {
    Json record;
    std::optional<std::int64_t> version;
  };
  // Only whole numbers from 1 up to, but not including, kMaxRecordVersion count, and 3.0 reads as
  // 3. Zero, negatives, 2.5, the largest signed and unsigned 64-bit integers, 1e300, strings,
  // booleans and arrays all give nullopt.
  const Case cases[] = {
      {Json::object(), 0},
      {{{"version_enregistrement", nullptr}}, 0},
      {{{"version_enregistrement", 1}}, 1},
      {{{"version_enregistrement", 3.0}}, 3},
      {{{"version_enregistrement", kMaxRecordVersion - 1}}, kMaxRecordVersion - 1},
      {{{"version_enregistrement", kMaxRecordVersion}}, std::nullopt},
      {{{"version_enregistrement", 1e300}}, std::nullopt},
      {{{"version_enregistrement", 9'223'372'036'854'775'807LL}}, std::nullopt},
      {{{"version_enregistrement", 18'446'744'073'709'551'615ULL}}, std::nullopt},
      {{{"version_enregistrement", 0}}, std::nullopt},
      {{{"version_enregistrement", -4}}, std::nullopt},
      {{{"version_enregistrement", 2.5}}, std::nullopt},
      {{{"version_enregistrement", "3"}}, std::nullopt},
      {{{"version_enregistrement", true}}, std::nullopt},
      {{{"version_enregistrement", Json::array({3})}}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(storedRecordVersion(c.record), c.version) << c.record;
}

}  // namespace
}  // namespace lexora::core
