/*
 * Checks how a SessionHost turns session actions and menu gestures into work or a shutdown, what
 * it reports about itself, how it reads the session lock and how it replaces the global shortcuts.
 * Tests that stop their host take a fresh core from HostHarness; the shared one has to keep
 * running. Much of the work happens on other threads or on the main loop, so results are awaited
 * with eventually, run_until or serve_while. The shortcut tests put a recording key grabber behind
 * the shortcuts module and compare the set of held ids before and after.
 */
#include "app/host/session_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/host/host_fixture.h"
#include "app/host/native_actions.h"
#include "app/shortcuts/shortcuts.h"
#include "base/json/parse.h"
#include "support/capture.h"
#include "tests/native/desktop_servers.h"

namespace tovu::app::host {
namespace {

using namespace std::chrono_literals;
using testing::HostHarness;
using testing::desktop::eventually;
using testing::desktop::run_until;

// A failed action leaves its entry under "action". Asking with contains adds no entry of its own.
bool has_action_error(core::Core& core) { return core.runtime().lock_anyway()->host_errors.contains("action"); }

// The resources published on the event stream within `limit`.
std::vector<std::string> published(events::Subscription& subscription, std::chrono::milliseconds limit) {
  // The limit applies to each wait, not to the whole call: every event that arrives starts a new
  // wait, and the list is returned once a wait brings none.
  std::vector<std::string> resources;
  // The coroutine reads its captures through the closure, which is a temporary. That holds because
  // run blocks until the coroutine ends, within this same statement.
  HostHarness::get().run([&]() -> boost::asio::awaitable<void> {
    for (;;) {
      auto next = co_await subscription.next(limit);
      auto* event = std::get_if<events::Position>(&next);
      if (event == nullptr) break;
      resources.push_back(event->resource);
    }
  }());
  return resources;
}

TEST(SessionHost, TheSessionsReopenOpensTheGuiAndEveryOtherCodeTerminatesWithoutAnnouncing) {
  auto& shared = HostHarness::get().shared();
  // An entry left by an earlier test on the shared core would satisfy the wait below at once.
  shared.core->runtime().lock_anyway()->host_errors.clear();
  shared.host->on_session_action(1);  // Show: the GUI is not configured here, so it fails as an action
  EXPECT_TRUE(eventually([&] { return has_action_error(*shared.core); }));
  EXPECT_FALSE(shared.core->shutting_down());

  // Each of these codes stops its core, so each gets a fresh one. The stream is subscribed to
  // before the action, or an announcement could slip by unseen.
  for (int code : {4, 2, 77}) {
    auto fresh = HostHarness::get().fresh();
    auto [subscription, watermark] = fresh.events->subscribe();
    const auto started = std::chrono::steady_clock::now();
    fresh.host->on_session_action(code);
    EXPECT_TRUE(eventually([&] { return fresh.shutdown->raised(); })) << code;
    // The quit from the menu takes at least two seconds, as the next test shows. Ending sooner
    // shows that this path skips that wait.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s) << code;
    EXPECT_TRUE(fresh.core->shutting_down()) << code;
    for (const auto& resource : published(subscription, 50ms)) EXPECT_NE(resource, "app.quit") << code;
  }
}

TEST(SessionHost, TheMenuQuitAnnouncesWaitsAndStopsAndLaterGesturesAreDropped) {
  auto fresh = HostHarness::get().fresh();
  auto [subscription, watermark] = fresh.events->subscribe();
  const auto started = std::chrono::steady_clock::now();
  fresh.host->dispatch_native_action(kQuit);
  // The limit of five seconds leaves room for the wait of two seconds or more that is checked
  // next.
  ASSERT_TRUE(eventually([&] { return fresh.shutdown->raised(); }, 5000ms));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 2s);
  const auto resources = published(subscription, 50ms);
  ASSERT_FALSE(resources.empty());
  // The announcement has to be the first event, ahead of whatever the stop itself publishes.
  EXPECT_EQ(resources.front(), "app.quit");

