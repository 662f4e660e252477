#pragma once

#include "agenda/dated_items.h"
#include "core/result.h"
#include "store/record_store.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace lexora::agenda {

// One desktop notification: `key` names the item, its date and lead time.
struct ReminderNotice {
  std::string key;
  std::string title;
  std::string body;
};

using ReminderSink = std::function<void(const ReminderNotice& notice)>;
using WallClock = std::function<std::chrono::system_clock::time_point()>;

// Reminds each open followed item at each lead time of the settings before
// it (an all-day item starting at local midnight; a pre-deadline item on its
// day), while the item is still ahead. What was sent is remembered in the
// store, so that no item is reminded twice for the same date and lead time,
// across restarts too. Several lead times due at once give one notice.
class ReminderScheduler {
 public:
  ReminderScheduler(store::RecordStore& store, WallClock clock, ReminderSink sink);

  // Sends what is due now; returns how many notices went out.
  Result<std::size_t> tick();

 private:
  store::RecordStore& store_;
  WallClock clock_;
  ReminderSink sink_;
};

}  // namespace lexora::agenda
