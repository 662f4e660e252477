/*
 * Runs the application's only window: a GTK toplevel holding a WebKit view that loads the given
 * URL, driven by a private GMainLoop until the window is destroyed or SIGINT or SIGTERM arrives. A
 * WindowState on runWindow's stack is shared by the destroy handler and both signal sources. Each
 * of them quits the loop, and the destroy handler also records that GTK already destroyed the
 * widget. The decide-policy handler reads runWindow's origin string and the sources read the
 * state, so both must outlive the loop; every source is removed before runWindow returns, while
 * the origin string and the state are still in scope.
 */
#include "host/window.h"

#include "core/profile.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <memory>
#include <string>

namespace lexora::host {

namespace {

constexpr int kInitialWidth = 1200;
constexpr int kInitialHeight = 800;
constexpr int kMinimumWidth = 360;
constexpr int kMinimumHeight = 560;

struct WindowState {
  GMainLoop* loop = nullptr;
  bool destroyed = false;
};

gboolean quitLoop(gpointer state) {
  g_main_loop_quit(static_cast<WindowState*>(state)->loop);
  // Keeps the source installed; runWindow removes it by its id once the loop has returned.
  return G_SOURCE_CONTINUE;
}

gboolean runPeriodic(gpointer work) {
  (*static_cast<const std::function<void()>*>(work))();
  return G_SOURCE_CONTINUE;
}

// Used for the first run at startup: the same callback, but the idle source removes itself after
// one call.
gboolean runOnce(gpointer work) {
  runPeriodic(work);
  return G_SOURCE_REMOVE;
}

void windowDestroyed(GtkWidget*, gpointer state) {
  auto* window = static_cast<WindowState*>(state);
  window->destroyed = true;
  g_main_loop_quit(window->loop);
}

// The window shows the application and nothing else: any navigation away
// from its own origin is dropped (links to the outside go through the host's
// allow-listed link command).
gboolean keepNavigationHome(WebKitWebView* view, WebKitPolicyDecision* decision,
                            WebKitPolicyDecisionType type, gpointer origin) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (target == nullptr || !g_str_has_prefix(target, static_cast<const gchar*>(origin))) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  (void)view;
  // FALSE leaves every other decision, same-origin navigation included, to WebKit's default
  // handling.
  return FALSE;
}

std::string originOf(const std::string& url) {
  const auto scheme = url.find("://");
  const auto path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return (path == std::string::npos ? url : url.substr(0, path)) + "/";
}

}  // namespace

bool displayAvailable(const platform::EnvironmentLookup& environment) {
  const auto nonEmpty = [&](const char* name) {
    const auto value = environment(name);
    return value && !value->empty();
  };
  return nonEmpty("DISPLAY") || nonEmpty("WAYLAND_DISPLAY");
}

Status runWindow(const std::string& url, const std::function<void()>& everyMinute) {
  // Named after the desktop entry (com.talmor.lexora.desktop) before GTK
  // starts, so that the window's class and icon match the installed entry.
  const std::string desktopId(core::appProfile().identifiantPaquet);
  g_set_prgname(desktopId.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    return Error{"Affichage graphique indisponible.", ErrorKind::Failure};
  }
  std::unique_ptr<GMainLoop, decltype(&g_main_loop_unref)> loop(g_main_loop_new(nullptr, FALSE),
                                                                 g_main_loop_unref);

  gtk_window_set_default_icon_name(desktopId.c_str());
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "TALMOR Lexora Pro");
  gtk_window_set_default_size(GTK_WINDOW(window), kInitialWidth, kInitialHeight);
  GdkGeometry minimum{};
  minimum.min_width = kMinimumWidth;
  minimum.min_height = kMinimumHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &minimum, GDK_HINT_MIN_SIZE);

  GtkWidget* view = webkit_web_view_new();
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // Must stay alive while the view can emit decide-policy, because the handler is given only its
  // character pointer.
  const std::string origin = originOf(url);
  g_signal_connect(view, "decide-policy", G_CALLBACK(keepNavigationHome),
                   const_cast<char*>(origin.c_str()));
  gtk_container_add(GTK_CONTAINER(window), view);

  WindowState state{loop.get()};
  g_signal_connect(window, "destroy", G_CALLBACK(windowDestroyed), &state);
  const guint interrupt = g_unix_signal_add(SIGINT, quitLoop, &state);
  const guint terminate = g_unix_signal_add(SIGTERM, quitLoop, &state);

  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url.c_str());
  gtk_widget_show_all(window);
  constexpr guint kMinute = 60;
  auto* work = const_cast<std::function<void()>*>(&everyMinute);
  guint periodic = 0;
  if (everyMinute) {
    g_idle_add(runOnce, work);
    periodic = g_timeout_add_seconds(kMinute, runPeriodic, work);
  }
  g_main_loop_run(loop.get());

  // The timer carries a pointer to the caller's function, so it is removed here so that it never
  // fires after runWindow has returned.
  if (periodic != 0) {
    g_source_remove(periodic);
    // The first run is still waiting when the loop stopped before it.
    g_idle_remove_by_data(work);
  }
  g_source_remove(interrupt);
  g_source_remove(terminate);
  // Closing the window already destroyed it; a signal leaves it to destroy.
  if (!state.destroyed) gtk_widget_destroy(window);
  return Done{};
}

}  // namespace lexora::host