  // A gesture once the stop began: nothing runs (a mute would fail as
  // "Service is stopping" and leave the action entry).
  fresh.host->dispatch_native_action(kToggleMute);
  fresh.host->on_session_action(1);
  // That nothing happens can't be awaited, so the two gestures get a fixed 300 ms in which a
  // failure would show.
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(has_action_error(*fresh.core));
}

TEST(SessionHost, StatusWithTheShellOffIsReadyOnlyForTheSession) {
  auto fresh = HostHarness::get().fresh(/*native_shell=*/false);
  ASSERT_TRUE(run_until([&] { return fresh.host->session_ready(); }));
  const json::Value status = fresh.host->status();
  ASSERT_TRUE(status.is_object());
  // The seven keys are the ones read below. A key added to the status fails here until it is
  // checked too.
  EXPECT_EQ(status.as_object()->size(), 7u);
  EXPECT_EQ(*status.find("pid")->as_i64(), ::getpid());
  EXPECT_EQ(*status.find("parent_pid")->as_i64(), ::getppid());
  EXPECT_TRUE(*status.find("session_ready")->as_bool());
  EXPECT_FALSE(*status.find("native_shell_enabled")->as_bool());
  EXPECT_FALSE(*status.find("tray_ready")->as_bool());
  EXPECT_FALSE(*status.find("shortcuts_ready")->as_bool());
  EXPECT_FALSE(*status.find("installed")->as_bool());
  EXPECT_EQ(fresh.host->replace_shortcuts({}).error().message, kShellDisabled);
  HostHarness::get().run(fresh.core->stop());
}

// The lock reading fails closed: the text "false", a missing key and a snapshot that is no object
// all count as locked. The host is never started; a probe stands in for the session.
TEST(SessionHost, OnlyABooleanFalseLockedReadsAsUnlocked) {
  auto [sender, receiver] = make_shutdown();
  SessionHost host(platform::launch::LaunchSpec{}, sender, false);
  struct Case {
    const char* snapshot;
    bool locked;
  };
  for (const Case& c : {Case{R"({"locked":false})", false}, Case{R"({"locked":true})", true},
                        Case{R"({"locked":"false"})", true}, Case{R"({})", true}, Case{R"([])", true}}) {
    // The probe refers to the case of this pass, so it is set anew on each one.
    host.set_session_probe([&c] { return json::parse(c.snapshot).value(); });
    EXPECT_EQ(host.session_locked(), c.locked) << c.snapshot;
  }
}

// ---- shortcut replacement ----

struct Keys {
  // The state shared by a test and the grabber: the test reads grabbed and fills refused, even
  // while the manager is running.
  std::set<std::uint32_t> grabbed;
  std::set<std::uint32_t> refused;  // taken by another program
};

// Stands in for the system's key grabbing. A grab fails when the id is refused or already held, as
// insert then reports false, and a release succeeds only for an id that is held.
class RecordingKeys final : public native::HotKeys {
 public:
  explicit RecordingKeys(Keys* keys) : keys_(keys) {}
  bool grab(std::uint32_t id, const native::HotKey&) override {
    if (keys_->refused.contains(id)) return false;
    return keys_->grabbed.insert(id).second;
  }
  bool release(std::uint32_t id) override { return keys_->grabbed.erase(id) == 1; }

