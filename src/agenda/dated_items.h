#pragma once

#include "agenda/agenda_settings.h"
#include "agenda/calendar_days.h"
#include "agenda/dated_item_texts.h"
#include "core/result.h"
#include "core/schema.h"
#include "store/record_store.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace lexora::agenda {

// One followed date of one record, or the pre-deadline reminder of one.
struct DatedItem {
  std::string moduleId;
  std::string table;
  std::string id;
  std::string libelle;
  std::string icone;
  std::string statut;
  std::string champ;
  std::string libelleChamp;
  Day date;
  std::optional<std::string> heure;  // HH:MM when the record keeps a time
  bool cloture = false;
  // Dated `preDeadlineDays` before the deadline it announces.
  bool preEcheance = false;
  ItemFacts faits;
};

nlohmann::json datedItemJson(const DatedItem& item);
nlohmann::json datedItemsJson(const std::vector<DatedItem>& items);

// The time kept beside a date field: the member heure_<x> of a field
// date_<x>, when it holds a valid HH:MM.
std::optional<std::string> timeBesideDate(const nlohmann::json& record, std::string_view dateField);

// Items of the followed fields dated from `from` to `to` (pre-deadline
// reminders included), in date order, at most `limit`. Training records are
// never read; examples only in a module that holds no other record, as the
// indicators count them. A row whose date is not a real day is skipped.
Result<std::vector<DatedItem>> readDatedItems(store::RecordStore& store, const AgendaSettings& settings,
                                              Day from, Day to, std::size_t limit);

struct RadarBucket {
  std::size_t nombre = 0;
  std::vector<DatedItem> premiers;
};

// The deadlines seen from `today` (the device's own day): late (before
// today, record not in a closed status, the latest first), today, the next
// 7 days, then up to the 30th day.
struct Radar {
  RadarBucket enRetard;
  RadarBucket aujourdhui;
  RadarBucket septJours;
  RadarBucket trenteJours;
};

inline constexpr std::size_t kMaxRadarItems = 20;

// The query that counts the records of a module whose `field` falls from ?1
// to ?2 (AAAA-MM-JJ), closed ones left out when `openOnly`, examples when
// not `withExamples`: the radar's counts, answered from the field's date
// index alone.
std::string countItemsSql(const core::ModuleDefinition& module, const core::FieldDefinition& field, bool openOnly,
                          bool withExamples);

// Counts over the date indexes; only the `first` items of each bucket are read.
Result<Radar> readRadar(store::RecordStore& store, const AgendaSettings& settings, Day today, std::size_t first);
nlohmann::json radarJson(const Radar& radar);

}  // namespace lexora::agenda
