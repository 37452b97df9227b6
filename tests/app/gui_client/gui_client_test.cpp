// The GUI client without a display: its "gui" connection, heartbeats and
// change events against the real server in process and a scripted service.
#include "app/gui_client/gui_client.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <thread>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "control/shared_client.h"
#include "support/control_server.h"
#include "support/fake_shell.h"
#include "support/scripted_control.h"
#include "support/service_process.h"

namespace tovu::app::gui_client {
namespace {

using namespace std::chrono_literals;
using testing::FakeShell;
using testing::ScriptedControl;
using Received = ScriptedControl::Received;

// For well-formed literals only: the result is dereferenced without a check.
json::Value parse(std::string_view text) { return *json::parse(text); }

// Returns the heartbeat parameters as compact JSON in order of arrival. They are compared as text,
// so key order and spacing must match kShown and kHidden exactly.
std::vector<std::string> heartbeats(const ScriptedControl& fake) {
  std::vector<std::string> sent;
  for (const auto& r : fake.received("gui.heartbeat")) sent.push_back(json::write_compact(r.params()));
  return sent;
}

constexpr const char* kShown = R"({"focused":true,"minimized":false,"visible":true})";
constexpr const char* kHidden = R"({"focused":false,"minimized":true,"visible":false})";

// Joins a scripted service, a runtime and a client whose window is already known as shown. Members
// are destroyed in reverse order, so the client goes before the runtime it runs on and the service
// it talks to.
struct Fixture {
  explicit Fixture(ScriptedControl::Script script = ScriptedControl::answer_empty, Options options = {})
      : fake(std::move(script)) {
    options.connect = control::shared_connector(*runtime);
    client = GuiClient::create(*runtime, fake.data_dir(), std::move(options));
    // Without a shell the state is recorded but no event can be sent, so tests that count shell
    // events start from an empty list.
    client->observe_window(WindowState{.visible = true, .focused = true, .minimized = false}, nullptr);
  }
  // Ends the client's work while the runtime and the scripted service still exist.
  ~Fixture() { client->stop(); }
  template <class T>
  T run(boost::asio::awaitable<T> task) {
    return runtime::block_on(*runtime, std::move(task));
  }
  ScriptedControl fake;
  std::unique_ptr<runtime::Runtime> runtime = std::move(*runtime::Runtime::create());
  std::shared_ptr<GuiClient> client;
  std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
};

TEST(GuiClient, ConnectsAsGuiToTheRealServerAndReadsTheSnapshotOnceSubscribed) {
  auto& server = testing::ControlServer::get();
  auto client = GuiClient::create(server.runtime(), server.data_dir(),
                                  Options{.connect = control::shared_connector(server.runtime())});
  auto shell = std::make_shared<FakeShell>();
  client->observe_window(*shell->window_state(), nullptr);  // as the set-up does
  client->start(shell);
  auto snapshot = server.run(client->request("get_snapshot", json::Value::object()));
  ASSERT_TRUE(snapshot.has_value()) << snapshot.error().message;
  ASSERT_TRUE(snapshot->find("settings_revision"));
  EXPECT_EQ(client->cached_settings_revision(), snapshot->find("settings_revision")->as_u64());
  EXPECT_TRUE(server.run(client->ensure_service()).has_value());
  EXPECT_TRUE(server.run(client->heartbeat()).has_value());
  auto actions = server.run(client->request("actions.list", json::Value::object()));
  EXPECT_TRUE(actions.has_value()) << (actions ? "" : actions.error().message);
  client->stop();
  const auto events = shell->events();
  ASSERT_FALSE(events.empty());
  // The first thing the shell hears is to read everything again, because changes made before the
  // subscription were not delivered to it.
  EXPECT_EQ(events.front(), R"(tovu:changed {"resync_required":true})");
}

TEST(GuiClient, ConcurrentCommandsShareOneConnectionAttemptAndItsFirstHeartbeat) {
  Fixture f([](const Received& r) -> std::vector<std::string> {
    // Keeps the first heartbeat open for 200 ms, so the second command arrives while the
    // connection is still being set up.
    if (r.method() == "gui.heartbeat") std::this_thread::sleep_for(200ms);
    return {ScriptedControl::result(r, json::Value::object())};
  });
  std::atomic<int> done = 0;
  // The coroutines use this closure and the locals it captures by reference, so the test must wait
  // for both of them before it returns.
  auto one = [&]() -> boost::asio::awaitable<void> {
    auto checked = co_await f.client->ensure_service();
    EXPECT_TRUE(checked.has_value());
    ++done;
  };
  f.runtime->spawn(one());
  f.runtime->spawn(one());
  ASSERT_TRUE(testing::eventually([&] { return done == 2; }, 10s));
  std::set<int> gui_connections;
  for (const auto& r : f.fake.received()) {
    EXPECT_EQ(r.client, std::optional<std::string>("gui"));
    gui_connections.insert(r.connection);
  }
  EXPECT_EQ(gui_connections.size(), 1u);
  EXPECT_EQ(heartbeats(f.fake), std::vector<std::string>{kShown});
  // The connection and its first heartbeat are shared, but each ensure_service call still makes
  // its own settings.get check.
  EXPECT_EQ(f.fake.received("settings.get").size(), 2u);
}

TEST(GuiClient, AFailedFirstHeartbeatDropsTheNewConnection) {
  // Atomic because the test changes it while the scripted service may read it from another thread.
  std::atomic<bool> refuse = true;
  Fixture f([&](const Received& r) -> std::vector<std::string> {
    if (r.method() == "gui.heartbeat" && refuse) return {ScriptedControl::error(r, "unauthorized", "Not now")};
    return {ScriptedControl::result(r, json::Value::object())};
  });
  auto refused = f.run(f.client->ensure_service());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "unauthorized: Not now");
  // The failed heartbeat ends the attempt, so the check that would follow it is never sent.
  EXPECT_TRUE(f.fake.received("settings.get").empty());
  refuse = false;
  EXPECT_TRUE(f.run(f.client->ensure_service()).has_value());
  // One connection for the refused attempt and one for the retry: the refused one was not used
  // again.
  EXPECT_EQ(f.fake.connections(), 2);
}

TEST(GuiClient, OneHiddenHeartbeatIsOwedPerShownToHiddenChange) {
  Fixture f;
  ASSERT_TRUE(f.run(f.client->heartbeat()).has_value());
  const WindowState shown{.visible = true, .focused = true, .minimized = false};
  // Still flagged visible, yet a minimized window is reported as not visible, both in the
  // heartbeat and in the shell event.
  const WindowState minimized{.visible = true, .focused = false, .minimized = true};
  EXPECT_FALSE(f.client->observe_window(shown, f.shell.get()));
  EXPECT_TRUE(f.client->observe_window(minimized, f.shell.get()));
  EXPECT_TRUE(f.client->observe_window(shown, f.shell.get()));  // shown again before the next beat
  ASSERT_TRUE(f.run(f.client->heartbeat()).has_value());
  ASSERT_TRUE(f.run(f.client->heartbeat()).has_value());
  // The first call sends two, one for the new connection and one of its own. The second sends the
  // owed hidden beat and then the current shown state, so the short hiding is not lost. The third
  // owes nothing and sends one.
  EXPECT_EQ(heartbeats(f.fake), (std::vector<std::string>{kShown, kShown, kHidden, kShown, kShown}));
  EXPECT_EQ(f.shell->events(), (std::vector<std::string>{R"(tovu:changed {"window_visible":false})",
                                                        R"(tovu:changed {"window_visible":true})"}));
}

// A scripted change-event service: events.subscribe answers the boot and
// sequence; each events.next takes the next answer of its queue.
struct EventScript {
  // Guards the queue and the counter, which the service side changes while the test polls them.
  std::mutex mutex;
  std::deque<std::string> next;  // results of events.next, in order
  int subscriptions = 0;
  std::vector<std::string> operator()(const Received& r) {
    if (r.method() == "events.subscribe") {
      std::lock_guard lock(mutex);
      ++subscriptions;
      // Subscribing at seq 4 makes 5 the next number in order; the scripts below rely on that.
      return {ScriptedControl::result(r, parse(R"({"boot_id":"b1","seq":4})"))};
    }
    if (r.method() == "events.next") {
      std::string answer;
      {
        // The lock ends before the wait below, so a test that polls the subscription count is not
        // held up by it.
        std::lock_guard lock(mutex);
        if (!next.empty()) {
          answer = next.front();
          next.pop_front();
        }
      }
      // An empty queue answers like a poll that ran out without news. The short wait keeps the
      // client from asking in a tight loop.
      if (answer.empty()) {
        std::this_thread::sleep_for(50ms);
        answer = R"({"event":null})";
      }
      return {ScriptedControl::result(r, parse(answer))};
    }
    return {ScriptedControl::result(r, json::Value::object())};
  }
};

TEST(GuiClient, ChangeEventsInOrderAreRelayedAndAGapResubscribes) {
  // Each answer breaks the sequence after event 5 of boot b1: 7 leaves out 6, the second has the
  // right number but another boot id, and the third asks for a resync outright.
  const char* cases[][2] = {
      {R"({"event":{"boot_id":"b1","resource":"jobs","seq":7}})", "skipped seq"},
      {R"({"event":{"boot_id":"b2","resource":"jobs","seq":6}})", "other boot"},
      {R"({"resync_required":true})", "resync demanded"},
  };
  for (const auto& [gap, name] : cases) {
    auto script = std::make_shared<EventScript>();
    script->next = {R"({"event":{"boot_id":"b1","resource":"settings","seq":5}})", gap};
    // The script is shared, so the test reads the same counter that the service's copy of the
    // callback changes. The short pause makes the new subscription come quickly.
    Fixture f([script](const Received& r) { return (*script)(r); }, Options{.reconnect_pause = 100ms});
    f.client->start(f.shell);
    ASSERT_TRUE(testing::eventually([&] {
      std::lock_guard lock(script->mutex);
      return script->subscriptions == 2;
    }, 10s)) << name;
    ASSERT_TRUE(testing::eventually([&] { return f.shell->events().size() >= 4; }, 10s)) << name;
    const auto events = f.shell->events();
    // Subscribing gives the first resync and event 5 is relayed. The answer that breaks the order
    // is not passed on but reported as a lost connection, and the new subscription asks for a
    // resync again.
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 4),
              (std::vector<std::string>{R"(tovu:changed {"resync_required":true})",
                                        R"(tovu:changed {"boot_id":"b1","resource":"settings","seq":5})",
                                        R"(tovu:changed {"connection_lost":true})",
                                        R"(tovu:changed {"resync_required":true})"}))
        << name;
    // The event connection gives no client name, unlike the command connection, which presents
    // itself as "gui".
    for (const auto& r : f.fake.received("events.subscribe")) EXPECT_FALSE(r.client.has_value()) << name;
  }
}