 private:
  // Not owned. It points at the fixture's member, so the manager has to be gone before the fixture
  // is.
  Keys* keys_;
};

using ShortcutSettings = domain::model::settings::ShortcutSettings;

class ShortcutReplacement : public ::testing::Test {
 protected:
  void SetUp() override {
    // The factory has to be in place before start, so that the manager is made from it. The
    // default bindings are then applied, which gives each test a set to replace.
    shortcuts::set_manager_factory([this](native::HotKeyEvents) { return std::make_unique<RecordingKeys>(&keys); });
    ASSERT_TRUE(shortcuts::start([](std::size_t) {}));
    ASSERT_TRUE(shortcuts::apply(*shortcuts::validate(ShortcutSettings{})));
  }
  // Stops first, as the manager writes to keys through its pointer. The factory is then emptied
  // because it captures this fixture.
  void TearDown() override {
    shortcuts::stop();
    shortcuts::set_manager_factory({});
  }
  // The ids a successful replacement should hold, taken from the same validation. The settings
  // passed in must be valid, as the result is read without a check.
  static std::set<std::uint32_t> ids(const ShortcutSettings& settings) {
    std::set<std::uint32_t> out;
    const auto bindings = shortcuts::validate(settings);
    for (const auto& b : *bindings) out.insert(b.id);
    return out;
  }
  static ShortcutSettings next() {
    ShortcutSettings settings;
    settings.toggle_mute = "Control+Alt+N";
    return settings;
  }
  static SessionHost& host() { return *HostHarness::get().shared().host; }
  // Calls replace_shortcuts on a thread of its own while the main loop runs.
  static Result<void> from_thread(const ShortcutSettings& settings) {
    // Starts as a failure, so that a call that never came back is not taken for a success.
    Result<void> answer = fail("not answered");
    EXPECT_TRUE(testing::desktop::serve_while([&] { answer = host().replace_shortcuts(settings); }, 8000ms));
    // Main-thread work queued before now (a late replacement) has run.
    std::atomic<bool> drained{false};
    (void)host().dispatch([&drained] { drained = true; });
    EXPECT_TRUE(run_until([&] { return drained.load(); }));
    return answer;
  }

  Keys keys;
};

// The test body is itself on the main thread and nobody else runs the loop, so a replacement that
// queued its work and waited would get no answer.
TEST_F(ShortcutReplacement, OnTheMainThreadItAppliesAtOnce) {
  auto done = host().replace_shortcuts(next());
  ASSERT_TRUE(done) << done.error().message;
  EXPECT_EQ(keys.grabbed, ids(next()));
  EXPECT_TRUE(host().shortcuts_ready());
  EXPECT_EQ(host().replace_shortcuts(ShortcutSettings{.toggle_mute = "Shift+M"}).error().message,
            shortcuts::kNeedsModifier);
}

TEST_F(ShortcutReplacement, FromAnotherThreadItMeetsTheMainThread) {
  auto done = from_thread(next());
  ASSERT_TRUE(done) << done.error().message;
  EXPECT_EQ(keys.grabbed, ids(next()));

  ShortcutSettings taken = next();
  taken.toggle_pause = "Control+Alt+Q";
  // ids returns every binding of these settings, not the pause key alone, so all of them go on the
  // refused list.
  keys.refused = ids(ShortcutSettings{.toggle_pause = "Control+Alt+Q"});
  auto refused = from_thread(taken);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "shortcut_conflict_toggle_pause");
  // The mute key changed earlier is still held: a refused replacement leaves the whole previous
  // set.
  EXPECT_EQ(keys.grabbed, ids(next()));
}

// The caller gives up after three seconds while the replacement runs at 3.5. Having been told of a
// failure, it must find the old bindings in place. from_thread waits for the late work too, so the
// set read afterwards is settled.
TEST_F(ShortcutReplacement, AMainThreadLateBeyondThreeSecondsLeavesThePreviousBindings) {
  const auto before = keys.grabbed;
  testing::LogCapture log;
  auto compensation_logged = [&] {
    const auto lines = log.lines();
    return std::count(lines.begin(), lines.end(), "SHORTCUT_COMPENSATION_FAILED; detail=redacted");
  };
  // The main thread is busy for 3.5 s before it reaches the replacement;
  // the late replacement is then undone.
  (void)host().dispatch([] { std::this_thread::sleep_for(3500ms); });
  auto late = from_thread(next());
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().message, kShortcutTimeout);
  EXPECT_EQ(keys.grabbed, before);
  EXPECT_EQ(compensation_logged(), 0);

  // Undoing is refused too: one log line.
  keys.refused = ids(ShortcutSettings{.toggle_mute = "Control+Alt+Shift+M"});
  (void)host().dispatch([] { std::this_thread::sleep_for(3500ms); });
  // The old mute key is now refused. The late replacement still gets its new key, but going back
  // means grabbing the old one again, and that fails.
  late = from_thread(next());
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().message, kShortcutTimeout);
  EXPECT_EQ(compensation_logged(), 1);
}

}  // namespace
}  // namespace tovu::app::host
