/*
 * Reads the followed date fields of every module from the record store and turns the matching rows
 * into DatedItems, for a plain date-ordered list and for the radar's late, today, 7-day and 30-day
 * buckets. followedSources takes each followed Date field, with one examples rule per module. Each
 * stretch of days becomes one or two Readings. Each source and reading pair is counted and listed
 * through the same WHERE clause, and itemOfRow parses its rows. merged then sorts the tagged
 * results by date and then by source, and cuts them to the limit. All queries run inside one
 * readWith callback on the store's database.
 */
#include "agenda/dated_items.h"

#include "agenda/closed_statuses.h"
#include "core/bounded_json.h"
#include "core/json_members.h"
#include "core/list_rules.h"
#include "core/schema.h"
#include "store/tables.h"

#include <algorithm>
#include <chrono>

namespace lexora::agenda {

namespace {

using nlohmann::json;

// One followed date field, with whether its module's examples count.
struct Source {
  const core::ModuleDefinition* module;
  const core::FieldDefinition* field;
  // True only when the module holds no record besides examples and training ones, so examples show
  // in an otherwise empty module and disappear once real records exist.
  bool withExamples;
};

// A range of days read from one source. A pre-deadline reading looks
// `shift` days later and dates its items back by as much.
struct Reading {
  Day from;
  Day to;
  bool openOnly = false;
  bool descending = false;
  // With shift 3, a reading of 10 to 12 December binds 13 to 15 December, and a deadline on the
  // 14th is dated the 11th; a plain reading keeps 0.
  int shift = 0;
};

std::string quotedTable(std::string_view table) { return "\"" + std::string(table) + "\""; }

// Single quotes are doubled, which is how SQL escapes them: O'K becomes 'O''K'. This is used for
// the closed statuses written into the clause.
std::string sqlText(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) quoted.append(c == '\'' ? "''" : std::string(1, c));
  return quoted + "'";
}

// A module without a status field is read through its "statut" member.
std::string statusExpression(const core::ModuleDefinition& module) {
  const core::FieldDefinition* status = module.statusField();
  return store::memberExpression(status != nullptr ? status->cle : "statut");
}

// The conditions of a reading; ?1 and ?2 bound the day. Each expression is
// written as the date index declares it, so that SQLite reads it there.
std::string whereClause(const core::ModuleDefinition& module, std::string_view field, bool openOnly,
                        bool withExamples) {
  // IS NOT 'true' also keeps rows whose flag is absent (NULL), which a plain != 'true' would drop,
  // since that comparison yields NULL.
  std::string where = store::dayExpression(field) + " BETWEEN ?1 AND ?2 AND " +
                      store::flagExpression("est_formation") + " IS NOT 'true'";
  if (!withExamples) where += " AND " + store::flagExpression("est_exemple") + " IS NOT 'true'";
  const auto& closed = closedStatuses(module.id);
  // A module with no closed status treats every record as open, so no condition is added. The IS
  // NULL branch keeps records that have no status, which NOT IN alone would drop because it yields
  // NULL for them.
  if (openOnly && !closed.empty()) {
    std::string list;
    for (const auto status : closed) list.append(list.empty() ? "" : ", ").append(sqlText(status));
    const std::string status = statusExpression(module);
    where += " AND (" + status + " IS NULL OR " + status + " NOT IN (" + list + "))";
  }
  return where;
}

std::string whereClause(const Source& source, const Reading& reading) {
  return whereClause(*source.module, source.field->cle, reading.openOnly, source.withExamples);
}

void bindDays(store::StatementLease& query, const Reading& reading) {
  const std::chrono::days shift{reading.shift};
  query->bind(1, isoDay(reading.from + shift)).bind(2, isoDay(reading.to + shift));
}

std::size_t countReading(store::Database& database, const Source& source, const Reading& reading) {
  auto query =
      database.statement(countItemsSql(*source.module, *source.field, reading.openOnly, source.withExamples));
  bindDays(query, reading);
  // A query that returns no row counts as zero.
  return query->step() ? static_cast<std::size_t>(query->columnInt(0)) : 0;
}

std::optional<DatedItem> itemOfRow(const Source& source, std::string_view key, std::string_view text,
                                   std::string_view day, int shift) {
  // A row is skipped by the caller when its text is not a JSON object or its day is not one
  // parseIsoDay accepts (1900 to 2100).
  const auto record = core::parseBoundedJson(text);
  const auto date = parseIsoDay(day);
  if (!record || !record->is_object() || !date) return std::nullopt;
  const core::FieldDefinition* status = source.module->statusField();
  DatedItem item{.moduleId = std::string(source.module->id),
                 .table = std::string(source.module->table),
                 .id = std::string(key),
                 .libelle = core::recordLabel(*record),
                 .icone = std::string(source.module->icone),
                 .statut = status != nullptr ? core::textMember(*record, status->cle) : std::string(),
                 .champ = std::string(source.field->cle),
                 .libelleChamp = std::string(source.field->libelle),
                 .date = *date - std::chrono::days{shift},
                 .heure = timeBesideDate(*record, source.field->cle),
                 .preEcheance = shift != 0,
                 .faits = itemFacts(*source.module, *record)};
  // Set after construction because it reads the item's own module id and status.
  item.cloture = isClosedStatus(item.moduleId, item.statut);
  return item;
}

// Appends the first `limit` items of a reading, tagged with the source's rank.
void listReading(store::Database& database, const Source& source, std::size_t rank, const Reading& reading,
                 std::size_t limit, std::vector<std::pair<std::size_t, DatedItem>>& out) {
  // A zero limit reads nothing instead of running a query with LIMIT 0.
  if (limit == 0) return;
  const std::string day = store::dayExpression(source.field->cle);
  auto query = database.statement("SELECT cle, donnees, " + day + " FROM " + quotedTable(source.module->table) +
                                  " WHERE " + whereClause(source, reading) + " ORDER BY " + day +
                                  (reading.descending ? " DESC" : "") + " LIMIT ?3");
  bindDays(query, reading);
  query->bind(3, static_cast<std::int64_t>(limit));
  while (query->step()) {
    auto item = itemOfRow(source, query->columnText(0), query->columnText(1), query->columnText(2), reading.shift);
    if (item) out.emplace_back(rank, std::move(*item));
  }
}

bool moduleHasOtherRecords(store::Database& database, const core::ModuleDefinition& module) {
  auto query = database.statement("SELECT EXISTS (SELECT 1 FROM " + quotedTable(module.table) + " WHERE " +
                                  store::flagExpression("est_exemple") + " IS NOT 'true' AND " +
                                  store::flagExpression("est_formation") + " IS NOT 'true')");
  // EXISTS yields 0 or 1, and a missing row is taken as no other record.
  return query->step() && query->columnInt(0) != 0;
}

std::vector<Source> followedSources(store::Database& database, const AgendaSettings& settings) {
  std::vector<Source> sources;
  for (const auto& module : core::modules()) {
    std::optional<bool> withExamples;
    for (const auto& field : module.champs) {
      if (field.type != core::FieldType::Date || !settings.follows(module.id, field.cle)) continue;
      // The existence query runs at most once per module, only for a module with a followed date
      // field, and its answer is reused for that module's other date fields.
      if (!withExamples) withExamples = !moduleHasOtherRecords(database, module);
      sources.push_back({&module, &field, *withExamples});
    }
  }
  return sources;
}

// Merged in date order (the latest first when descending), then by source,
// each source's items keeping the order SQLite gave them.
std::vector<DatedItem> merged(std::vector<std::pair<std::size_t, DatedItem>> tagged, bool descending,
                              std::size_t limit) {
  // The stable sort keeps the append order among items of the same date and source: the plain
  // reading's rows come before the reminders, each in SQLite's order.
  std::stable_sort(tagged.begin(), tagged.end(), [descending](const auto& a, const auto& b) {
    if (a.second.date != b.second.date) return descending ? a.second.date > b.second.date : a.second.date < b.second.date;
    return a.first < b.first;
  });
  std::vector<DatedItem> items;
  for (auto& [rank, item] : tagged) {
    // The cut comes after sorting, so the earliest (or latest) items across all sources are the
    // ones kept.
    if (items.size() == limit) break;
    items.push_back(std::move(item));
  }
  return items;
}

// The readings of one stretch of days: the dates themselves, then, with a
// pre-deadline, the open deadlines whose reminder falls in it.
std::vector<Reading> readingsOf(const AgendaSettings& settings, Day from, Day to, bool descending) {
  std::vector<Reading> readings{{.from = from, .to = to, .descending = descending}};
  if (settings.preDeadlineDays) {
    // The reminder reading is open-only, so a record in a closed status gets no reminder.
    readings.push_back(
        {.from = from, .to = to, .openOnly = true, .descending = descending, .shift = *settings.preDeadlineDays});
  }
  return readings;
}

RadarBucket readBucket(store::Database& database, const std::vector<Source>& sources,
                       const std::vector<Reading>& readings, std::size_t first) {
  RadarBucket bucket;
  std::vector<std::pair<std::size_t, DatedItem>> tagged;
  for (std::size_t rank = 0; rank < sources.size(); ++rank) {
    for (const auto& reading : readings) {
      // The count covers every matching row of every source and reading, while only the first
      // `first` items are listed, so nombre can exceed the size of premiers.
      bucket.nombre += countReading(database, sources[rank], reading);
      listReading(database, sources[rank], rank, reading, first, tagged);
    }
  }
  // All readings of a bucket share one direction, which is taken from the first.
  bucket.premiers = merged(std::move(tagged), readings.front().descending, first);
  return bucket;
}

bool isTime(std::string_view text) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (text.size() != 5 || text[2] != ':' || !digit(text[0]) || !digit(text[1]) || !digit(text[3]) ||
      !digit(text[4])) {
    return false;
  }
  // Hours must be 00 to 23 and minutes 00 to 59: "23:59" passes, while "24:00" and "12:60" fail.
  return (text[0] - '0') * 10 + (text[1] - '0') < 24 && text[3] < '6';
}

}  // namespace

