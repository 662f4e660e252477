/*
 * Tests agenda settings: their defaults, reading a supplied object with its limits and refusal
 * messages, and saving to and reading from the store, where an unreadable stored row falls back to
 * the defaults. validSettings is a valid object that each refusal case breaks in one place.
 */
#include "agenda_fixture.h"

#include <nlohmann/json.hpp>

namespace lexora::agenda {
namespace {

using nlohmann::json;

json validSettings() {
  // Duplicates and unordered values are included on purpose, so reading shows that they are
  // removed and sorted.
  return json::parse(R"({"champsSuivis": {"module1": ["date_ouverture"], "module2": ["date_echeance_delai"]},
                         "rappelsMinutes": [60, 1440, 60], "preEcheanceJours": 5,
                         "feriesUtilisateur": ["2027-04-05", "2026-12-24", "2027-04-05"]})");
}

TEST(AgendaSettings, DefaultsFollowHearingsAndDeadlines) {
  EXPECT_EQ(agendaSettingsJson(defaultAgendaSettings()), json::parse(R"({
    "champsSuivis": {"module1": [], "module2": ["date_audience", "date_echeance_delai"], "module3": [],
                     "module4": [], "module5": []},
    "rappelsMinutes": [1440, 60], "preEcheanceJours": null, "feriesUtilisateur": []})"));
  // Six followable date fields in all; index 2 is module2's deadline field.
  EXPECT_EQ(followableDateFields().size(), 6u);
  EXPECT_EQ(followableDateFields()[2], json::parse(R"({"moduleId":"module2","champ":"date_echeance_delai",
                                                        "libelle":"Échéance / Renvoi"})"));
}

TEST(AgendaSettings, ReadsAValidObjectInOrder) {
  const auto settings = agendaSettingsFromJson(validSettings());
  ASSERT_TRUE(settings.ok()) << settings.error();
  const json shown = agendaSettingsJson(*settings);
  // Reminders come back without duplicates and largest first, holidays without duplicates in
  // ascending order, and a module missing from the input gets an empty list.
  EXPECT_EQ(shown["rappelsMinutes"], json::parse("[1440, 60]"));
  EXPECT_EQ(shown["feriesUtilisateur"], json::parse(R"(["2026-12-24", "2027-04-05"])"));
  EXPECT_EQ(shown["champsSuivis"]["module3"], json::array());
  EXPECT_EQ(shown["preEcheanceJours"], 5);
}

TEST(AgendaSettings, RefusesWhatIsNotASetting) {
  const std::string prefix = "Réglages des échéances : ";
  struct Case {
    std::string pointer;
    json value;
    std::string message;
  };
  // 43200 minutes is 30 days. A long value is cut and followed by an ellipsis: 59 characters after
  // the opening quote for a field name, 60 for a module name. The 401 identical holidays are
  // refused although only one distinct day remains, so the limit counts the list as given. 60.5
  // and "3" fail because only integers are accepted.
  const std::vector<Case> cases = {
      {"/champsSuivis/module9", json::array(), "module inconnu « module9 »."},
      {"/champsSuivis/module2", json::parse(R"(["statut"])"), "\"statut\" n'est pas un champ date du module module2."},
      {"/champsSuivis/module2", json::parse(R"(["date_ouverture"])"),
       "\"date_ouverture\" n'est pas un champ date du module module2."},
      {"/champsSuivis/module2", "date_audience", "une liste de champs date est attendue pour module2."},
      // A huge value is shown by its first characters only.
      {"/champsSuivis/module2", json::array({std::string(100000, 'x')}),
       "\"" + std::string(59, 'x') + "… n'est pas un champ date du module module2."},
      {"/champsSuivis/" + std::string(100000, 'm'), json::array(), "module inconnu « " + std::string(60, 'm') + "… »."},
      {"/rappelsMinutes", json::parse("[1, 2, 3, 4, 5, 6]"), "au plus 5 rappels, chacun de 0 à 43200 minutes."},
      {"/rappelsMinutes", json::parse("[-1]"), "au plus 5 rappels, chacun de 0 à 43200 minutes."},
      {"/rappelsMinutes", json::parse("[60.5]"), "au plus 5 rappels, chacun de 0 à 43200 minutes."},
      {"/preEcheanceJours", 0, "le rappel avant échéance va de 1 à 90 jours, ou null."},
      {"/preEcheanceJours", "3", "le rappel avant échéance va de 1 à 90 jours, ou null."},
      {"/feriesUtilisateur", json::parse(R"(["2026-02-30"])"), "jour férié invalide \"2026-02-30\" (AAAA-MM-JJ attendu)."},
      {"/feriesUtilisateur", json::parse(R"(["24/12/2026"])"), "jour férié invalide \"24/12/2026\" (AAAA-MM-JJ attendu)."},
      {"/feriesUtilisateur", json(std::vector<std::string>(401, "2026-12-24")),
       "au plus 400 jours fériés, en AAAA-MM-JJ."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pointer);
    json given = validSettings();
    // The value at the pointer is replaced in a fresh valid object, so each case breaks only one
    // thing.
    given[json::json_pointer(c.pointer)] = c.value;
    const auto read = agendaSettingsFromJson(given);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), prefix + c.message);
  }
  json missing = validSettings();
  missing.erase("rappelsMinutes");
  // A missing reminders key is refused too, not filled with a default.
  EXPECT_FALSE(agendaSettingsFromJson(missing).ok());
}

class StoredAgendaSettingsTest : public AgendaTest {};

TEST_F(StoredAgendaSettingsTest, SavesAndReadsBackAndFallsBackOnADamagedRow) {
  // With no saved row, reading gives the defaults.
  EXPECT_EQ(agendaSettingsJson(readAgendaSettings(*store).value()), agendaSettingsJson(defaultAgendaSettings()));
  const auto settings = agendaSettingsFromJson(validSettings()).value();
  ASSERT_TRUE(saveAgendaSettings(*store, settings, "maitre").ok());
  EXPECT_EQ(agendaSettingsJson(readAgendaSettings(*store).value()), agendaSettingsJson(settings));
  EXPECT_EQ(journal().back()["action"], "MAJ_PARAMETRES");
  // A stored row whose reminders are not a list reads as the defaults instead of failing.
  writeRaw("parametres", "echeances", R"({"cle":"echeances","valeur":{"rappelsMinutes":"beaucoup"}})");
  EXPECT_EQ(agendaSettingsJson(readAgendaSettings(*store).value()), agendaSettingsJson(defaultAgendaSettings()));
}

}  // namespace
}  // namespace lexora::agenda
