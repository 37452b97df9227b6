// The status item as a StatusNotifierItem: the item object and its menu
// (com.canonical.dbusmenu) are served on a private connection to the
// session bus under a name of their own, which is handed to the panel's
// StatusNotifierWatcher. Every call arrives on the main loop.
#include "TovuNative/status_item.h"

#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <utility>

#include "TovuNative/monitor.h"

namespace tovu::native {
namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";

constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <method name="Activate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <method name="Scroll"><arg type="i" direction="in"/><arg type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg type="s"/></signal>
  </interface>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="as" direction="in"/>
      <arg type="u" direction="out"/><arg type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" direction="in"/><arg type="as" direction="in"/><arg type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="in"/>
      <arg type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" direction="in"/><arg type="ai" direction="out"/>
    </method>
    <method name="AboutToShow"><arg type="i" direction="in"/><arg type="b" direction="out"/></method>
    <method name="AboutToShowGroup">
      <arg type="ai" direction="in"/><arg type="ai" direction="out"/><arg type="ai" direction="out"/>
    </method>
    <signal name="LayoutUpdated"><arg type="u"/><arg type="i"/></signal>
    <signal name="ItemsPropertiesUpdated"><arg type="a(ia{sv})"/><arg type="a(ias)"/></signal>
  </interface>
</node>)xml";

GDBusNodeInfo* introspection() {
  static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return info;
}

// One menu entry with its dbusmenu id (its position in pre-order, the root
// being 0) and its children's ids.
struct Node {
  MenuItem item;
  std::vector<std::int32_t> children;
};

std::vector<Node> flatten(const std::vector<MenuItem>& menu) {
  std::vector<Node> nodes(1);
  struct Walk {
    std::vector<Node>& nodes;
    void add(std::size_t parent, const std::vector<MenuItem>& items) {
      for (const MenuItem& item : items) {
        const auto id = static_cast<std::int32_t>(nodes.size());
        nodes.push_back(Node{item, {}});
        nodes[parent].children.push_back(id);
        add(static_cast<std::size_t>(id), item.children);
      }
    }
  };
  Walk{nodes}.add(0, menu);
  for (Node& node : nodes) node.item.children.clear();  // the ids carry the tree
  return nodes;
}

GVariant* properties_of(const std::vector<Node>& nodes, std::int32_t id) {
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  if (id > 0) {
    const Node& node = nodes[static_cast<std::size_t>(id)];
    if (node.item.separator) {
      g_variant_builder_add(&props, "{sv}", "type", g_variant_new_string("separator"));
    } else {
      g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(node.item.label.c_str()));
      g_variant_builder_add(&props, "{sv}", "enabled", g_variant_new_boolean(node.item.enabled));
    }
    g_variant_builder_add(&props, "{sv}", "visible", g_variant_new_boolean(TRUE));
  }
  if (!nodes[static_cast<std::size_t>(id)].children.empty()) {
    g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
  }
  return g_variant_builder_end(&props);
}

GVariant* layout_of(const std::vector<Node>& nodes, std::int32_t id, std::int32_t depth) {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  if (depth != 0) {
    for (std::int32_t child : nodes[static_cast<std::size_t>(id)].children) {
      g_variant_builder_add(&children, "v", layout_of(nodes, child, depth < 0 ? depth : depth - 1));
    }
  }
  return g_variant_new("(i@a{sv}av)", id, properties_of(nodes, id), &children);
}

GVariant* pixmaps_of(const StatusIcon& icon) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
  // ARGB32 in network byte order.
  std::vector<std::uint8_t> argb(icon.rgba.size());
  for (std::size_t i = 0; i + 3 < icon.rgba.size(); i += 4) {
    argb[i] = icon.rgba[i + 3];
    argb[i + 1] = icon.rgba[i];
    argb[i + 2] = icon.rgba[i + 1];
    argb[i + 3] = icon.rgba[i + 2];
  }
  GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
  g_variant_builder_add(&list, "(ii@ay)", icon.width, icon.height, bytes);
  return g_variant_builder_end(&list);
}

