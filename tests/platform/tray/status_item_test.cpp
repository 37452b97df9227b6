// The status item on a real session bus: a private dbus-daemon with a
// StatusNotifierWatcher of the test (python3-dbusmock), driven with gdbus as
// a panel would drive it.
#include <gtest/gtest.h>

#include <atomic>

#include "TovuNative/session.h"
#include "platform/tray/tray.h"
#include "tests/native/desktop_servers.h"

namespace tovu::platform::tray {
namespace {

namespace desktop = testing::desktop;
using namespace std::chrono_literals;

// Lives at namespace scope because the callback handed to tovu_set_activity_callback captures
// nothing; atomic, so that an increment from another thread would be counted correctly.
std::atomic<int> activity{0};

TEST(StatusItemOnTheBus, ItRegistersWithTheWatcherAndAnswersClicksMenuChoicesAndTooltips) {
  tovu_set_activity_callback([] { ++activity; });
  desktop::SessionBus bus(/*watcher=*/true);
  ASSERT_TRUE(bus.ready());
  std::vector<int> codes;
  ASSERT_TRUE(create("en", false, [&codes](int code) { codes.push_back(code); }));

  const std::string name = bus.registered_item();
  ASSERT_FALSE(name.empty());

  ASSERT_TRUE(update({.language = "en", .status = "Ready", .open = 2}));
  process::Outcome tooltip;
  process::Outcome layout;
  // The item lives in this same process, so it has to answer the bus while call_item waits for an
  // outcome. Results that need a closer look are copied out and checked afterwards.
  EXPECT_TRUE(desktop::serve_while([&] {
    EXPECT_TRUE(bus.call_item(name, "/StatusNotifierItem", {"org.kde.StatusNotifierItem.Activate", "0", "0"}).exit.success());
    EXPECT_TRUE(bus.call_item(name, "/StatusNotifierItem", {"org.kde.StatusNotifierItem.ContextMenu", "0", "0"}).exit.success());
    // The menu's entries in order have the ids 1 to 14; "quit" is the last.
    EXPECT_TRUE(bus.call_item(name, "/MenuBar", {"com.canonical.dbusmenu.Event", "14", "clicked", "<''>", "0"}).exit.success());
    // The ids count separators and submenu entries too. Id 1 is the disabled status line, so this
    // click must raise no code.
    EXPECT_TRUE(bus.call_item(name, "/MenuBar", {"com.canonical.dbusmenu.Event", "1", "clicked", "<''>", "0"}).exit.success());
    // Opening the menu counts as the user's activity.
    EXPECT_TRUE(bus.call_item(name, "/MenuBar", {"com.canonical.dbusmenu.AboutToShow", "0"}).exit.success());
    tooltip = bus.call_item(name, "/StatusNotifierItem",
                            {"org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", "ToolTip"});
    // "--" ends the options, so that -1 is not read as one. Parent 0 is the root and depth -1 asks
    // for the whole tree, which the nested 'For 30 minutes' entry needs.
    layout = bus.call_item(name, "/MenuBar", {"com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "[]"});
  }));
  // Activate gives 0 and quit gives 9; ContextMenu and the click on the status line add nothing.
  EXPECT_EQ(codes, (std::vector<int>{0, 9}));
  EXPECT_EQ(activity.load(), 1);
  EXPECT_NE(tooltip.output.find("TOVU · Ready · 2 pending"), std::string::npos) << tooltip.output;
  EXPECT_NE(layout.output.find("'Quit TOVU'"), std::string::npos) << layout.output << layout.error;
  EXPECT_NE(layout.output.find("'For 30 minutes'"), std::string::npos) << layout.output;
  // Drops the item while `codes`, which its handler holds by reference, still exists.
  release();
}

TEST(StatusItemOnTheBus, WithoutAWatcherTheItemWaitsAndRegistersWithTheFirstWatcherThatAppears) {
  desktop::SessionBus bus(/*watcher=*/false);
  ASSERT_TRUE(bus.ready());
  int ready = 0;
  auto created = create("zh", false, [](int) {}, [&ready] { ++ready; });
  // Creation reports failure, yet the item stays waiting: the ready callback passed here still
  // fires once a watcher starts.
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error().message, kUnavailable);
  // A state sent before registration is refused, so the test sends a new one afterwards.
  EXPECT_FALSE(update({.language = "zh", .status = "状态：在场"}));

  ASSERT_TRUE(bus.start_watcher());
  EXPECT_TRUE(desktop::run_until([&] { return ready == 1; }));
  const std::string name = bus.registered_item();
  ASSERT_FALSE(name.empty());
  ASSERT_TRUE(update({.language = "en", .status = "Ready", .open = 1}));
  process::Outcome tooltip;
  EXPECT_TRUE(desktop::serve_while([&] {
    tooltip = bus.call_item(name, "/StatusNotifierItem",
                            {"org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", "ToolTip"});
  }));
  EXPECT_NE(tooltip.output.find("TOVU · Ready · 1 pending"), std::string::npos) << tooltip.output;
  EXPECT_EQ(ready, 1);
  release();
}

}  // namespace
}  // namespace tovu::platform::tray
