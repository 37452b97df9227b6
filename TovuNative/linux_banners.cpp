// The banner watch: a connection of its own to the session bus that became
// a monitor of the notification server's Notify calls. A monitor may not
// send anything, so every method call that reaches it is dropped before
// the connection would answer it.
#include <gio/gio.h>

#include <memory>
#include <utility>

#include "TovuNative/banner_monitor.h"

namespace tovu::native::banners {

namespace {

constexpr const char* kNotifyRule =
    "type='method_call',interface='org.freedesktop.Notifications',member='Notify'";
constexpr int kCallTimeoutMs = 2000;

struct Watch {
  GDBusConnection* connection = nullptr;
  guint filter = 0;
};

// Main thread only.
Watch watch;

// Lives as long as the process: a filter may still run on the bus thread
// after it was removed.
std::function<void(Notice)>* delivery = new std::function<void(Notice)>();

std::optional<Notice> notice_of(GDBusMessage* message) {
  if (g_strcmp0(g_dbus_message_get_interface(message), "org.freedesktop.Notifications") != 0 ||
      g_strcmp0(g_dbus_message_get_member(message), "Notify") != 0) {
    return std::nullopt;
  }
  GVariant* body = g_dbus_message_get_body(message);
  if (body == nullptr || !g_variant_is_of_type(body, G_VARIANT_TYPE("(susssasa{sv}i)"))) return std::nullopt;
  const gchar* app_name = nullptr;
  const gchar* summary = nullptr;
  const gchar* text = nullptr;
  GVariant* hints = nullptr;
  g_variant_get(body, "(&su&s&s&s@as@a{sv}i)", &app_name, nullptr, nullptr, &summary, &text, nullptr, &hints, nullptr);
  Notice notice{app_name, summary, text, std::nullopt};
  const gchar* entry = nullptr;
  if (g_variant_lookup(hints, "desktop-entry", "&s", &entry)) notice.desktop_entry = entry;
  g_variant_unref(hints);
  return notice;
}

GDBusMessage* on_message(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
  if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) return message;
  if (auto notice = notice_of(message); notice && *delivery) (*delivery)(std::move(*notice));
  g_object_unref(message);
  return nullptr;
}

void close_watch() {
  if (watch.connection == nullptr) return;
  g_dbus_connection_remove_filter(watch.connection, watch.filter);
  g_dbus_connection_close_sync(watch.connection, nullptr, nullptr);
  g_object_unref(watch.connection);
  watch = Watch{};
}

}  // namespace

void attach_watch(std::function<void(Notice)> deliver) {
  if (watch.connection != nullptr && !g_dbus_connection_is_closed(watch.connection)) return;
  close_watch();
  *delivery = std::move(deliver);
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (address == nullptr) return;
  const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, nullptr);
  g_free(address);
  if (connection == nullptr) return;
  g_dbus_connection_set_exit_on_close(connection, FALSE);
  const guint filter = g_dbus_connection_add_filter(connection, on_message, nullptr, nullptr);
  const gchar* rules[] = {kNotifyRule, nullptr};
  GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus.Monitoring", "BecomeMonitor",
                                                g_variant_new("(^asu)", rules, 0u), nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                kCallTimeoutMs, nullptr, nullptr);
  if (reply == nullptr) {
    // Not allowed to watch: nothing is captured; the next re-attach tries again.
    g_dbus_connection_remove_filter(connection, filter);
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    return;
  }
  g_variant_unref(reply);
  watch = Watch{connection, filter};
}

void detach_watch() { close_watch(); }

}  // namespace tovu::native::banners
