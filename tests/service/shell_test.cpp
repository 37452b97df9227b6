// The running service's desktop shell: its status item on a private session
// bus with a watcher of the test, its global shortcuts under Xvfb.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/runtime/runtime.h"
#include "control/client.h"
#include "support/control_call.h"
#include "support/service_process.h"
#include "tests/native/desktop_servers.h"

namespace tovu {
namespace {

namespace desktop = testing::desktop;
using namespace std::chrono_literals;

using testing::call;

// The settings' "muted", or none when they cannot be read.
std::optional<bool> muted(const std::filesystem::path& data) {
  // Any failure to fetch, and any text holding neither spelling, gives nullopt, so a polling
  // caller sees "not yet" instead of a wrong false. The search strings have no space after the
  // colon and so rely on the compact form.
  auto settings = call(data, "settings.get", "settings");
  if (!settings) return std::nullopt;
  const std::string text = json::write_compact(*settings);
  if (text.find(R"("muted":true)") != std::string::npos) return true;
  if (text.find(R"("muted":false)") != std::string::npos) return false;
  return std::nullopt;
}

// Watches the event stream on one connection until "app.quit" is published.
class QuitWatch {
 public:
  // The thread starts inside the constructor and uses both flags through pointers. The watch then
  // runs on its own connection while the test goes on making calls.
  explicit QuitWatch(std::filesystem::path data)
      : thread_([this, data = std::move(data)] {
          // The lambda captures nothing and takes all it needs as parameters: a coroutine copies
          // its parameters into its frame, whereas captures would stay in the closure object.
          auto watch = [](std::filesystem::path dir, std::atomic<bool>* subscribed,
                          std::atomic<bool>* seen) -> boost::asio::awaitable<void> {
            auto client = co_await control::client::connect(dir);
            if (!client) co_return;
            auto first = co_await control::client::call(*client, "events.subscribe", json::Value::object(), "sub",
                                                        std::nullopt);
            if (!first) co_return;
            // Set only after the subscription was answered, so the test can hold back the quit
            // until an event can no longer slip by.
            subscribed->store(true);
            // At most 200 requests, with ids "next-0" to "next-199". A failed request also ends
            // the loop, so the thread finishes once the service stops answering.
            for (int i = 0; i < 200 && !seen->load(); ++i) {
              auto next = co_await control::client::call(*client, "events.next", json::Value::object(),
                                                         "next-" + std::to_string(i), std::nullopt);
              if (!next) co_return;
              if (json::write_compact(*next).find("app.quit") != std::string::npos) seen->store(true);
            }
          };
          runtime::block_on(watch(data, &subscribed_, &seen_));
        }) {}
  // Blocks until the coroutine has returned, so the object should go out of scope only when the
  // service is ending or has ended.
  ~QuitWatch() { thread_.join(); }
  bool subscribed() const { return subscribed_.load(); }
  bool seen() const { return seen_.load(); }

