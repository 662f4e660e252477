#pragma once

#include "core/timestamps.h"
#include "store/database.h"
#include "store/record_store.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lexora::store {

// A store in a fresh folder with a clock the test moves by hand.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { store = openStore(); }

  std::unique_ptr<RecordStore> openStore() {
    auto opened = RecordStore::open(folder.path() / "donnees", [this] { return current; });
    EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error());
    return std::move(opened).value();
  }

  // A second connection to the same file, as another process would have.
  std::unique_ptr<Database> rawDatabase() {
    auto opened = Database::open(folder.path() / "donnees" / RecordStore::fileName());
    EXPECT_TRUE(opened.ok());
    return std::move(opened).value();
  }

  void advance(int milliseconds) { current += std::chrono::milliseconds(milliseconds); }

  std::vector<Json> journal() { return store->readJournal().value(); }

  testing::TempDir folder;
  core::TimePoint current = core::parseIsoTimestamp("2026-12-01T20:55:32.520Z").value();
  std::unique_ptr<RecordStore> store;
};

}  // namespace lexora::store