std::string countItemsSql(const core::ModuleDefinition& module, const core::FieldDefinition& field, bool openOnly,
                          bool withExamples) {
  // Built from the same whereClause as the listing, so the counts and the lists agree on which
  // rows match.
  return "SELECT count(*) FROM " + quotedTable(module.table) + " WHERE " +
         whereClause(module, field.cle, openOnly, withExamples);
}

json datedItemJson(const DatedItem& item) {
  return {{"moduleId", item.moduleId},
          {"table", item.table},
          {"id", item.id},
          {"libelle", item.libelle},
          {"icone", item.icone},
          {"statut", item.statut},
          {"champ", item.champ},
          {"libelleChamp", item.libelleChamp},
          {"date", isoDay(item.date)},
          {"heure", item.heure ? json(*item.heure) : json()},
          {"cloture", item.cloture},
          {"preEcheance", item.preEcheance},
          {"genre", itemKind(item)},
          {"titre", itemTitle(item)},
          {"details", itemDetails(item)},
          {"resume", itemSummary(item)}};
}

json datedItemsJson(const std::vector<DatedItem>& items) {
  json list = json::array();
  for (const auto& item : items) list.push_back(datedItemJson(item));
  return list;
}

std::optional<std::string> timeBesideDate(const json& record, std::string_view dateField) {
  // For a field "date_audience" the time is looked for in the member "heure_audience". A field
  // that does not start with "date_" has no time.
  if (!dateField.starts_with("date_")) return std::nullopt;
  const std::string time = core::textMember(record, "heure_" + std::string(dateField.substr(5)));
  if (!isTime(time)) return std::nullopt;
  return time;
}

