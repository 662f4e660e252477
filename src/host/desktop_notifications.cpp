/*
 * Sends reminder notices as desktop notifications through one GIO application registered at
 * construction. If registration fails, the object holds no application and show returns at once,
 * so callers never need to check.
 */
#include "host/desktop_notifications.h"

#include <gio/gio.h>

namespace lexora::host {

// Deleter for the unique_ptr, dropping the reference g_application_new returned.
void DesktopNotifications::Release::operator()(GApplication* application) const { g_object_unref(application); }

DesktopNotifications::DesktopNotifications() {
  // Not unique: a second window of the program, or a test, never waits on
  // the first's bus name.
  std::unique_ptr<GApplication, Release> application(g_application_new("com.talmor.lexora", G_APPLICATION_NON_UNIQUE));
  GError* failure = nullptr;
  if (!g_application_register(application.get(), nullptr, &failure)) {
    // The error is cleared and dropped; application_ stays empty and every later show is a no-op.
    g_clear_error(&failure);
    return;
  }
  application_ = std::move(application);
}

void DesktopNotifications::show(const agenda::ReminderNotice& notice) {
  if (!application_) return;
  std::unique_ptr<GNotification, decltype(&g_object_unref)> notification(g_notification_new(notice.title.c_str()),
                                                                          g_object_unref);
  g_notification_set_body(notification.get(), notice.body.c_str());
  g_notification_set_priority(notification.get(), G_NOTIFICATION_PRIORITY_HIGH);
  // The notice key is the notification id, so a second notice with the same key replaces the first
  // one shown.
  g_application_send_notification(application_.get(), notice.key.c_str(), notification.get());
}

}  // namespace lexora::host
