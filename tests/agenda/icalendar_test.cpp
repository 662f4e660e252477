/*
 * Tests the iCalendar export: text escaping, folding at 75 octets, and buildCalendar, which turns
 * DatedItems and AgendaSettings into VEVENTs with stable UIDs and VALARM triggers. Helpers build a
 * hearing item with fixed module fields and split the output on CRLF. Another helper hands the
 * text to python3's icalendar library, so an independent parser confirms the dates, alarms, UIDs,
 * summary and description.
 */
#include "agenda/days.h"
#include "agenda/icalendar.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>

namespace lexora::agenda {
namespace {

// Every item belongs to module2's audiences_avocat table with the same label, icon and status;
// only id, field, day and an optional HH:MM time vary, and tests change other members afterwards.
DatedItem item(std::string id, std::string champ, std::string_view date, std::optional<std::string> heure = {}) {
  return {.moduleId = "module2",
          .table = "audiences_avocat",
          .id = std::move(id),
          .libelle = "AUD-2026-14",
          .icone = "calendrier",
          .statut = "Inscrite au rôle",
          .champ = std::move(champ),
          .libelleChamp = "Date audience",
          .date = day(date),
          .heure = std::move(heure)};
}

// Splits on CRLF only, so a bare LF stays inside a line; text after the last CRLF fails the
// expectation, which makes every line, the last included, end with CRLF.
std::vector<std::string> physicalLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text after the last CRLF";
  return lines;
}

// What python3 prints running `script` over the calendar `text`, both
// written into `folder`.
std::string readByPython(const testing::TempDir& folder, const std::string& text, const std::string& script) {
  // The calendar is written in binary so its CRLFs reach the parser unchanged, and 2>&1 merges
  // stderr, so a Python error shows up in the compared output.
  const auto file = folder.path() / "echeances.ics";
  std::ofstream(file, std::ios::binary) << text;
  const auto program = folder.path() / "lire.py";
  std::ofstream(program) << script;
  const std::string command = "/usr/bin/python3 '" + program.string() + "' '" + file.string() + "' 2>&1";
  // pclose runs when the pointer leaves scope; if popen fails, the expectation fails and an empty
  // string is returned.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  EXPECT_TRUE(pipe);
  std::string output;
  if (!pipe) return output;
  std::array<char, 4096> buffer{};
  while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) output.append(buffer.data(), read);
  return output;
}

TEST(ICalendar, EscapesTextValues) {
  // Backslash, semicolon and comma each gain a backslash, CRLF becomes the two characters \n, and
  // the control byte 0x01 is dropped.
  EXPECT_EQ(escapeCalendarText("a\\b;c,d\r\ne\x01"), "a\\\\b\\;c\\,d\\ne");
}

TEST(ICalendar, FoldsLongLinesAt75OctetsBetweenCharacters) {
  // SUMMARY: is 8 octets and the 66 a's bring the line to 74, so é, two UTF-8 octets, goes whole
  // onto the next line instead of being split.
  const std::string line = "SUMMARY:" + std::string(66, 'a') + "é" + std::string(100, 'b');
  const auto lines = physicalLines(foldCalendarLine(line));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "SUMMARY:" + std::string(66, 'a'));  // é would end at octet 76
  EXPECT_EQ(lines[1].substr(0, 3), " é");
  std::string unfolded;
  for (const auto& physical : lines) {
    EXPECT_LE(physical.size(), 75u);
    // Each continuation line starts with one space that counts toward its 75 octets; dropping that
    // space and joining must give back the original line.
    unfolded += unfolded.empty() ? physical : physical.substr(1);
  }
  EXPECT_EQ(unfolded, line);
}

TEST(ICalendar, WritesOneEventPerDeadlineWithStableUidsAndAlarms) {
  AgendaSettings settings = defaultAgendaSettings();
  // With two days' notice a -P2D alarm is added; the pre item for the same id and field is not
  // written as an event of its own, so two items give one event.
  settings.preDeadlineDays = 2;
  auto pre = item("a1", "date_audience", "2026-12-16");
  pre.preEcheance = true;
  // A fixed instant, so the DTSTAMP line can be compared exactly.
  const auto calendar = buildCalendar({item("a1", "date_audience", "2026-12-18"), pre}, settings,
                                      std::chrono::system_clock::time_point{std::chrono::seconds{1797206400}});
  EXPECT_EQ(calendar.evenements, 1u);
  const auto lines = physicalLines(calendar.text);
  const auto has = [&](std::string_view expected) {
    return std::find(lines.begin(), lines.end(), expected) != lines.end();
  };
  EXPECT_TRUE(has("UID:a1-date_audience@lexora"));
  EXPECT_TRUE(has("DTSTAMP:20261214T000000Z"));
  // An all-day event: DTSTART carries the day as VALUE=DATE, and DTEND the day after, as iCalendar
  // ends are exclusive.
  EXPECT_TRUE(has("DTSTART;VALUE=DATE:20261218"));
  EXPECT_TRUE(has("DTEND;VALUE=DATE:20261219"));
  // The default settings give the 1440- and 60-minute alarms, written in minutes.
  EXPECT_TRUE(has("TRIGGER:-PT1440M"));
  EXPECT_TRUE(has("TRIGGER:-PT60M"));
  EXPECT_TRUE(has("TRIGGER:-P2D"));
  EXPECT_TRUE(has("SUMMARY:Audience — AUD-2026-14"));
}