 private:
  // Both flags are declared before the thread because members are initialized in declaration
  // order; the thread must not start before they exist.
  std::atomic<bool> subscribed_{false};
  std::atomic<bool> seen_{false};
  std::thread thread_;
};

TEST(ServiceShell, TheStatusItemAndAShortcutMuteAndUnmuteAndTheMenuQuitEndsTheService) {
  desktop::XServer x;
  ASSERT_TRUE(x.ready());
  desktop::SessionBus bus(/*watcher=*/true);
  ASSERT_TRUE(bus.ready());

  testing::ShortTempDir dir;
  const auto data = dir.path() / "d";
  const auto resources = dir.path() / "r";
  std::filesystem::create_directories(resources);
  // Copied only once the X server and the bus are ready, since it hands DISPLAY and
  // DBUS_SESSION_BUS_ADDRESS to the service.
  process::Environment environment =
      process::copy_environment({"PATH", "LANG", "HOME", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS"});
  testing::ServiceProcess service({"--data-dir", data.string(), "--resources", resources.string(), "--background"},
                                  environment);
  std::string item;
  // The assignment inside the predicate keeps the name that ended the wait; later menu calls are
  // addressed to it.
  ASSERT_TRUE(testing::eventually([&] { return !(item = bus.registered_item()).empty(); }));
  // Wait for readable settings first: an empty optional is not equal to false, so the next check
  // would fail on a service still starting.
  ASSERT_TRUE(testing::eventually([&] { return muted(data).has_value(); }));
  ASSERT_EQ(muted(data), false);
  auto settings = call(data, "settings.get", "settings-1");
  ASSERT_TRUE(settings && settings->find("revision"));
  // The update passes the revision read just above. The language change is what makes the menu
  // label expected below a Chinese one.
  auto chinese = call(data, "update_settings", "settings-2",
                      json::parse(R"({"patch":{"output_language":"zh"}})").value(), settings->find("revision")->as_u64());
  ASSERT_TRUE(chinese) << chinese.error().message;

  // "mute" is the eighth entry (dbusmenu id 8).
  ASSERT_TRUE(bus.call_item(item, "/MenuBar", {"com.canonical.dbusmenu.Event", "8", "clicked", "<''>", "0"}).exit.success());
  EXPECT_TRUE(testing::eventually([&] { return muted(data) == true; }));
  // Declared outside the predicate so that a failed wait prints the last reply.
  process::Outcome layout;
  EXPECT_TRUE(testing::eventually([&] {
    // Asks for the tree from the root entry 0, with depth -1 for all levels and no property
    // filter. The "--" keeps -1 from being read as an option.
    layout = bus.call_item(item, "/MenuBar", {"com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "[]"});
    return layout.output.find("取消静音并恢复播报") != std::string::npos;
  }, 5s)) << layout.output << layout.error;

  // A key sent before the shortcuts are registered would simply be lost, so the test waits for the
  // service to report them ready.
  EXPECT_TRUE(testing::eventually([&] {
    const auto status = call(data, "get_snapshot", "snapshot");
    return status && json::write_compact(*status).find(R"("shortcuts_ready":true)") != std::string::npos;
  }));
  ASSERT_TRUE(x.xdotool({"key", "ctrl+alt+shift+m"}).exit.success());
  // The menu click left the service muted, so the same toggle reached by key must now give false.
  EXPECT_TRUE(testing::eventually([&] { return muted(data) == false; }));

  // A lambda called at once, so that the watch lives only for this step. The returned duration is
  // computed before the watch is destroyed, which keeps the join out of the measured time.
  const auto exited = [&] {
    QuitWatch watch(data);
    // The quit event is published once, so the subscription must stand before the entry is
    // clicked.
    EXPECT_TRUE(testing::eventually([&] { return watch.subscribed(); }));
    const auto chosen = std::chrono::steady_clock::now();
    EXPECT_TRUE(
        bus.call_item(item, "/MenuBar", {"com.canonical.dbusmenu.Event", "14", "clicked", "<''>", "0"}).exit.success());
    const auto outcome = service.wait();
    EXPECT_TRUE(watch.seen());
    EXPECT_EQ(outcome.exit.code, 0);
    return std::chrono::steady_clock::now() - chosen;
  }();
  // A lower bound: a service that exits with code 0 right after the click still fails here.
  EXPECT_GE(exited, 2s);
}

// A capability's state in service.status ("" when it cannot be read).
std::string capability(const std::filesystem::path& data, const char* name) {
  // Each lookup passes a null on to the next, so a failed call, an unknown name or a state that is
  // not text all end as the empty string.
  auto status = call(data, "service.status", "status");
  const json::Value* capabilities = status ? status->find("capabilities") : nullptr;
  const json::Value* entry = capabilities ? capabilities->find(name) : nullptr;
  const json::Value* state = entry ? entry->find("state") : nullptr;
  return state && state->as_string() ? *state->as_string() : std::string();
}

// A desktop without a status-notifier host: the tray ends unavailable, and
// ready once a watcher appears; the local API and the banner watch are
// ready while they run.
TEST(ServiceShell, TheStatusSaysWhatRunsAndTheTrayBecomesReadyWhenAWatcherAppears) {
  desktop::XServer x;
  ASSERT_TRUE(x.ready());
  desktop::SessionBus bus(/*watcher=*/false);
  ASSERT_TRUE(bus.ready());

  testing::ShortTempDir dir;
  const auto data = dir.path() / "d";
  const auto resources = dir.path() / "r";
  std::filesystem::create_directories(resources);
  process::Environment environment =
      process::copy_environment({"PATH", "LANG", "HOME", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS"});
  testing::ServiceProcess service({"--data-dir", data.string(), "--resources", resources.string(), "--background"},
                                  environment);
  // First wait for any state at all, so that the ten seconds below are not spent on the service's
  // start.
  ASSERT_TRUE(testing::eventually([&] { return !capability(data, "tray").empty(); }));
  EXPECT_TRUE(testing::eventually([&] { return capability(data, "tray") == "unavailable"; }, 10s))
      << capability(data, "tray");

  boost::asio::io_context io;
  // Port 0 lets the system pick a free port. Its number is read while the socket is open, and the
  // socket is then closed so that the service can bind that port.
  boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::address_v4::loopback(), 0});
  const std::string port = std::to_string(probe.local_endpoint().port());
  probe.close();
  auto settings = call(data, "settings.get", "settings-1");
  ASSERT_TRUE(settings && settings->find("revision"));
  // Both features are switched on in one patch, because one revision was read for one update.
  auto saved = call(data, "update_settings", "settings-2",
                    json::parse(R"({"patch":{"notifications_enabled":true,)"
                                R"("server":{"enabled":true,"host":"127.0.0.1","port":)" + port + "}}}")
                        .value(),
                    settings->find("revision")->as_u64());
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_TRUE(testing::eventually([&] { return capability(data, "source_http") == "ready"; }, 30s))
      << capability(data, "source_http");
  EXPECT_TRUE(testing::eventually([&] { return capability(data, "notification_collection") == "ready"; }, 30s))
      << capability(data, "notification_collection");

  // The service has been running without a watcher until now, so "ready" can only come from
  // noticing one that appears late, with no restart.
  ASSERT_TRUE(bus.start_watcher());
  EXPECT_TRUE(testing::eventually([&] { return capability(data, "tray") == "ready"; }, 10s))
      << capability(data, "tray");
  // Confirms from the bus side what the service says of itself.
  EXPECT_FALSE(bus.registered_item().empty());
  auto snapshot = call(data, "get_snapshot", "snapshot");
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(json::write_compact(*snapshot).find(R"("tray":"Status icon unavailable")"), std::string::npos);
}

}  // namespace
}  // namespace tovu
