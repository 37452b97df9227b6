#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "TovuNative/linux_parts.h"
#include "TovuNative/main_queue.h"
#include "TovuNative/monitor.h"

namespace tovu::native::linux_desktop {

namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kManagerPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
constexpr const char* kSessionInterface = "org.freedesktop.login1.Session";
constexpr const char* kUserInterface = "org.freedesktop.login1.User";
constexpr gint kCallTimeoutMs = 1000;
constexpr auto kRetryAfter = std::chrono::seconds(2);

// A private connection to the bus: the shared one would end the process
// when the bus goes away.
GDBusConnection* open_bus(GBusType type) {
  if (type == G_BUS_TYPE_SESSION && std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
    // Without an address GLib would try to start a bus through X.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (runtime == nullptr || ::stat((std::string(runtime) + "/bus").c_str(), &info) != 0) return nullptr;
  }
  gchar* address = g_dbus_address_get_for_bus_sync(type, nullptr, nullptr);
  if (address == nullptr) return nullptr;
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  g_free(address);
  if (connection != nullptr) g_dbus_connection_set_exit_on_close(connection, FALSE);
  return connection;
}

GVariant* call(GDBusConnection* bus, const char* path, const char* interface, const char* method,
               GVariant* args, const char* reply_type) {
  return g_dbus_connection_call_sync(bus, kLogind, path, interface, method, args,
                                     reply_type != nullptr ? G_VARIANT_TYPE(reply_type) : nullptr,
                                     G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, nullptr);
}

std::string object_path_of(GVariant* reply) {
  if (reply == nullptr) return {};
  const gchar* path = nullptr;
  g_variant_get(reply, "(&o)", &path);
  std::string result = path != nullptr ? path : "";
  g_variant_unref(reply);
  return result;
}

// The session of this process, else the one $XDG_SESSION_ID names, else the
// user's display session; empty when none is found.
std::string find_session(GDBusConnection* bus) {
  std::string path = object_path_of(
      call(bus, kManagerPath, kManager, "GetSessionByPID", g_variant_new("(u)", static_cast<guint32>(::getpid())), "(o)"));
  if (!path.empty()) return path;
  if (const char* id = std::getenv("XDG_SESSION_ID"); id != nullptr && *id != '\0') {
    path = object_path_of(call(bus, kManagerPath, kManager, "GetSession", g_variant_new("(s)", id), "(o)"));
    if (!path.empty()) return path;
  }
  const std::string user =
      object_path_of(call(bus, kManagerPath, kManager, "GetUser", g_variant_new("(u)", static_cast<guint32>(::getuid())), "(o)"));
  if (user.empty()) return {};
  GVariant* reply = call(bus, user.c_str(), "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", kUserInterface, "Display"), "(v)");
  if (reply == nullptr) return {};
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  if (value == nullptr) return {};
  if (g_variant_is_of_type(value, G_VARIANT_TYPE("(so)"))) {
    const gchar* display = nullptr;
    g_variant_get(value, "(&s&o)", nullptr, &display);
    if (display != nullptr && std::string(display) != "/") path = display;
  }
  g_variant_unref(value);
  return path;
}

// Fills the view from a dictionary of session properties; true when the
// lock or the activity was among them.
bool apply_properties(Session::View& view, GVariant* properties) {
  bool lock_changed = false;
  gboolean flag = FALSE;
  guint64 since = 0;
  if (g_variant_lookup(properties, "LockedHint", "b", &flag)) {
    view.locked_hint = flag != FALSE;
    lock_changed = true;
  }
  if (g_variant_lookup(properties, "Active", "b", &flag)) {
    view.active = flag != FALSE;
    lock_changed = true;
  }
  if (g_variant_lookup(properties, "IdleHint", "b", &flag)) view.idle_hint = flag != FALSE;
  if (g_variant_lookup(properties, "IdleSinceHint", "t", &since)) view.idle_since_usec = since;
  return lock_changed;
}

Session::View read_view(GDBusConnection* bus, const std::string& path) {
  Session::View view;
  if (path.empty()) return view;
  GVariant* reply = g_dbus_connection_call_sync(bus, kLogind, path.c_str(), "org.freedesktop.DBus.Properties", "GetAll",
                                                g_variant_new("(s)", kSessionInterface), G_VARIANT_TYPE("(a{sv})"),
                                                G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, nullptr);
  if (reply == nullptr) return view;
  GVariant* properties = g_variant_get_child_value(reply, 0);
  view.known = true;
  apply_properties(view, properties);
  g_variant_unref(properties);
  g_variant_unref(reply);
  return view;
}

bool blocked_view(const Session::View& view) { return view.known && (view.locked_hint || !view.active); }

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
