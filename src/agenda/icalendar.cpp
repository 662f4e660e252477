/*
 * Writes DatedItems as iCalendar text. CalendarWriter appends each NAME:value line through
 * foldCalendarLine, which folds the line and ends it with CRLF. escapeCalendarText escapes free
 * text before it is written. buildCalendar opens the calendar and writes one VEVENT per deadline
 * item through writeEvent, with alarms from writeAlarm. It returns the text together with the
 * number of events written.
 */
#include "agenda/icalendar.h"

#include "core/schema.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace lexora::agenda {

namespace {

constexpr std::size_t kLineOctets = 75;

std::string compactDay(Day day) {
  std::string iso = isoDay(day);
  // The later dash is removed first so the earlier index still points at its dash: "2026-12-01"
  // becomes "2026-1201", then "20261201".
  iso.erase(7, 1);
  iso.erase(4, 1);
  return iso;
}

std::string utcStamp(std::chrono::system_clock::time_point instant) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  std::array<char, 40> buffer{};
  // Gives a form like "20261201T093000Z", in UTC as gmtime_r returns it.
  std::snprintf(buffer.data(), buffer.size(), "%04d%02d%02dT%02d%02d%02dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return buffer.data();
}

class CalendarWriter {
 public:
  void line(std::string_view name, std::string_view value) {
    std::string content(name);
    content.append(":").append(value);
    text_ += foldCalendarLine(content);
  }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

void writeAlarm(CalendarWriter& out, std::string_view trigger, std::string_view description) {
  out.line("BEGIN", "VALARM");
  out.line("ACTION", "DISPLAY");
  out.line("DESCRIPTION", escapeCalendarText(description));
  out.line("TRIGGER", trigger);
  out.line("END", "VALARM");
}

void writeEvent(CalendarWriter& out, const DatedItem& item, const AgendaSettings& settings, std::string_view stamp) {
  const core::ModuleDefinition* module = core::moduleById(item.moduleId);
  const std::string moduleName = module != nullptr ? std::string(module->nomCourt) : item.moduleId;
  const std::string summary = itemSummary(item);
  out.line("BEGIN", "VEVENT");
  // Joining the record id with the field name gives one event per record and date field.
  out.line("UID", escapeCalendarText(item.id + "-" + item.champ + "@lexora"));
  out.line("DTSTAMP", stamp);
  if (item.heure) {
    std::string time = *item.heure;
    time.erase(2, 1);
    // "09:30" becomes "0930", which gives DTSTART 20261201T093000 with no zone, so the time is
    // read in the viewer's local time. The event lasts one hour.
    out.line("DTSTART", compactDay(item.date) + "T" + time + "00");
    out.line("DURATION", "PT1H");
  } else {
    out.line("DTSTART;VALUE=DATE", compactDay(item.date));
    // An all-day event ends on the next day, and that end day is excluded.
    out.line("DTEND;VALUE=DATE", compactDay(item.date + std::chrono::days{1}));
  }
  out.line("SUMMARY", escapeCalendarText(summary));
  out.line("DESCRIPTION", escapeCalendarText(itemDescription(item, moduleName)));
  out.line("CATEGORIES", escapeCalendarText(moduleName));
  out.line("TRANSP", "TRANSPARENT");
  for (const int minutes : settings.reminderMinutes) {
    writeAlarm(out, "-PT" + std::to_string(minutes) + "M", summary);
  }
  // The pre-deadline alarm is added only for records that are not in a closed status.
  if (settings.preDeadlineDays && !item.cloture) {
    writeAlarm(out, "-P" + std::to_string(*settings.preDeadlineDays) + "D", summary);
  }
  out.line("END", "VEVENT");
}

}  // namespace

std::string escapeCalendarText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case ';':
        escaped += "\\;";
        break;
      case ',':
        escaped += "\\,";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        break;
      default:
        // Other control characters are not allowed in a content line.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) escaped += c;
    }
  }
  return escaped;
}

std::string foldCalendarLine(std::string_view line) {
  std::string folded;
  std::size_t width = 0;  // octets on the current physical line
  for (std::size_t i = 0; i < line.size();) {
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(line[i]);
    // The lead byte gives the length of a UTF-8 character, so no character is split across lines;
    // a stray continuation byte counts on its own.
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    // Clamped so that a character cut off at the end of the text reads no further than the text.
    length = std::min(length, line.size() - i);
    if (width + length > kLineOctets) {
      folded += "\r\n ";
      // The continuation line starts with a space, which counts as one octet. An 80-octet ASCII
      // line gives 75 octets, then a line holding the space and the last 5.
      width = 1;
    }
    folded.append(line.substr(i, length));
    width += length;
    i += length;
  }
  return folded + "\r\n";
}

CalendarFile buildCalendar(const std::vector<DatedItem>& items, const AgendaSettings& settings,
                           std::chrono::system_clock::time_point stamp) {
  CalendarWriter out;
  out.line("BEGIN", "VCALENDAR");
  out.line("VERSION", "2.0");
  out.line("PRODID", "-//TALMOR//Lexora//FR");
  out.line("CALSCALE", "GREGORIAN");
  out.line("METHOD", "PUBLISH");
  out.line("X-WR-CALNAME", escapeCalendarText("Échéances Lexora"));
  const std::string dtstamp = utcStamp(stamp);
  std::size_t events = 0;
  for (const auto& item : items) {
    // Reminders are not written as events of their own; the pre-deadline alarm on each deadline's
    // event stands in for them.
    if (item.preEcheance) continue;
    writeEvent(out, item, settings, dtstamp);
    ++events;
  }
  out.line("END", "VCALENDAR");
  return {out.take(), events};
}

}  // namespace lexora::agenda
