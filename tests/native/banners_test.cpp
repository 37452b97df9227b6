// Banner capture on a private session bus with python3-dbusmock's
// notification server: each Notify call is drained as one record, and the
// queue keeps the newest 128.
#include "TovuNative/banners.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "TovuNative/banner_monitor.h"
#include "TovuNative/testing.h"
#include "desktop_servers.h"
#include "platform/native/bridge_json.h"

namespace {

namespace desktop = tovu::testing::desktop;
namespace json = tovu::json;
using namespace std::chrono_literals;

// A session bus with the mock notification server on it; this process's
// DBUS_SESSION_BUS_ADDRESS points at it meanwhile.
class NotificationBus {
 public:
  NotificationBus() : dir_("tovu-banners") {
    const auto socket = dir_.path / "session_bus";
    address_ = "unix:path=" + socket.string();
    bus_ = desktop::start_server("/usr/bin/dbus-daemon",
                                 {"--session", "--nofork", "--nopidfile", "--address=" + address_},
                                 desktop::with_path({}));
    if (!bus_ || !desktop::eventually([&] { return std::filesystem::exists(socket); })) return;
    previous_ = std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    mock_ = desktop::start_server("/usr/bin/python3", {"-m", "dbusmock", "--template", "notification_daemon"},
                                 environment());
    ready_ = mock_ && desktop::eventually([&] { return notify({"org.freedesktop.DBus.Peer.Ping"}); }, 10000ms);
  }
  ~NotificationBus() {
    mock_.reset();
    bus_.reset();
    if (previous_.empty()) {
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    } else {
      ::setenv("DBUS_SESSION_BUS_ADDRESS", previous_.c_str(), 1);
    }
  }
  bool ready() const { return ready_; }

  tovu::process::Environment environment() const {
    return desktop::with_path({{"DBUS_SESSION_BUS_ADDRESS", address_}});
  }
  // A method call on the notification server; whether it answered.
  bool notify(std::vector<std::string> method_and_args) {
    std::vector<std::string> all = {"call", "--session", "--dest", "org.freedesktop.Notifications",
                                    "--object-path", "/org/freedesktop/Notifications", "--method"};
    all.insert(all.end(), method_and_args.begin(), method_and_args.end());
    return desktop::run_tool("/usr/bin/gdbus", std::move(all), environment()).exit.success();
  }

 private:
  desktop::TempDir dir_;
  bool ready_ = false;
  std::string address_;
  std::string previous_;
  std::optional<tovu::testing::ServerProcess> bus_;
  std::optional<tovu::testing::ServerProcess> mock_;
};

json::Array drain() {
  auto drained = tovu::platform::native::take_json(tovu_notifications_drain());
  EXPECT_TRUE(drained && drained->is_array());
  return drained && drained->is_array() ? *drained->as_array() : json::Array{};
}

// Switches capture and waits until the main queue did it.
void enable(bool on) {
  tovu_notifications_enable(on ? 1 : 0);
  desktop::run_until([] { return true; });
}

std::string text(const json::Value& record, std::string_view key) { return *record.find(key)->as_string(); }

class Banners : public ::testing::Test {
 protected:
  void SetUp() override {
    tovu::native::testing::use_fake();
    if (!bus_.ready()) GTEST_SKIP() << "no notification bus";
    enable(true);
    drain();
  }
  void TearDown() override { enable(false); }

  NotificationBus bus_;
};

TEST_F(Banners, EachNotificationIsOneRecordWithItsSource) {
  const auto sent_at = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count();
  const std::uint64_t before = tovu::native::banners::captured_count();
  ASSERT_TRUE(bus_.notify({"org.freedesktop.Notifications.Notify", "Mail", "0", "", "Alice", "Lunch", "[]",
                           "{'desktop-entry': <'org.example.Mail'>}", "5000"}));
  ASSERT_TRUE(bus_.notify({"org.freedesktop.Notifications.Notify", "Unknown app", "0", "", "Bob", "", "[]", "{}", "5000"}));
  ASSERT_TRUE(desktop::eventually([&] { return tovu::native::banners::captured_count() == before + 2; }));

  const json::Array records = drain();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(text(records[0], "source"), "org.example.Mail");
  EXPECT_EQ(text(records[0], "title"), "Alice");
  EXPECT_EQ(text(records[0], "body"), "Lunch");
  EXPECT_TRUE(text(records[0], "id").starts_with("ax-"));
  EXPECT_EQ(text(records[0], "id").size(), 39u);
  EXPECT_GE(*records[0].find("timestamp")->as_i64(), sent_at - 1000);
  EXPECT_EQ(text(records[1], "source"), "com.apple.notificationcenterui");
  EXPECT_EQ(text(records[1], "body"), "");
  EXPECT_TRUE(drain().empty());
}

// The source is the application's desktop id, as the installed-application
// list names it, so that it matches the history's records.
TEST(BannerRecord, TheSourceIsTheDesktopIdOfTheEntryHint) {
  tovu::native::testing::use_fake();
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {"org.example.Mail", "org.example.Mail"},
      {"org.example.Mail.desktop", "org.example.Mail"},
      {".desktop", ".desktop"},
      {"", "com.apple.notificationcenterui"},
      {std::nullopt, "com.apple.notificationcenterui"},
  };
  for (const auto& [entry, source] : cases) {
    const json::Value record = tovu::native::banners::record({.app_name = "No such app", .desktop_entry = entry});
    EXPECT_EQ(text(record, "source"), source) << entry.value_or("<none>");
  }
}

TEST_F(Banners, KeepsTheNewest128UntilDrainedAndDropsThemWhenSwitchedOff) {
  const std::uint64_t before = tovu::native::banners::captured_count();
  const auto sent = desktop::run_tool(
      "/usr/bin/python3",
      {"-c",
       "import dbus\n"
       "n = dbus.Interface(dbus.SessionBus().get_object('org.freedesktop.Notifications',"
       " '/org/freedesktop/Notifications'), 'org.freedesktop.Notifications')\n"
       "for i in range(130): n.Notify('app', 0, '', 'n%d' % i, '', [], {}, 5000)\n"},
      bus_.environment());
  ASSERT_TRUE(sent.exit.success());
  ASSERT_TRUE(desktop::eventually([&] { return tovu::native::banners::captured_count() == before + 130; }));
  const json::Array records = drain();
  ASSERT_EQ(records.size(), 128u);
  EXPECT_EQ(text(records.front(), "title"), "n2");
  EXPECT_EQ(text(records.back(), "title"), "n129");

  ASSERT_TRUE(bus_.notify({"org.freedesktop.Notifications.Notify", "app", "0", "", "kept", "", "[]", "{}", "5000"}));
  ASSERT_TRUE(desktop::eventually([&] { return tovu::native::banners::captured_count() == before + 131; }));
  enable(false);
  EXPECT_TRUE(drain().empty());
  ASSERT_TRUE(bus_.notify({"org.freedesktop.Notifications.Notify", "app", "0", "", "off", "", "[]", "{}", "5000"}));
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(drain().empty());
}

}  // namespace