TEST(GuiClient, AppQuitEndsTheGuiWithoutAStopRequest) {
  auto script = std::make_shared<EventScript>();
  script->next = {R"({"event":{"boot_id":"b1","resource":"app.quit","seq":5}})"};
  Fixture f([script](const Received& r) { return (*script)(r); });
  f.client->start(f.shell);
  ASSERT_TRUE(testing::eventually([&] { return !f.shell->exits().empty(); }, 10s));
  EXPECT_EQ(f.shell->exits(), std::vector<int>{0});
  EXPECT_TRUE(f.client->exit_allowed().load());
  // The quit reached the GUI through the service's own events, so it ends itself without sending a
  // stop request back.
  EXPECT_TRUE(f.fake.received("service.stop").empty());
}

TEST(GuiClient, NoServiceMeansLostConnectionsAndFailedHeartbeats) {
  // An empty directory without any service connection files, so each attempt to connect fails.
  testing::ShortTempDir dir;
  auto runtime = std::move(*runtime::Runtime::create());
  auto client = GuiClient::create(*runtime, dir.path(),
                                  Options{.connect = control::shared_connector(*runtime), .reconnect_pause = 50ms});
  auto shell = std::make_shared<FakeShell>();
  client->observe_window(*shell->window_state(), nullptr);
  client->start(shell);
  ASSERT_TRUE(testing::eventually([&] { return shell->events().size() >= 3; }, 10s));
  // No subscription ever succeeds, so no resync may appear among the events.
  for (const auto& event : shell->events()) EXPECT_EQ(event, R"(tovu:changed {"connection_lost":true})");
  auto beat = runtime::block_on(*runtime, client->heartbeat());
  ASSERT_FALSE(beat.has_value());
  // The heartbeat returns the failure and does not start a service by itself.
  EXPECT_EQ(beat.error().message, "Service connection directory unavailable; start the service explicitly");
  // No Fixture does this here, so the client is stopped by hand while its runtime is still alive.
  client->stop();
}

}  // namespace
}  // namespace tovu::app::gui_client
