/*
 * Tests ReminderScheduler, whose tick reads the store's dated items at the clock's instant and
 * sends a notice for each item whose lead time has come. It does not send again a key already
 * sent, even from a new scheduler. The fixture pins TZ to UTC and builds a fresh scheduler per
 * tick, with a settable clock and a sink that records notices. It returns the keys of that tick's
 * notices, formed as table:id:field:day:lead-minutes with :pre for pre-deadline reminders.
 */
#include "agenda_fixture.h"

#include "agenda/reminder_scheduler.h"

#include <cstdlib>
#include <ctime>

namespace lexora::agenda {
namespace {

// Local time is UTC here, so that instants read plainly.
class ReminderTest : public AgendaTest {
 protected:
  // TZ is set before AgendaTest::SetUp, so whatever it computes already sees UTC; TearDown puts
  // back the previous zone or unsets it.
  void SetUp() override {
    const char* zone = std::getenv("TZ");
    savedZone = zone != nullptr ? std::optional<std::string>(zone) : std::nullopt;
    setenv("TZ", "UTC0", 1);
    tzset();
    AgendaTest::SetUp();
  }
  void TearDown() override {
    if (savedZone) {
      setenv("TZ", savedZone->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  // The keys of the notices one tick sends at `instant`.
  std::vector<std::string> tickAt(std::string_view instant) {
    now = std::chrono::system_clock::time_point{core::parseIsoTimestamp(std::string(instant)).value()};
    // A new scheduler per call means nothing held in one scheduler's memory carries over, so each
    // tick acts like a restart.
    ReminderScheduler scheduler(*store, [this] { return now; }, [this](const ReminderNotice& notice) {
      shown.push_back(notice);
    });
    const std::size_t before = shown.size();
    const auto sent = scheduler.tick();
    EXPECT_TRUE(sent.ok()) << sent.error();
    std::vector<std::string> keys;
    // Only notices added during this tick are returned, though shown keeps them all for later
    // checks.
    for (std::size_t i = before; i < shown.size(); ++i) keys.push_back(shown[i].key);
    return keys;
  }

  std::optional<std::string> savedZone;
  std::chrono::system_clock::time_point now;
  std::vector<ReminderNotice> shown;
};

using Keys = std::vector<std::string>;

TEST_F(ReminderTest, RemindsAtEachLeadTimeOnceAcrossRestarts) {
  saveHearing("a1", "18/12/2026", "30/12/2026", "Inscrite au rôle");
  // For an untimed day, leads count back from its midnight. The 1440-minute notice is due from
  // 00:00 on the 17th, the 60-minute one from 23:00. At noon on the 16th nothing is due.
  EXPECT_EQ(tickAt("2026-12-16T12:00:00.000Z"), Keys{});
  EXPECT_EQ(tickAt("2026-12-17T00:00:30.000Z"), Keys{"audiences_avocat:a1:date_audience:2026-12-18:1440"});
  EXPECT_EQ(tickAt("2026-12-17T00:01:30.000Z"), Keys{});  // each tick is a new scheduler: a restart
  EXPECT_EQ(tickAt("2026-12-17T23:00:00.000Z"), Keys{"audiences_avocat:a1:date_audience:2026-12-18:60"});
  EXPECT_EQ(tickAt("2026-12-18T10:00:00.000Z"), Keys{});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "Échéance : Date audience");
  EXPECT_EQ(shown[0].body, "AUD-a1 — 18/12/2026 (Audiences)");
}

TEST_F(ReminderTest, LeadTimesDueTogetherGiveOneNoticeAndPastItemsNone) {
  saveHearing("a1", "20/12/2026", "10/12/2026", "Inscrite au rôle");
  // At 23:30 on the 19th both leads for the 20th have passed, yet only one notice is sent, keyed
  // with the shorter lead; ten minutes later nothing, and the past 10/12 deadline gives none.
  EXPECT_EQ(tickAt("2026-12-19T23:30:00.000Z"), Keys{"audiences_avocat:a1:date_audience:2026-12-20:60"});
  EXPECT_EQ(tickAt("2026-12-19T23:40:00.000Z"), Keys{});
}

TEST_F(ReminderTest, AnItemDatedAgainIsRemindedAgain) {
  saveHearing("a1", "18/12/2026", "30/12/2026", "Renvoyée");
  EXPECT_EQ(tickAt("2026-12-17T23:30:00.000Z").size(), 1u);
  // Moving the hearing to the 19th changes the day in its key, so it is a new reminder.
  saveHearing("a1", "19/12/2026", "30/12/2026", "Renvoyée");
  EXPECT_EQ(tickAt("2026-12-18T23:30:00.000Z"), Keys{"audiences_avocat:a1:date_audience:2026-12-19:60"});
}

TEST_F(ReminderTest, TimedClosedAndPreDeadlineItems) {
  writeRaw(kHearings, "t1",
           R"({"id":"t1","code_audience":"AUD-t1","date_audience":"18/12/2026","heure_audience":"09:30",
               "date_echeance_delai":"01/01/2027","statut":"Inscrite au rôle"})");
  // c1 is Plaidée, and no key of it appears in any tick below.
  saveHearing("c1", "18/12/2026", "18/12/2026", "Plaidée");
  settings = defaultAgendaSettings();
  settings.preDeadlineDays = 2;
  // The scheduler is given only the store, so the pre-deadline setting must be saved there to
  // apply.
  ASSERT_TRUE(saveAgendaSettings(*store, settings, "maitre").ok());
  // For the 09:30 hearing, leads count back from 09:30. 1440 minutes gives 09:30 on the 17th and
  // 60 minutes gives 08:30 on the 18th, one minute earlier nothing.
  EXPECT_EQ(tickAt("2026-12-17T09:30:00.000Z"), Keys{"audiences_avocat:t1:date_audience:2026-12-18:1440"});
  EXPECT_EQ(tickAt("2026-12-18T08:29:00.000Z"), Keys{});
  EXPECT_EQ(tickAt("2026-12-18T08:30:00.000Z"), Keys{"audiences_avocat:t1:date_audience:2026-12-18:60"});
  EXPECT_EQ(shown.back().body, "AUD-t1 — 18/12/2026 à 09:30 (Audiences)");
  // With two days' notice the 01/01/2027 deadline gets a reminder on 30/12, keyed with lead 0 and
  // :pre, and titled Pré-échéance.
  EXPECT_EQ(tickAt("2026-12-30T07:00:00.000Z"), Keys{"audiences_avocat:t1:date_echeance_delai:2026-12-30:0:pre"});
  EXPECT_EQ(shown.back().title, "Pré-échéance : Échéance / Renvoi");
}

}  // namespace
}  // namespace lexora::agenda
