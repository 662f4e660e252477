#pragma once

#include "scratch_folder.h"

#include "store/record_store.h"

#include <filesystem>
#include <memory>
#include <system_error>

// A record store in a throw-away folder, opened again now and then so that
// the journal of what the runs wrote stays short.
class ScratchStore {
 public:
  ScratchStore() { open(); }
  ~ScratchStore() { close(); }
  ScratchStore(const ScratchStore&) = delete;
  ScratchStore& operator=(const ScratchStore&) = delete;

  // The store for the next run.
  lexora::store::RecordStore& next() {
    if (++runs_ % 2000 == 0) {
      close();
      open();
    }
    return *store_;
  }

 private:
  void open() {
    folder_ = scratchFolder();
    store_ = lexora::store::RecordStore::open(folder_).value();
  }
  void close() {
    store_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::filesystem::path folder_;
  std::unique_ptr<lexora::store::RecordStore> store_;
  int runs_ = 0;
};
