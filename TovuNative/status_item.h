// The desktop's status item: an icon with a tooltip and a menu in the
// panel, published on the session bus as a StatusNotifierItem with its menu
// over com.canonical.dbusmenu and registered with the panel's watcher.
// Lives on the main thread; menu choices and clicks come through the main
// loop. Opening the menu counts as the user's activity.
//
//   auto item = tovu::native::make_sni_status_item(spec, events, &error);   // null: error says why
//   item->set_tooltip("TOVU · Ready · 0 pending");
#ifndef TOVU_NATIVE_STATUS_ITEM_H_
#define TOVU_NATIVE_STATUS_ITEM_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tovu::native {

struct MenuItem {
  std::string id{};  // reported when chosen; empty for a separator or a submenu
  std::string label{};
  bool enabled = true;
  bool separator = false;
  std::vector<MenuItem> children{};  // a submenu when not empty
};

struct StatusIcon {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba{};  // width * height * 4, row by row
};

enum class ItemClick { primary, secondary, context };

struct StatusItemEvents {
  std::function<void(const std::string& id)> chosen;
  std::function<void(ItemClick click)> clicked;
  // The watcher took an item that had none when it was made.
  std::function<void()> registered;
};

struct StatusItemSpec {
  std::string id;
  std::string title;
  std::string tooltip;
  StatusIcon icon;
  std::vector<MenuItem> menu;
};

class StatusItem {
 public:
  virtual ~StatusItem() = default;
  // False when the bus refuses the change.
  virtual bool set_menu(std::vector<MenuItem> menu) = 0;
  virtual bool set_icon(const StatusIcon& icon) = 0;
  virtual bool set_tooltip(const std::string& text) = 0;
  // Whether a watcher has the item (it shows in a panel).
  virtual bool registered() const { return true; }
};

// Published on the session bus (DBUS_SESSION_BUS_ADDRESS) and registered
// with org.kde.StatusNotifierWatcher; null without a bus, with the reason in
// `error`. Without a watcher the item is published unregistered (the reason
// in `error`) and registers, telling `registered`, once a watcher appears;
// it registers again with every later watcher. Releasing it withdraws the
// item.
std::unique_ptr<StatusItem> make_sni_status_item(StatusItemSpec spec, StatusItemEvents events, std::string* error);

}  // namespace tovu::native

#endif  // TOVU_NATIVE_STATUS_ITEM_H_