// An independent parser (Debian's python3-icalendar) reads the file, finds
// each event with its dates and alarms, and writes it out again with the
// same UIDs.
TEST(ICalendar, IsReadByAnIndependentParserAndExportedAgainWithTheSameUids) {
  testing::TempDir folder;
  AgendaSettings settings = defaultAgendaSettings();
  auto timed = item("b7", "date_echeance_delai", "2027-01-15", "09:30");
  // Semicolon, comma, guillemets, 90 x's and a trailing backslash force both escaping and folding;
  // the parser must still see a summary ending in a backslash then fin.
  timed.libelle = "Réf; « longue », " + std::string(90, 'x') + "\\fin";
  const auto calendar = buildCalendar({item("a1", "date_audience", "2026-12-18"), timed}, settings,
                                      std::chrono::system_clock::now());
  const std::string output = readByPython(folder, calendar.text, R"(import sys
from icalendar import Calendar
calendar = Calendar.from_ical(open(sys.argv[1], 'rb').read())
again = Calendar.from_ical(calendar.to_ical())
for first, second in zip(calendar.walk('VEVENT'), again.walk('VEVENT')):
    start = first.decoded('DTSTART')
    alarms = sorted(str(a.decoded('TRIGGER')) for a in first.walk('VALARM'))
    print(str(first['UID']), str(second['UID']), start.isoformat(), getattr(start, 'tzinfo', None),
          str(first['SUMMARY']).endswith('\\fin'), '|'.join(alarms), sep=';')
)");
  // The untimed event starts on a plain date and the 09:30 one with no time zone (tzinfo None).
  // Both carry the two default alarms, which Python prints as -1 day, 0:00:00 and -1 day,
  // 23:00:00. Reparsing to_ical output keeps each UID.
  EXPECT_EQ(output,
            "a1-date_audience@lexora;a1-date_audience@lexora;2026-12-18;None;False;-1 day, 0:00:00|-1 day, 23:00:00\n"
            "b7-date_echeance_delai@lexora;b7-date_echeance_delai@lexora;2027-01-15T09:30:00;None;True;"
            "-1 day, 0:00:00|-1 day, 23:00:00\n");
}

// What a calendar application shows of an event: the summary names the date's
// kind, the client and the nature; the description adds court, time,
// reference and status, one a line, as the independent parser reads them.
TEST(ICalendar, SummaryAndDescriptionSayWhoWhereAndWhat) {
  testing::TempDir folder;
  auto hearing = item("a1", "date_audience", "2026-12-04", "09:00");
  hearing.faits = {.partie = "DOS-LEX-2026-01 · M. Mabiala",
                   .juridiction = "TGI · 2e Chambre civile",
                   .objet = "Mise en état"};
  const auto calendar = buildCalendar({hearing}, defaultAgendaSettings(), std::chrono::system_clock::now());
  const std::string output = readByPython(folder, calendar.text, R"(import sys
from icalendar import Calendar
for event in Calendar.from_ical(open(sys.argv[1], 'rb').read()).walk('VEVENT'):
    print(str(event['SUMMARY']))
    print(str(event['DESCRIPTION']))
)");
  // The summary joins the kind, the partie and the objet with em dashes. The description opens
  // with the kind and the day as dd/mm/yyyy à HH:MM, then gives partie, juridiction, objet,
  // reference and status. It ends with the module's name, Audiences.
  EXPECT_EQ(output,
            "Audience — DOS-LEX-2026-01 · M. Mabiala — Mise en état\n"
            "Audience : 04/12/2026 à 09:00\n"
            "DOS-LEX-2026-01 · M. Mabiala\n"
            "TGI · 2e Chambre civile\n"
            "Mise en état\n"
            "Réf. : AUD-2026-14\n"
            "Statut : Inscrite au rôle\n"
            "Audiences\n");
}

}  // namespace
}  // namespace lexora::agenda
