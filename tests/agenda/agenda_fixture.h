/*
 * Test base for agenda code. On top of the store fixture, it adds a helper that saves hearing
 * records through the store and one that writes a row by SQL to place damaged data. It also adds a
 * day parser and default agenda settings that each test may change before reading.
 */
#pragma once

#include "agenda/agenda_settings.h"
#include "agenda/calendar_days.h"
#include "store/store_fixture.h"

#include <string>

namespace lexora::agenda {

// A store holding records of the hearings module, written through the store
// or by hand as an SQLite tool would.
class AgendaTest : public store::StoreTest {
 protected:
  static constexpr std::string_view kHearings = "audiences_avocat";

  void saveHearing(const std::string& id, const std::string& hearing, const std::string& deadline,
                   const std::string& status, bool training = false) {
    const store::Json record = {{"id", id},
                                {"code_audience", "AUD-" + id},
                                {"date_audience", hearing},
                                {"date_echeance_delai", deadline},
                                {"statut", status}};
    // Saved as user "maitre", with the training flag passed through to the store.
    const auto saved = store->save(kHearings, record, "maitre", training);
    ASSERT_TRUE(saved.ok()) << saved.error();
  }

  void writeRaw(std::string_view table, const std::string& key, const std::string& donnees) {
    auto database = rawDatabase();
    // INSERT OR REPLACE overwrites any row with the same key, and the text goes in unchecked, so
    // tests can place JSON the store would not write itself.
    auto insert = database->statement("INSERT OR REPLACE INTO \"" + std::string(table) +
                                      "\" (cle, donnees) VALUES (?1, ?2)");
    insert->bind(1, key).bind(2, donnees);
    insert->run();
  }

  static Day day(std::string_view iso) { return parseIsoDay(iso).value(); }

  AgendaSettings settings = defaultAgendaSettings();
};

}  // namespace lexora::agenda
