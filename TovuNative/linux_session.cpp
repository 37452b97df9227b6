#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <string>

#include "TovuNative/linux_parts.h"
#include "TovuNative/logind.h"
#include "TovuNative/main_queue.h"
#include "TovuNative/monitor.h"

namespace tovu::native::linux_desktop {

namespace {

using logind::kCallTimeoutMs;
using logind::kManager;
using logind::kManagerPath;
using logind::kSessionInterface;
constexpr const char* kLogind = logind::kName;
constexpr auto kRetryAfter = std::chrono::seconds(2);

GDBusConnection* open_bus(GBusType type) { return logind::open_bus(type == G_BUS_TYPE_SYSTEM); }
using logind::apply_properties;
using logind::find_session;
using logind::read_view;
bool blocked_view(const Session::View& view) { return logind::blocked(view); }

bool first_bool(GVariant* parameters) {
  gboolean value = FALSE;
  if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) g_variant_get(parameters, "(b)", &value);
  return value != FALSE;
}

void on_properties(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                   gpointer data) {
  auto* session = static_cast<Session*>(data);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
  const gchar* interface = nullptr;
  GVariant* changed = nullptr;
  g_variant_get(parameters, "(&s@a{sv}@as)", &interface, &changed, nullptr);
  if (interface != nullptr && std::string(interface) == kSessionInterface) {
    Session::View view;
    {
      std::lock_guard lock(session->mutex);
      view = session->view;
    }
    const bool lock_changed = apply_properties(view, changed);
    session->on_session_properties(view, lock_changed);
  }
  g_variant_unref(changed);
}

void on_lock(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* member, GVariant*, gpointer) {
  const std::string name = member;
  if (name == "Lock") {
    set_flag(&SessionState::screen_locked, true, true);
  } else if (name == "Unlock") {
    std::lock_guard lock(state_lock());
    state_locked().screen_locked = false;
  }
}

void on_manager(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* member, GVariant* parameters,
                gpointer) {
  const bool starting = first_bool(parameters);
  const std::string name = member;
  if (name == "PrepareForSleep") {
    if (starting) {
      set_flag(&SessionState::system_sleeping, true, true);
    } else {
      clear_and_reread(&SessionState::system_sleeping);
    }
  } else if (name == "PrepareForShutdown" && starting) {
    request_termination();
  }
}

void on_screen_saver(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                     gpointer) {
  if (first_bool(parameters)) {
    set_flag(&SessionState::screens_asleep, true, true);
  } else {
    clear_and_reread(&SessionState::screens_asleep);
  }
}

void on_connection_closed(GDBusConnection*, gboolean, GError*, gpointer data) {
  static_cast<Session*>(data)->on_closed();
}

// A delay of the computer's shutdown until this process lets it go.
int take_delay(GDBusConnection* bus) {
  GUnixFDList* fds = nullptr;
  GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
      bus, kLogind, kManagerPath, kManager, "Inhibit",
      g_variant_new("(ssss)", "shutdown", "TOVU", "Finishing what is being spoken", "delay"), G_VARIANT_TYPE("(h)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &fds, nullptr, nullptr);
  int fd = -1;
  if (reply != nullptr && fds != nullptr) {
    gint32 handle = -1;
    g_variant_get(reply, "(h)", &handle);
    fd = g_unix_fd_list_get(fds, handle, nullptr);
  }
  if (reply != nullptr) g_variant_unref(reply);
  if (fds != nullptr) g_object_unref(fds);
  return fd;
}

}  // namespace

Session::~Session() {
  if (delay_fd_ >= 0) ::close(delay_fd_);
  if (asking_ != nullptr) g_object_unref(asking_);
  // Connections stay open: handlers may still be queued on the main loop.
}

// One connection kept for the questions asked before the watches run, and
// the session found on it.
Session::View Session::ask() {
  std::lock_guard asking(ask_mutex_);
  if (failed_ && std::chrono::steady_clock::now() - failed_at_ < kRetryAfter) return View{};
  if (asking_ != nullptr && g_dbus_connection_is_closed(asking_)) {
    g_object_unref(asking_);
    asking_ = nullptr;
  }
  if (asking_ == nullptr) {
    asking_ = open_bus(G_BUS_TYPE_SYSTEM);
    asked_path_.clear();
  }
  View found;
  if (asking_ != nullptr) {
    if (asked_path_.empty()) asked_path_ = find_session(asking_);
    found = read_view(asking_, asked_path_);
    if (!found.known) asked_path_.clear();
  }
  failed_ = !found.known;
  if (failed_) failed_at_ = std::chrono::steady_clock::now();
  return found;
}

bool Session::blocked() {
  {
    std::lock_guard lock(mutex);
    if (watching) return blocked_view(view);
  }
  return blocked_view(ask());
}

void Session::start() {
  system_ = open_bus(G_BUS_TYPE_SYSTEM);
  if (system_ != nullptr) {
    g_signal_connect(system_, "closed", G_CALLBACK(on_connection_closed), this);
    const std::string path = find_session(system_);
    if (!path.empty()) {
      g_dbus_connection_signal_subscribe(system_, kLogind, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                         path.c_str(), kSessionInterface, G_DBUS_SIGNAL_FLAGS_NONE, on_properties, this,
                                         nullptr);
      g_dbus_connection_signal_subscribe(system_, kLogind, kSessionInterface, nullptr, path.c_str(), nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, on_lock, nullptr, nullptr);
    }
    g_dbus_connection_signal_subscribe(system_, kLogind, kManager, "PrepareForSleep", kManagerPath, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, on_manager, nullptr, nullptr);
    g_dbus_connection_signal_subscribe(system_, kLogind, kManager, "PrepareForShutdown", kManagerPath, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, on_manager, nullptr, nullptr);
    delay_fd_ = take_delay(system_);
    const View now = read_view(system_, path);
    {
      std::lock_guard lock(mutex);
      session_path = path;
      view = now;
      watching = true;
    }
    std::lock_guard lock(state_lock());
    state_locked().screen_locked = blocked_view(now);
  }
  session_ = open_bus(G_BUS_TYPE_SESSION);
  if (session_ != nullptr) {
    for (const char* interface : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"}) {
      g_dbus_connection_signal_subscribe(session_, nullptr, interface, "ActiveChanged", nullptr, nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, on_screen_saver, nullptr, nullptr);
    }
  }
}

void Session::release_delay() {
  if (delay_fd_ >= 0) ::close(delay_fd_);
  delay_fd_ = -1;
}

void Session::on_session_properties(const View& changed, bool lock_changed) {
  {
    std::lock_guard lock(mutex);
    view = changed;
  }
  if (!lock_changed) return;
  const bool blocked_now = blocked_view(changed);
  bool was = false;
  {
    std::lock_guard lock(state_lock());
    was = state_locked().screen_locked;
    state_locked().screen_locked = blocked_now;
  }
  if (blocked_now && !was) block_session_ui();
}

void Session::on_closed() {
  std::lock_guard lock(mutex);
  watching = false;
  view = View{};
}

std::optional<double> Session::idle_seconds() {
  std::lock_guard lock(mutex);
  if (!watching || !view.known) return std::nullopt;
  if (!view.idle_hint) return 0.0;
  if (view.idle_since_usec == 0) return std::nullopt;
  const auto now_usec = static_cast<double>(g_get_real_time());
  return (now_usec - static_cast<double>(view.idle_since_usec)) / 1e6;
}

bool Session::monitor_allowed() {
  {
    std::lock_guard lock(mutex);
    if (monitor_ && std::chrono::steady_clock::now() - monitor_at_ < std::chrono::seconds(30)) return *monitor_;
  }
  bool allowed = false;
  if (GDBusConnection* bus = open_bus(G_BUS_TYPE_SESSION)) {
    const gchar* none[] = {"type='signal',interface='org.tovu.NoSuchInterface'", nullptr};
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring", "BecomeMonitor",
        g_variant_new("(^asu)", none, 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
    allowed = reply != nullptr;
    if (reply != nullptr) g_variant_unref(reply);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
  }
  std::lock_guard lock(mutex);
  monitor_ = allowed;
  monitor_at_ = std::chrono::steady_clock::now();
  return allowed;
}

}  // namespace tovu::native::linux_desktop