Result<std::vector<DatedItem>> readDatedItems(store::RecordStore& store, const AgendaSettings& settings, Day from,
                                              Day to, std::size_t limit) {
  std::vector<DatedItem> items;
  // Sources, queries and merge all run in the callback against one database. items is filled there
  // by reference and is returned only when the read succeeded.
  auto read = store.readWith([&](store::Database& database) {
    const auto sources = followedSources(database, settings);
    std::vector<std::pair<std::size_t, DatedItem>> tagged;
    for (std::size_t rank = 0; rank < sources.size(); ++rank) {
      for (const auto& reading : readingsOf(settings, from, to, false)) {
        listReading(database, sources[rank], rank, reading, limit, tagged);
      }
    }
    items = merged(std::move(tagged), false, limit);
  });
  if (!read) return read.failure();
  return items;
}

Result<Radar> readRadar(store::RecordStore& store, const AgendaSettings& settings, Day today, std::size_t first) {
  using std::chrono::days;
  Radar radar;
  auto read = store.readWith([&](store::Database& database) {
    const auto sources = followedSources(database, settings);
    // Any stored day is later than this one: the dates are four-digit years.
    const Day earliest = std::chrono::sys_days{std::chrono::year{0} / 1 / 1};
    // Late dates are every open record dated before today, latest first, with no pre-deadline
    // reading.
    radar.enRetard = readBucket(
        database, sources, {{.from = earliest, .to = today - days{1}, .openOnly = true, .descending = true}}, first);
    radar.aujourdhui = readBucket(database, sources, readingsOf(settings, today, today, false), first);
    // With today at 2026-12-01, the 7-day bucket covers 02 to 08 December and the 30-day bucket 09
    // to 31 December, so no two buckets overlap.
    radar.septJours = readBucket(database, sources, readingsOf(settings, today + days{1}, today + days{7}, false), first);
    radar.trenteJours =
        readBucket(database, sources, readingsOf(settings, today + days{8}, today + days{30}, false), first);
  });
  if (!read) return read.failure();
  return radar;
}

json radarJson(const Radar& radar) {
  const auto bucket = [](const RadarBucket& b) {
    return json{{"nombre", b.nombre}, {"premiers", datedItemsJson(b.premiers)}};
  };
  return {{"enRetard", bucket(radar.enRetard)},
          {"aujourdhui", bucket(radar.aujourdhui)},
          {"septJours", bucket(radar.septJours)},
          {"trenteJours", bucket(radar.trenteJours)}};
}

}  // namespace lexora::agenda
