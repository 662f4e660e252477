/*
 * Checks the organisation settings stored under parametres/structure. A fresh store reads the
 * defaults. A partial stored object is filled in field by field from the defaults. Saving writes
 * one journal entry that names the organisation. The plain-value writer refuses some reserved
 * keys.
 */
#include "store_fixture.h"

#include "core/organisation_settings.h"
#include "store/settings.h"

namespace lexora::store {
namespace {

using SettingsTest = StoreTest;

TEST_F(SettingsTest, FreshInstallationReadsTheDefaults) {
  const Json structure = readStructure(*store).value();
  EXPECT_EQ(structure, core::defaultStructure());
  EXPECT_EQ(structure["nomOrganisme"], "Mon Entreprise");
  EXPECT_EQ(structure["paysCode"], "CG");
  EXPECT_EQ(structure["devise"], "FCFA");
  EXPECT_EQ(structure["mentionsDroite"], "République du Congo\nDevise : FCFA (XAF)");
  EXPECT_EQ(structure["signataireFonction"], "Le Responsable");
  EXPECT_FALSE(structure.contains("logoDataUrl"));
}

TEST_F(SettingsTest, MissingFieldsTakeTheirDefaults) {
  // Only the name is stored here. Every other field must still come from the defaults, as the
  // signature city read below shows.
  store->writeValue("parametres", "structure", {{"nomOrganisme", "Cabinet Mavoungou"}});
  const Json structure = readStructure(*store).value();
  EXPECT_EQ(structure["nomOrganisme"], "Cabinet Mavoungou");
  EXPECT_EQ(structure["villeSignature"], "Brazzaville");
}

TEST_F(SettingsTest, SavingJournalsTheOrganisationName) {
  Json structure = readStructure(*store).value();
  structure["paysCode"] = "SN";
  structure["mentionsDroite"] = "Sénégal\nDevise : FCFA (XOF)";
  structure["nomOrganisme"] = "Cabinet Diop";
  // The actor passed here is what the journal records as utilisateur, and the new organisation
  // name becomes the entry's details.
  ASSERT_TRUE(saveStructure(*store, structure, "maitre").ok());
  const Json stored = readStructure(*store).value();
  EXPECT_EQ(stored["paysCode"], "SN");
  // devise was not touched, so it keeps the value read before the save.
  EXPECT_EQ(stored["devise"], "FCFA");
  EXPECT_EQ(stored["mentionsDroite"], "Sénégal\nDevise : FCFA (XOF)");
  const auto entries = journal();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["action"], "MAJ_PARAMETRES");
  EXPECT_EQ(entries[0]["cible"], "structure");
  EXPECT_EQ(entries[0]["details"], "Cabinet Diop");
  EXPECT_EQ(entries[0]["utilisateur"], "maitre");
}

TEST_F(SettingsTest, TombstoneKeyIsNotWritableAsAPlainValue) {
  // writeValue returns a failed status for both pairs, so neither the tombstone list under meta
  // nor a key of comptes can be set as a plain value.
  EXPECT_FALSE(store->writeValue("meta", "tombstones_sync", Json::array()).ok());
  EXPECT_FALSE(store->writeValue("comptes", "x", 1).ok());
}

}  // namespace
}  // namespace lexora::store
