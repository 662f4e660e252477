/*
 * Tests readRadar and readDatedItems over a store holding module2 hearings plus hand-written rows.
 * readRadar sorts each followed date, counted from the day the caller passes, into four buckets:
 * late, today, within seven days and within thirty days. Each bucket has a full count and at most
 * `first` items in date order. Closed items, pre-deadline reminders, followed-field settings and
 * example rows change what counts. Further tests check that each count query searches a date index
 * without reading table rows, and that localDay follows the process's TZ.
 */
#include "agenda_fixture.h"

#include "agenda/dated_items.h"
#include "core/schema.h"

#include <cstdlib>
#include <set>
#include <ctime>

namespace lexora::agenda {
namespace {

// Turns items into id:field:iso-day keys, adding :pre for a pre-deadline reminder and :clos for a
// closed item, so whole lists compare in order as strings.
std::vector<std::string> itemKeys(const std::vector<DatedItem>& items) {
  std::vector<std::string> keys;
  for (const auto& item : items) {
    keys.push_back(item.id + ":" + item.champ + ":" + isoDay(item.date) + (item.preEcheance ? ":pre" : "") +
                   (item.cloture ? ":clos" : ""));
  }
  return keys;
}

class RadarTest : public AgendaTest {
 protected:
  void SetUp() override {
    AgendaTest::SetUp();
    // Each hearing gets a hearing day, a deadline day and a status. a2 is Plaidée, and the tests
    // treat it as closed. a4's deadline 31/02 is no day, so only its hearing counts. f1, saved
    // with the extra flag, appears in no expected bucket.
    saveHearing("a1", "10/12/2026", "14/12/2026", "Inscrite au rôle");
    saveHearing("a2", "11/12/2026", "21/12/2026", "Plaidée");
    saveHearing("a3", "22/12/2026", "13/01/2027", "Renvoyée");
    saveHearing("a4", "14/01/2027", "31/02/2026", "Inscrite au rôle");
    saveHearing("f1", "14/12/2026", "14/12/2026", "Inscrite au rôle", true);
    // Hand-edited rows: an ISO date, dates that are no day, rows that are
    // not records.
    writeRaw(kHearings, "a6", R"({"id":"a6","date_audience":"2026-12-15","statut":"Renvoyée"})");
    writeRaw(kHearings, "d1", R"({"id":"d1","date_audience":20261215,"date_echeance_delai":"15/12/2026 "})");
    writeRaw(kHearings, "d2", R"({"id":"d2","date_audience":{"jour":"14/12/2026"},"statut":["x"]})");
    writeRaw(kHearings, "d3", R"([1,2])");
    writeRaw(kHearings, "d4", R"({"id":"d4","date_audience":"00/12/2026","date_echeance_delai":"2026-13-01"})");
  }

