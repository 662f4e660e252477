#pragma once

#include "agenda/reminder_scheduler.h"

#include <memory>

typedef struct _GApplication GApplication;

namespace lexora::host {

// Desktop notifications of the window process, through GIO's GNotification
// (the desktop's notification service on the session bus). Without a
// session bus nothing is shown and nothing fails.
class DesktopNotifications {
 public:
  DesktopNotifications();

  void show(const agenda::ReminderNotice& notice);

 private:
  struct Release {
    void operator()(GApplication* application) const;
  };
  std::unique_ptr<GApplication, Release> application_;
};

}  // namespace lexora::host
