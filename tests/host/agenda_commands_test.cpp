/*
 * Drives the deadline commands through the app server, with the owner signed in and the module
 * examples loaded. The commands covered are the radar of due dates, the list over a period, the
 * deadline settings, the delay calculator and the calendar export. Each test calls a command by
 * name with a JSON body and a session. It then reads the result, or checks the status and message
 * of a refusal.
 */
#include "host/app_server_fixture.h"

namespace lexora::host {
namespace {

// The deadline commands through the real app server, the owner signed in.
using AgendaCommandsTest = lexora::testing::OwnerWithExamplesTest;

// The examples hold three hearings (04/12, 08/12 and 11/12/2026, the last
// "Renvoyée") with their deadlines 18/12, 22/12/2026 and 15/01/2027.
TEST_F(AgendaCommandsTest, RadarAndPeriodReadTheExamplesHearings) {
  // From 14/12/2026, the three past hearings are late and listed latest first. premiers caps each
  // list at two entries, while nombre keeps the full count. The deadline of 18/12 falls within
  // seven days and that of 22/12 within thirty; 15/01/2027 falls in neither.
  const Json radar = resultOf("radar_echeances", {{"aujourdhui", "2026-12-14"}, {"premiers", 2}}, owner);
  EXPECT_EQ(radar["enRetard"]["nombre"], 3);
  EXPECT_EQ(radar["enRetard"]["premiers"].size(), 2u);
  EXPECT_EQ(radar["enRetard"]["premiers"][0]["date"], "2026-12-11");
  EXPECT_EQ(radar["aujourdhui"]["nombre"], 0);
  EXPECT_EQ(radar["septJours"]["nombre"], 1);
  EXPECT_EQ(radar["trenteJours"]["nombre"], 1);
  const Json first = radar["septJours"]["premiers"][0];
  EXPECT_EQ(first, Json::parse(R"({"moduleId":"module2","table":"audiences_avocat","id":"ex-module2-1",
      "libelle":"AUD-2026-14","icone":"calendrier","statut":"Inscrite au rôle","champ":"date_echeance_delai",
      "libelleChamp":"Échéance / Renvoi","date":"2026-12-18","heure":null,"cloture":false,"preEcheance":false,
      "genre":"Échéance","titre":"DOS-LEX-2026-01 · M. Mabiala",
      "details":"TGI · 2e Chambre civile — Mise en état — AUD-2026-14",
      "resume":"Échéance — DOS-LEX-2026-01 · M. Mabiala — Mise en état"})"));

  // The period holds the three hearings and the three deadlines, sorted by date, so the last one
  // is 15/01/2027.
  const Json items = resultOf("lire_echeances", {{"du", "2026-12-01"}, {"au", "2027-01-31"}}, owner);
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[5]["date"], "2027-01-15");
}

TEST_F(AgendaCommandsTest, SettingsAreReadByAllAndChangedByTheOwnerOnly) {
  Json settings = resultOf("lire_reglages_echeances", Json::object(), owner);
  EXPECT_EQ(settings["champsDate"].size(), 6u);
  EXPECT_EQ(settings["rappelsMinutes"], Json::parse("[1440, 60]"));
  settings["champsSuivis"]["module1"] = {"date_ouverture"};
  settings["preEcheanceJours"] = 2;
  const Json saved = resultOf("enregistrer_reglages_echeances", settings, owner);
  EXPECT_EQ(saved["champsSuivis"]["module1"], Json::array({"date_ouverture"}));
  EXPECT_EQ(saved["preEcheanceJours"], 2);

  // A reader account may read the settings, but saving them is refused with 403. Tracking a field
  // that is not a date is refused with 400, even for the owner. Without a session, the radar
  // answers 401.
  storeAccount("Lecteur", "lecteur");
  const std::string reader = resultOf("deverrouiller", {{"identifiant", "Lecteur"}, {"pin", "654321"}}, "")["session"];
  EXPECT_EQ(resultOf("lire_reglages_echeances", Json::object(), reader)["preEcheanceJours"], 2);
  expectRefusal(call("enregistrer_reglages_echeances", settings, reader), 403, "Action refusée pour votre rôle.");
  settings["champsSuivis"]["module1"] = {"statut"};
  expectRefusal(call("enregistrer_reglages_echeances", settings, owner), 400,
                "Réglages des échéances : \"statut\" n'est pas un champ date du module module1.");
  expectRefusal(call("radar_echeances", {{"aujourdhui", "2026-12-14"}, {"premiers", 2}}, ""), 401,
                lexora::testing::kLocked);
}

TEST_F(AgendaCommandsTest, ArgumentsAreChecked) {
  struct Case {
    std::string command;
    Json body;
    std::string message;
  };
  // Each case breaks one rule: dates in AAAA-MM-JJ; premiers an integer from 0 to 20; a period in
  // order and no longer than 400 days; a unit of days, weeks or months; and a whole quantity.
  const Case cases[] = {
      {"radar_echeances", {{"aujourdhui", "14/12/2026"}, {"premiers", 2}},
       "Date invalide pour aujourdhui : AAAA-MM-JJ attendu."},
      {"radar_echeances", {{"aujourdhui", "2026-12-14"}, {"premiers", 21}}, "premiers doit être compris entre 0 et 20."},
      {"radar_echeances", {{"aujourdhui", "2026-12-14"}, {"premiers", "2"}},
       "Argument manquant ou invalide : premiers (nombre entier attendu)."},
      {"lire_echeances", {{"du", "2026-01-01"}, {"au", "2027-02-06"}},
       "La période va du premier au dernier jour, 400 jours au plus."},
      {"lire_echeances", {{"du", "2026-12-02"}, {"au", "2026-12-01"}},
       "La période va du premier au dernier jour, 400 jours au plus."},
      {"calculer_delai", {{"depart", "2026-12-01"}, {"quantite", 1}, {"unite", "ans"}},
       "Unité de délai inconnue : jours, semaines ou mois."},
      {"calculer_delai", {{"depart", "2026-12-01"}, {"quantite", 1.5}, {"unite", "mois"}},
       "Argument manquant ou invalide : quantite (nombre entier attendu)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.body.dump());
    expectRefusal(call(c.command, c.body, owner), 400, c.message);
  }
}

TEST_F(AgendaCommandsTest, CalculatorUsesTheOrganisationsCountryAndTheUsersHolidays) {
  const Json body = {{"depart", "2026-12-01"}, {"quantite", 1}, {"unite", "mois"}};
  // One month from 01/12/2026 lands on 01/01/2027, a holiday. It moves to Saturday 02/01, then to
  // Monday 04/01. Once 04/01 is added as a user holiday, the result moves on to 05/01.
  EXPECT_EQ(resultOf("calculer_delai", body, owner),
            Json({{"date", "2027-01-04"},
                  {"explication", "01/12/2026 + 1 mois = 01/01/2027, férié → 02/01/2027, week-end → 04/01/2027"}}));
  Json settings = resultOf("lire_reglages_echeances", Json::object(), owner);
  settings["feriesUtilisateur"] = {"2027-01-04"};
  resultOf("enregistrer_reglages_echeances", settings, owner);
  EXPECT_EQ(resultOf("calculer_delai", body, owner)["date"], "2027-01-05");
}

TEST_F(AgendaCommandsTest, ExportsTheCalendarFromTheDayGiven) {
  const Json saved = resultOf("exporter_calendrier_ics", {{"aujourdhui", "2026-12-14"}}, owner);
  EXPECT_EQ(saved["nomFichier"], "echeances-lex.ics");
  // From 14/12 only the three deadlines remain, and each UID joins the record id and the date
  // field. The hearing date of ex-module2-1 lies before that day, so it is left out.
  EXPECT_EQ(saved["evenements"], 3);
  const std::string text = lexora::testing::readFile(saved["chemin"].get<std::string>());
  EXPECT_NE(text.find("UID:ex-module2-2-date_echeance_delai@lexora\r\n"), std::string::npos);
  EXPECT_EQ(text.find("UID:ex-module2-1-date_audience@lexora"), std::string::npos);
}

}  // namespace
}  // namespace lexora::host
