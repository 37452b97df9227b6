#include "TovuNative/logind.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace tovu::native::logind {
namespace {

constexpr const char* kUserInterface = "org.freedesktop.login1.User";

GVariant* call(GDBusConnection* bus, const char* path, const char* interface, const char* method,
               GVariant* args, const char* reply_type) {
  return g_dbus_connection_call_sync(bus, kName, path, interface, method, args,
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

}  // namespace

GDBusConnection* open_bus(bool system_bus) {
  if (!system_bus && std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
    // Without an address GLib would try to start a bus through X.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (runtime == nullptr || ::stat((std::string(runtime) + "/bus").c_str(), &info) != 0) return nullptr;
  }
  gchar* address =
      g_dbus_address_get_for_bus_sync(system_bus ? G_BUS_TYPE_SYSTEM : G_BUS_TYPE_SESSION, nullptr, nullptr);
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

bool apply_properties(SessionView& view, GVariant* properties) {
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

SessionView read_view(GDBusConnection* bus, const std::string& path) {
  SessionView view;
  if (path.empty()) return view;
  GVariant* reply = g_dbus_connection_call_sync(bus, kName, path.c_str(), "org.freedesktop.DBus.Properties", "GetAll",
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

bool blocked(const SessionView& view) { return view.known && (view.locked_hint || !view.active); }

bool session_blocked_now() {
  GDBusConnection* bus = open_bus(true);
  if (bus == nullptr) return false;
  const bool answer = blocked(read_view(bus, find_session(bus)));
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  return answer;
}

}  // namespace tovu::native::logind