GVariant* no_ids() { return g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0); }

std::vector<std::string> titles_of(const std::vector<Node>& nodes) {
  std::vector<std::string> titles;
  for (std::size_t i = 1; i < nodes.size(); ++i) {
    if (!nodes[i].item.separator) titles.push_back(nodes[i].item.label);
  }
  return titles;
}

class SniItem final : public StatusItem {
 public:
  SniItem(GDBusConnection* bus, StatusItemSpec spec, StatusItemEvents events)
      : bus_(bus), spec_(std::move(spec)), events_(std::move(events)), nodes_(flatten(spec_.menu)) {}

  ~SniItem() override {
    if (retry_ != 0) g_source_remove(retry_);
    if (watch_ != 0) g_bus_unwatch_name(watch_);
    if (item_registration_ != 0) g_dbus_connection_unregister_object(bus_, item_registration_);
    if (menu_registration_ != 0) g_dbus_connection_unregister_object(bus_, menu_registration_);
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
  }

  // Serves both objects, takes a bus name and registers it with the
  // watcher; the reason of a failure in `error`.
  bool publish(std::string* error) {
    static const GDBusInterfaceVTable vtable = {&SniItem::on_call, &SniItem::on_get, nullptr, {}};
    GError* failure = nullptr;
    item_registration_ = g_dbus_connection_register_object(bus_, kItemPath, introspection()->interfaces[0], &vtable,
                                                           this, nullptr, &failure);
    if (item_registration_ != 0) {
      menu_registration_ = g_dbus_connection_register_object(bus_, kMenuPath, introspection()->interfaces[1],
                                                             &vtable, this, nullptr, &failure);
    }
    if (failure != nullptr) {
      *error = failure->message;
      g_error_free(failure);
      return false;
    }
    static std::atomic<int> serial{0};
    name_ = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    GVariant* owned = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                           g_variant_new("(su)", name_.c_str(), 4u), error);
    if (owned == nullptr) return false;
    g_variant_unref(owned);
    registered_ = register_with_watcher(error);
    // Registers with the watcher there is now (once more: harmless) and with
    // each one that comes later, as when the panel starts after the service.
    watch_ = g_bus_watch_name_on_connection(bus_, kWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE, &SniItem::on_watcher,
                                            &SniItem::on_watcher_gone, this, nullptr);
    return true;
  }

  bool registered() const override { return registered_; }

  bool set_menu(std::vector<MenuItem> menu) override {
    nodes_ = flatten(menu);
    ++revision_;
    return emit(kMenuPath, "com.canonical.dbusmenu", "LayoutUpdated", g_variant_new("(ui)", revision_, 0));
  }
  bool set_icon(const StatusIcon& icon) override {
    spec_.icon = icon;
    return emit(kItemPath, "org.kde.StatusNotifierItem", "NewIcon", nullptr);
  }
  bool set_tooltip(const std::string& text) override {
    spec_.tooltip = text;
    return emit(kItemPath, "org.kde.StatusNotifierItem", "NewToolTip", nullptr);
  }

 private:
  GVariant* call(const char* dest, const char* path, const char* interface, const char* method, GVariant* args,
                 std::string* error) {
    GError* failure = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus_, dest, path, interface, method, args, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &failure);
    if (reply == nullptr) {
      *error = failure != nullptr ? failure->message : "no reply";
      if (failure != nullptr) g_error_free(failure);
    }
    return reply;
  }

  bool register_with_watcher(std::string* error) {
    GVariant* done = call(kWatcher, "/StatusNotifierWatcher", kWatcher, "RegisterStatusNotifierItem",
                          g_variant_new("(s)", name_.c_str()), error);
    if (done == nullptr) return false;
    g_variant_unref(done);
    return true;
  }

  // A watcher that has just taken its name may not answer yet: it is asked
  // again each second, a few times.
  static void on_watcher(GDBusConnection*, const gchar*, const gchar*, gpointer self_pointer) {
    auto* self = static_cast<SniItem*>(self_pointer);
    self->attempts_left_ = kRegisterAttempts;
    self->try_register();
  }

  void try_register() {
    if (registered_ || watch_ == 0) return;
    std::string ignored;
    if (!register_with_watcher(&ignored)) {
      if (retry_ == 0 && --attempts_left_ > 0) {
        retry_ = g_timeout_add_seconds(1, [](gpointer self_pointer) -> gboolean {
          auto* self = static_cast<SniItem*>(self_pointer);
          self->retry_ = 0;
          self->try_register();
          return G_SOURCE_REMOVE;
        }, this);
      }
      return;
    }
    registered_ = true;
    if (events_.registered) events_.registered();
  }

  static void on_watcher_gone(GDBusConnection*, const gchar*, gpointer self_pointer) {
    static_cast<SniItem*>(self_pointer)->registered_ = false;
  }

  bool emit(const char* path, const char* interface, const char* signal, GVariant* args) {
    return g_dbus_connection_emit_signal(bus_, nullptr, path, interface, signal, args, nullptr) != FALSE;
  }

  void menu_opened() { report_menu_opened(titles_of(nodes_)); }

  void chosen(std::int32_t id) {
    if (id <= 0 || static_cast<std::size_t>(id) >= nodes_.size()) return;
    const std::string chosen_id = nodes_[static_cast<std::size_t>(id)].item.id;
    if (!chosen_id.empty() && events_.chosen) events_.chosen(chosen_id);
  }

  void clicked(ItemClick click) {
    if (events_.clicked) events_.clicked(click);
  }

  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                      GVariant* args, GDBusMethodInvocation* invocation, gpointer self_pointer) {
    auto* self = static_cast<SniItem*>(self_pointer);
    const std::string name = method;
    if (name == "Activate" || name == "SecondaryActivate" || name == "ContextMenu") {
      g_dbus_method_invocation_return_value(invocation, nullptr);
      self->clicked(name == "Activate" ? ItemClick::primary
                                       : name == "SecondaryActivate" ? ItemClick::secondary : ItemClick::context);
      return;
    }
    if (name == "Scroll") {
      g_dbus_method_invocation_return_value(invocation, nullptr);
      return;
    }
    if (name == "GetLayout") {
      gint32 parent = 0;
      gint32 depth = -1;
      g_variant_get(args, "(ii^a&s)", &parent, &depth, nullptr);
      if (parent < 0 || static_cast<std::size_t>(parent) >= self->nodes_.size()) parent = 0;
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(u@(ia{sv}av))", self->revision_, layout_of(self->nodes_, parent, depth)));
      return;
    }
    if (name == "GetGroupProperties") {
      GVariantIter* ids = nullptr;
      g_variant_get(args, "(ai^a&s)", &ids, nullptr);
      GVariantBuilder out;
      g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
      gint32 id = 0;
      while (g_variant_iter_next(ids, "i", &id)) {
        if (id < 0 || static_cast<std::size_t>(id) >= self->nodes_.size()) continue;
        g_variant_builder_add(&out, "(i@a{sv})", id, properties_of(self->nodes_, id));
      }
      g_variant_iter_free(ids);
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &out));
      return;
    }
    if (name == "GetProperty") {
      gint32 id = 0;
      const gchar* property = nullptr;
      g_variant_get(args, "(i&s)", &id, &property);
      GVariant* value = nullptr;
      if (id >= 0 && static_cast<std::size_t>(id) < self->nodes_.size()) {
        GVariant* props = properties_of(self->nodes_, id);
        value = g_variant_lookup_value(props, property, nullptr);
        g_variant_unref(g_variant_ref_sink(props));
      }
      if (value == nullptr) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                                   "unknown property");
        return;
      }
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
      g_variant_unref(value);
      return;
    }
    if (name == "Event") {
      gint32 id = 0;
      const gchar* event = nullptr;
      g_variant_get(args, "(i&svu)", &id, &event, nullptr, nullptr);
      const std::string kind = event;
      g_dbus_method_invocation_return_value(invocation, nullptr);
      if (kind == "clicked") self->chosen(id);
      if (kind == "opened" && id == 0) self->menu_opened();
      return;
    }
    if (name == "EventGroup") {
      GVariantIter* events = nullptr;
      g_variant_get(args, "(a(isvu))", &events);
      std::vector<std::pair<std::int32_t, std::string>> seen;
      gint32 id = 0;
      const gchar* event = nullptr;
      GVariant* data = nullptr;
      guint32 time = 0;
      while (g_variant_iter_next(events, "(i&svu)", &id, &event, &data, &time)) {
        seen.emplace_back(id, event);
        g_variant_unref(data);
      }
      g_variant_iter_free(events);
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", no_ids()));
      for (const auto& [item, kind] : seen) {
        if (kind == "clicked") self->chosen(item);
        if (kind == "opened" && item == 0) self->menu_opened();
      }
      return;
    }
    if (name == "AboutToShow") {
      gint32 id = 0;
      g_variant_get(args, "(i)", &id);
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
      if (id == 0) self->menu_opened();
      return;
    }
    if (name == "AboutToShowGroup") {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai@ai)", no_ids(), no_ids()));
      return;
    }
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
  }

  static GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                          const gchar* property, GError** error, gpointer self_pointer) {
    auto* self = static_cast<SniItem*>(self_pointer);
    const std::string name = property;
    if (std::string(interface) == "com.canonical.dbusmenu") {
      if (name == "Version") return g_variant_new_uint32(3);
      if (name == "TextDirection") return g_variant_new_string("ltr");
      if (name == "Status") return g_variant_new_string("normal");
      if (name == "IconThemePath") return g_variant_new_strv(nullptr, 0);
    } else {
      if (name == "Category") return g_variant_new_string("ApplicationStatus");
      if (name == "Id") return g_variant_new_string(self->spec_.id.c_str());
      if (name == "Title") return g_variant_new_string(self->spec_.title.c_str());
      if (name == "Status") return g_variant_new_string("Active");
      if (name == "WindowId") return g_variant_new_int32(0);
      if (name == "IconName") return g_variant_new_string("");
      if (name == "IconPixmap") return pixmaps_of(self->spec_.icon);
      if (name == "ToolTip") {
        return g_variant_new("(s@a(iiay)ss)", "", g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                             self->spec_.tooltip.c_str(), "");
      }
      if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
      if (name == "Menu") return g_variant_new_object_path(kMenuPath);
    }
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "unknown property %s", property);
    return nullptr;
  }

  GDBusConnection* bus_;
  StatusItemSpec spec_;
  StatusItemEvents events_;
  std::vector<Node> nodes_;
  std::uint32_t revision_ = 1;
  guint item_registration_ = 0;
  guint menu_registration_ = 0;
  static constexpr int kRegisterAttempts = 10;
  guint watch_ = 0;
  guint retry_ = 0;
  int attempts_left_ = 0;
  bool registered_ = false;
  std::string name_;
};

}  // namespace

std::unique_ptr<StatusItem> make_sni_status_item(StatusItemSpec spec, StatusItemEvents events, std::string* error) {
  GError* failure = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
  GDBusConnection* bus = nullptr;
  if (address != nullptr) {
    bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &failure);
    g_free(address);
  }
  if (bus == nullptr) {
    *error = failure != nullptr ? failure->message : "no session bus";
    if (failure != nullptr) g_error_free(failure);
    return nullptr;
  }
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  auto item = std::make_unique<SniItem>(bus, std::move(spec), std::move(events));
  if (!item->publish(error)) return nullptr;
  return item;
}

}  // namespace tovu::native
