#include "agenda_fixture.h"

#include "agenda/dated_items.h"
#include "core/schema.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace lexora::agenda {
namespace {

class DatedItemTextsTest : public AgendaTest {};

struct Shown {
  std::string genre, titre, details, resume;
  bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out) {
  *out << "{" << shown.genre << " | " << shown.titre << " | " << shown.details << " | " << shown.resume << "}";
}

Shown shown(const DatedItem& item) {
  const auto json = datedItemJson(item);
  return {json["genre"].get<std::string>(), json["titre"].get<std::string>(), json["details"].get<std::string>(),
          json["resume"].get<std::string>()};
}

// Over the example records: what the calendar, the radar and the .ics show
// of each date is who, where, what and which date, not only the reference.
TEST_F(DatedItemTextsTest, ItemsOfTheExamplesSayClientCourtNatureAndWhichDate) {
  ASSERT_TRUE(store->loadExamples("maitre").ok());
  settings.followed["module1"] = {"date_ouverture"};
  settings.followed["module3"] = {"date_consultation"};
  const auto items = readDatedItems(*store, settings, day("2026-11-29"), day("2026-12-18"), 100);
  ASSERT_TRUE(items.ok()) << items.error();
  std::map<std::string, Shown> byDate;
  for (const auto& item : *items) byDate[item.libelle + " " + item.champ] = shown(item);

  EXPECT_EQ(byDate["AUD-2026-14 date_audience"],
            (Shown{"Audience", "DOS-LEX-2026-01 · M. Mabiala", "TGI · 2e Chambre civile — Mise en état — AUD-2026-14",
                   "Audience — DOS-LEX-2026-01 · M. Mabiala — Mise en état"}));
  EXPECT_EQ(byDate["AUD-2026-14 date_echeance_delai"],
            (Shown{"Échéance", "DOS-LEX-2026-01 · M. Mabiala", "TGI · 2e Chambre civile — Mise en état — AUD-2026-14",
                   "Échéance — DOS-LEX-2026-01 · M. Mabiala — Mise en état"}));
  EXPECT_EQ(byDate["DOS-LEX-2026-03 date_ouverture"],
            (Shown{"Date ouverture", "M. Rodrigue Okemba", "Chambre correctionnelle — Droit pénal — DOS-LEX-2026-03",
                   "Date ouverture — M. Rodrigue Okemba — Droit pénal"}));
  EXPECT_EQ(byDate["CSL-LEX-01 date_consultation"],
            (Shown{"Date rendez-vous", "Mme Prisca Loubaki", "Litige foncier / Terrain — CSL-LEX-01",
                   "Date rendez-vous — Mme Prisca Loubaki — Litige foncier / Terrain"}));
}

// A record that keeps none of the facts still reads: its reference heads it;
// a reminder says it is one.
TEST_F(DatedItemTextsTest, ARecordWithoutFactsIsHeadedByItsReference) {
  saveHearing("a1", "16/12/2026", "18/12/2026", "Inscrite au rôle");
  settings.preDeadlineDays = 2;
  const auto items = readDatedItems(*store, settings, day("2026-12-16"), day("2026-12-16"), 10);
  ASSERT_TRUE(items.ok()) << items.error();
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ(shown(items->at(0)), (Shown{"Audience", "AUD-a1", "", "Audience — AUD-a1"}));
  EXPECT_EQ(shown(items->at(1)), (Shown{"Rappel · Échéance", "AUD-a1", "", "Rappel · Échéance — AUD-a1"}));
}

// Every module names who its dates are for, by one of its own fields.
TEST(DatedItemFacts, EveryModuleNamesItsPartyByOneOfItsFields) {
  for (const auto& module : core::modules()) {
    nlohmann::json record = nlohmann::json::object();
    for (const auto& field : module.champs) record[std::string(field.cle)] = std::string(field.cle);
    EXPECT_FALSE(itemFacts(module, record).partie.empty()) << module.id;
  }
}

}  // namespace
}  // namespace lexora::agenda