  // On a failed read the error is reported and an empty Radar returned, so the caller's
  // expectations fail instead of reading a bad value.
  Radar radar(std::string_view today, std::size_t first = kMaxRadarItems) {
    auto read = readRadar(*store, settings, day(today), first);
    EXPECT_TRUE(read.ok()) << read.error();
    return read.ok() ? std::move(read).value() : Radar{};
  }
};

TEST_F(RadarTest, SortsFollowedDatesIntoBucketsFromThePagesDay) {
  // From 14/12, a1's 10/12 hearing is late. a2's 11/12 hearing is absent, since a closed item is
  // never late, but its 21/12 deadline shows in seven days marked clos. The ISO-dated a6 counts,
  // while the malformed rows d1 to d4 give nothing.
  const Radar seen = radar("2026-12-14");
  EXPECT_EQ(seen.enRetard.nombre, 1u);
  EXPECT_EQ(itemKeys(seen.enRetard.premiers), std::vector<std::string>{"a1:date_audience:2026-12-10"});
  EXPECT_EQ(seen.aujourdhui.nombre, 1u);
  EXPECT_EQ(itemKeys(seen.aujourdhui.premiers), std::vector<std::string>{"a1:date_echeance_delai:2026-12-14"});
  EXPECT_EQ(seen.septJours.nombre, 2u);
  EXPECT_EQ(itemKeys(seen.septJours.premiers),
            (std::vector<std::string>{"a6:date_audience:2026-12-15", "a2:date_echeance_delai:2026-12-21:clos"}));
  EXPECT_EQ(seen.trenteJours.nombre, 2u);
  EXPECT_EQ(itemKeys(seen.trenteJours.premiers),
            (std::vector<std::string>{"a3:date_audience:2026-12-22", "a3:date_echeance_delai:2027-01-13"}));

  // The label is built from the hearing code (AUD-a1), libelleChamp is the field's display name,
  // and heure is empty because the row has no time.
  const DatedItem& item = seen.aujourdhui.premiers.front();
  EXPECT_EQ(item.moduleId, "module2");
  EXPECT_EQ(item.table, "audiences_avocat");
  EXPECT_EQ(item.libelle, "AUD-a1");
  EXPECT_EQ(item.icone, "calendrier");
  EXPECT_EQ(item.statut, "Inscrite au rôle");
  EXPECT_EQ(item.libelleChamp, "Échéance / Renvoi");
  EXPECT_FALSE(item.heure);
}

// The page sends its own day: just after midnight in Brazzaville (UTC+1)
// it is already the 15th while UTC, and the store's clock, still read the
// 14th. Each bucket edge is checked from both days.
TEST_F(RadarTest, BucketEdgesFollowTheDayGivenNotTheUtcDay) {
  current = core::parseIsoTimestamp("2026-12-14T23:30:00.000Z").value();
  struct EdgeCase {
    std::string_view today;
    std::size_t late, today_, week, month;
  };
  // Columns are late, today, seven days and thirty days. From 14/12, 13/01/2027 is J+30 and still
  // counts, so the thirty-day bucket includes its last day.
  const EdgeCase cases[] = {
      {"2026-12-14", 1, 1, 2, 2},
      {"2026-12-15", 2, 1, 2, 2},  // a1's deadline now late, a6 today, a3's hearing moves into 7 jours
      {"2026-12-13", 1, 0, 2, 2},  // 21/12 is J+8: 30 jours; 13/01/2027 is J+31: out
      {"2026-12-22", 3, 1, 0, 2},  // a2, closed, is never late
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.today);
    const Radar seen = radar(c.today);
    EXPECT_EQ(seen.enRetard.nombre, c.late);
    EXPECT_EQ(seen.aujourdhui.nombre, c.today_);
    EXPECT_EQ(seen.septJours.nombre, c.week);
    EXPECT_EQ(seen.trenteJours.nombre, c.month);
  }
}

TEST_F(RadarTest, FirstItemsAreBoundedAndCountsAreNot) {
  // With first = 1 each list keeps only its earliest item while nombre still counts both; first =
  // 0 empties every list.
  const Radar seen = radar("2026-12-14", 1);
  EXPECT_EQ(seen.septJours.nombre, 2u);
  EXPECT_EQ(itemKeys(seen.septJours.premiers), std::vector<std::string>{"a6:date_audience:2026-12-15"});
  EXPECT_TRUE(radar("2026-12-14", 0).trenteJours.premiers.empty());
}

TEST_F(RadarTest, PreDeadlineRemindersShowBeforeOpenItems) {
  // With three days' notice each open date also yields a :pre item three days earlier. a3 gives
  // 19/12 and 10/01, and a4's 14/01 hearing, itself J+31 and out, gives 11/01. Closed a2 gets
  // none, and reminders whose day has passed do not add to the late count.
  settings.preDeadlineDays = 3;
  const Radar seen = radar("2026-12-14");
  EXPECT_EQ(seen.enRetard.nombre, 1u);
  EXPECT_EQ(itemKeys(seen.septJours.premiers),
            (std::vector<std::string>{"a6:date_audience:2026-12-15", "a3:date_audience:2026-12-19:pre",
                                      "a2:date_echeance_delai:2026-12-21:clos"}));
  EXPECT_EQ(seen.trenteJours.nombre, 4u);
  EXPECT_EQ(itemKeys(seen.trenteJours.premiers),
            (std::vector<std::string>{"a3:date_audience:2026-12-22", "a3:date_echeance_delai:2027-01-10:pre",
                                      "a4:date_audience:2027-01-11:pre", "a3:date_echeance_delai:2027-01-13"}));
}

TEST_F(RadarTest, OnlyFollowedFieldsAreRead) {
  // followed maps a module id to the fields read. Limited to the deadline field, a1's late hearing
  // and a6's hearing drop out, leaving only a2's 21/12 in seven days. An empty list reads nothing
  // of that module.
  settings.followed["module2"] = {"date_echeance_delai"};
  const Radar seen = radar("2026-12-14");
  EXPECT_EQ(seen.enRetard.nombre, 0u);
  EXPECT_EQ(seen.septJours.nombre, 1u);
  settings.followed["module2"].clear();
  EXPECT_EQ(radar("2026-12-14").aujourdhui.nombre, 0u);
}

TEST_F(RadarTest, ExamplesCountOnlyInAModuleWithoutOtherRecords) {
  ASSERT_TRUE(store->loadExamples("maitre").ok());
  settings.followed["module1"] = {"date_ouverture"};
  // Module 1 holds only its examples (opened 25/11, 28/11 and 30/11/2026):
  // they count; module 2 holds real hearings, so its examples do not.
  Radar seen = radar("2026-12-14");
  EXPECT_EQ(seen.enRetard.nombre, 4u);
  // One ordinary dossier makes module1's examples stop counting. Late drops from four (three
  // examples and a1) to two (r1's 01/12 and a1).
  ASSERT_TRUE(store->save("dossiers_cabinet", {{"id", "r1"}, {"date_ouverture", "01/12/2026"}}, "maitre").ok());
  seen = radar("2026-12-14");
  EXPECT_EQ(seen.enRetard.nombre, 2u);
}

TEST_F(RadarTest, ReadsDatedItemsOfAPeriodInDateOrder) {
  // Both ends of the period are inclusive, items come in date order without buckets, a closed item
  // keeps its :clos mark, and the last argument caps the number returned.
  const auto items = readDatedItems(*store, settings, day("2026-12-14"), day("2026-12-22"), 100);
  ASSERT_TRUE(items.ok()) << items.error();
  EXPECT_EQ(itemKeys(*items),
            (std::vector<std::string>{"a1:date_echeance_delai:2026-12-14", "a6:date_audience:2026-12-15",
                                      "a2:date_echeance_delai:2026-12-21:clos", "a3:date_audience:2026-12-22"}));
  const auto bounded = readDatedItems(*store, settings, day("2026-12-14"), day("2026-12-22"), 2);
  EXPECT_EQ(bounded->size(), 2u);
}

// Each count reads a date index alone: SQLite searches it by day and never
// visits the table's rows.
TEST_F(RadarTest, CountsSearchTheDateIndexes) {
  auto database = rawDatabase();
  for (const auto& module : core::modules()) {
    for (const auto& field : module.champs) {
      if (field.type != core::FieldType::Date) continue;
      // Every date field of every module is checked with all four combinations of openOnly and
      // withExamples.
      for (const bool openOnly : {false, true}) {
        for (const bool withExamples : {false, true}) {
          const std::string sql = countItemsSql(module, field, openOnly, withExamples);
          SCOPED_TRACE(sql);
          // Column 3 of EXPLAIN QUERY PLAN is its detail text; the two ISO days are bound so the
          // plan shows a range search on the index idx_<table>_jour_<field>.
          auto plan = database->statement("EXPLAIN QUERY PLAN " + sql);
          plan->bind(1, std::string_view("2026-12-01")).bind(2, std::string_view("2026-12-31"));
          ASSERT_TRUE(plan->step());
          const std::string detail(plan->columnText(3));
          EXPECT_EQ(detail, "SEARCH " + std::string(module.table) + " USING INDEX idx_" + std::string(module.table) +
                                "_jour_" + std::string(field.cle) + " (<expr>>? AND <expr><?)");
          // The table's cursor is the one opened without an index key; no
          // column is ever read through it.
          auto program = database->statement("EXPLAIN " + sql);
          std::set<std::int64_t> tableCursors;
          // EXPLAIN rows list addr, opcode, p1, p2, p3 and p4: column 2 is p1, the cursor number,
          // and column 5 is p4, which for an index cursor holds its key description starting with
          // k(.
          while (program->step()) {
            const std::string opcode(program->columnText(1));
            if (opcode == "OpenRead" && !program->columnText(5).starts_with("k(")) {
              tableCursors.insert(program->columnInt(2));
            }
            if (opcode == "Column") {
              EXPECT_FALSE(tableCursors.contains(program->columnInt(2)));
            }
          }
          EXPECT_EQ(tableCursors.size(), 1u);
        }
      }
    }
  }
}

// WAT-1 is POSIX for one hour east of UTC, so 23:30Z on 14/12 is the 15th there and the 14th under
// UTC0. tzset makes each change take effect. The previous TZ, or its absence, is restored at the
// end.
TEST(LocalDay, IsTheDayOfTheMachinesTimeZone) {
  const char* saved = std::getenv("TZ");
  const std::string previous = saved != nullptr ? saved : "";
  const auto instant = std::chrono::system_clock::time_point{core::parseIsoTimestamp("2026-12-14T23:30:00.000Z").value()};
  setenv("TZ", "WAT-1", 1);
  tzset();
  EXPECT_EQ(isoDay(localDay(instant)), "2026-12-15");
  setenv("TZ", "UTC0", 1);
  tzset();
  EXPECT_EQ(isoDay(localDay(instant)), "2026-12-14");
  if (saved != nullptr) {
    setenv("TZ", previous.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace lexora::agenda
