// The status item on a real session bus: a private dbus-daemon with a
// StatusNotifierWatcher of the test (python3-dbusmock), driven with gdbus as
// a panel would drive it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/tray/tray.h"
#include "tests/native/desktop_servers.h"

namespace tovu::platform::tray {
namespace {

namespace desktop = testing::desktop;
using namespace std::chrono_literals;

// A private bus standing for the session bus, with or without a watcher;
// this process's DBUS_SESSION_BUS_ADDRESS points at it meanwhile.
class SessionBus {
 public:
  explicit SessionBus(bool watcher) : dir_("tovu-session-bus") {
    const auto socket = dir_.path / "bus";
    address_ = "unix:path=" + socket.string();
    bus_ = desktop::start("/usr/bin/dbus-daemon", {"--session", "--nofork", "--nopidfile", "--address=" + address_},
                          desktop::with_path({}));
    if (!bus_ || !desktop::eventually([&] { return std::filesystem::exists(socket); })) return;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    if (!watcher) {
      ready_ = true;
      return;
    }
    watcher_ = desktop::start("/usr/bin/python3",
                              {"-m", "dbusmock", "--session", "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                               "org.kde.StatusNotifierWatcher"},
                              environment());
    ready_ = watcher_ && desktop::eventually(
                             [&] {
                               return gdbus({"call", "--session", "--dest", "org.kde.StatusNotifierWatcher",
                                             "--object-path", "/StatusNotifierWatcher", "--method",
                                             "org.freedesktop.DBus.Mock.AddMethod", "", "RegisterStatusNotifierItem",
                                             "s", "", ""})
                                   .exit.success();
                             },
                             10000ms);
  }
  ~SessionBus() {
    watcher_.reset();
    bus_.reset();
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  bool ready() const { return ready_; }

  process::Outcome gdbus(std::vector<std::string> args) {
    return desktop::run_tool("/usr/bin/gdbus", std::move(args), environment());
  }
  // A method call on the item's own bus name.
  process::Outcome call_item(const std::string& name, const std::string& path, std::vector<std::string> method) {
    std::vector<std::string> args = {"call", "--session", "--dest", name, "--object-path", path, "--method"};
    args.insert(args.end(), method.begin(), method.end());
    return gdbus(std::move(args));
  }

 private:
  process::Environment environment() {
    return desktop::with_path({{"DBUS_SESSION_BUS_ADDRESS", address_}, {"LC_ALL", "C.UTF-8"}});
  }

  desktop::TempDir dir_;
  std::string address_;
  bool ready_ = false;
  std::optional<process::Child> bus_;
  std::optional<process::Child> watcher_;
};

// Runs `calls` on a thread while the main loop serves the item.
void while_serving(const std::function<void()>& calls) {
  std::atomic<bool> done{false};
  std::thread caller([&] {
    calls();
    done = true;
  });
  EXPECT_TRUE(desktop::run_until([&] { return done.load(); }, 20000ms));
  caller.join();
}

TEST(StatusItemOnTheBus, ItRegistersWithTheWatcherAndAnswersClicksMenuChoicesAndTooltips) {
  SessionBus bus(/*watcher=*/true);
  ASSERT_TRUE(bus.ready());
  std::vector<int> codes;
  ASSERT_TRUE(create("en", false, [&codes](int code) { codes.push_back(code); }));

  const auto calls = bus.gdbus({"call", "--session", "--dest", "org.kde.StatusNotifierWatcher", "--object-path",
                                "/StatusNotifierWatcher", "--method", "org.freedesktop.DBus.Mock.GetMethodCalls",
                                "RegisterStatusNotifierItem"});
  ASSERT_TRUE(calls.exit.success()) << calls.output;
  const auto at = calls.output.find("org.kde.StatusNotifierItem-");
  ASSERT_NE(at, std::string::npos) << calls.output;
  const std::string name = calls.output.substr(at, calls.output.find('\'', at) - at);

  ASSERT_TRUE(update({.language = "en", .status = "Ready", .open = 2}));
  process::Outcome tooltip;
  process::Outcome layout;
  while_serving([&] {
    EXPECT_TRUE(bus.call_item(name, "/StatusNotifierItem", {"org.kde.StatusNotifierItem.Activate", "0", "0"}).exit.success());
    EXPECT_TRUE(bus.call_item(name, "/StatusNotifierItem", {"org.kde.StatusNotifierItem.ContextMenu", "0", "0"}).exit.success());
    // The menu's entries in order have the ids 1 to 14; "quit" is the last.
    EXPECT_TRUE(bus.call_item(name, "/MenuBar", {"com.canonical.dbusmenu.Event", "14", "clicked", "<''>", "0"}).exit.success());
    EXPECT_TRUE(bus.call_item(name, "/MenuBar", {"com.canonical.dbusmenu.Event", "1", "clicked", "<''>", "0"}).exit.success());
    tooltip = bus.call_item(name, "/StatusNotifierItem",
                            {"org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", "ToolTip"});
    layout = bus.call_item(name, "/MenuBar", {"com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "[]"});
  });
  EXPECT_EQ(codes, (std::vector<int>{0, 9}));
  EXPECT_NE(tooltip.output.find("TOVU · Ready · 2 pending"), std::string::npos) << tooltip.output;
  EXPECT_NE(layout.output.find("'Quit TOVU'"), std::string::npos) << layout.output << layout.error;
  EXPECT_NE(layout.output.find("'For 30 minutes'"), std::string::npos) << layout.output;
  release();
}

TEST(StatusItemOnTheBus, WithoutAWatcherThereIsNoItem) {
  SessionBus bus(/*watcher=*/false);
  ASSERT_TRUE(bus.ready());
  auto created = create("zh", false, [](int) {});
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error().message, kUnavailable);
}

}  // namespace
}  // namespace tovu::platform::tray
