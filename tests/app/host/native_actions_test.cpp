/*
 * Runs the actions of the native shell (check, replay, pause, show, mute) against the shared core
 * of HostHarness and compares what each answers and leaves behind. Most checks go through act,
 * which blocks on native_action and turns its result into text, so that a refusal can be compared
 * with its message. The conditions an action meets are planted beforehand in three places: the
 * fake native readings, the snapshot of the fake UI and the locked runtime state. The last test
 * uses run_native_action instead, which gives no answer and reports a failure through the log, the
 * runtime state and the event stream.
 */
#include "app/host/native_actions.h"

#include <gtest/gtest.h>

#include <string>

#include "TovuNative/testing.h"
#include "base/json/parse.h"
#include "app/core/refresh.h"
#include "app/host/host_fixture.h"
#include "app/host/session_host.h"
#include "domain/model/clock.h"
#include "platform/launch/launch.h"
#include "storage/db/connection.h"
#include "support/capture.h"

namespace tovu::app::host {
namespace {

using testing::HostHarness;

// All tests of this class share one running core, so what one leaves behind is there for the next.
// SetUp resets the fakes and the runtime fields it names, but neither the settings nor the stored
// jobs: a test that mutes has to unmute again before it ends.
class NativeActions : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& fake = native::testing::use_fake();
    fake.set([](native::testing::FakeReadings& r) { r.blocked = false; });
    ui().set_snapshot(json::parse(R"({"locked":false,"output_muted":false})").value());
    // The lock is held until SetUp returns, so all the fields below change under one lock. The
    // calls that go through the fakes come before it.
    auto state = core().runtime().lock_anyway();
    state->refresh = {};
    state->muted = false;
    state->paused = false;
    state->playback = {};
    state->caption_job.reset();
    state->paused_caption_job.reset();
    state->presence.locked = false;
    state->host_errors.clear();
    state->grant_pending = false;
  }

  static core::Core& core() { return *HostHarness::get().shared().core; }
  static SessionHost& host() { return *HostHarness::get().shared().host; }
  static testing::fakes::FakeNativeUi& ui() { return *HostHarness::get().shared().ui; }
  // Folds both results into one string: "ok" for success, else the error's message. An expectation
  // can then name the exact refusal, and a mismatch prints the refusal that came instead.
  static std::string act(int code) {
    auto done = HostHarness::get().run(native_action(host(), core(), code));
    return done ? "ok" : done.error().message;
  }
  // Stores a job through the normal ingest and then rewrites it to the wanted state. It needs the
  // source "hook", which SetUpTestSuite has saved. The id returned is the stored job's, which
  // replay_of of a later job can name.
  static std::string add_job(const std::string& key, const std::string& status,
                             std::optional<std::string> replay_of = std::nullopt, std::int64_t updated_at = 0) {
    // The read gives a result around an optional, so a failed read and an absent source are both
    // checked here.
    auto source = HostHarness::get().run(core().db().source("hook"));
    EXPECT_TRUE(source && *source);
    domain::model::jobs::Incoming item;
    item.text = "要重听的话";
    auto stored = HostHarness::get().run(core().db().ingest({item, **source, "speak", key, 0}));
    EXPECT_TRUE(stored) << stored.error().message;
    // Status, original and time are set by a second write. The callback holds copies of the
    // arguments and returns an empty Result to accept the change.
    auto edited = HostHarness::get().run(core().db().update_job(stored->job.id, [=](domain::model::jobs::Job& job) -> Result<void> {
      job.status = status;
      job.replay_of = replay_of;
      job.updated_at = updated_at;
      return {};
    }));
    EXPECT_TRUE(edited) << edited.error().message;
    return stored->job.id;
  }
  // Counts the jobs whose stored JSON names id as the one they replay. A failed read gives -1, so
  // two failed reads in a row can't pass for "one more than before": -1 is not 0.
  static std::int64_t replays_of(const std::string& id) {
    auto value = HostHarness::get().run(core().db().call([id](storage::db::Connection& c) {
      return storage::db::query_nullable_integer(c, "SELECT COUNT(*) FROM jobs WHERE json_extract(data,'$.replay_of') = ?1", {std::string_view(id)});
    }));
    return value && *value ? **value : -1;
  }

  // Runs once, before the first SetUp. The id matters: add_job looks the source up as "hook" and
  // the check test reads the refresh result under the same key.
  static void SetUpTestSuite() {
    domain::model::jobs::Source hook;
    hook.id = "hook";
    hook.name = "Hook";
    hook.kind = "webhook";
    hook.enabled = true;
    hook.sensitivity = "normal";
    hook.config = json::Value::object();
    ASSERT_TRUE(HostHarness::get().run(core().db().save_source(hook, std::nullopt)));
  }
};

TEST_F(NativeActions, CheckIsRefusedWhileBlockedOrLockedAndStartsARefreshOtherwise) {
  native::testing::use_fake().set([](native::testing::FakeReadings& r) { r.blocked = true; });
  EXPECT_EQ(act(kCheck), kSessionInactive);
  // Calling use_fake again is enough to lift the block: the next check is refused for the locked
  // computer, no longer for the inactive session.
  native::testing::use_fake();
  ui().set_snapshot(json::parse(R"({"locked":true})").value());
  EXPECT_EQ(act(kCheck), core::refresh::kUnlockComputer);
  ui().set_snapshot(json::parse(R"({"locked":false})").value());

  // Already running: nothing changes.
  core().runtime().lock_anyway()->refresh.running = true;
  // The id is a marker. A refresh that really starts gets a 36-character id of its own, so finding
  // "in-progress" afterwards shows that none was started.
  core().runtime().lock_anyway()->refresh.id = "in-progress";
  EXPECT_EQ(act(kCheck), "ok");
  EXPECT_EQ(core().runtime().lock_anyway()->refresh.id, "in-progress");

  // Only a webhook source: complete at once with its note; speech asked for
  // unless muted.
  for (bool muted : {false, true}) {
    {
      // The inner block ends the lock before act runs, as the action needs the runtime state
      // itself and would otherwise wait for this thread.
      auto state = core().runtime().lock_anyway();
      state->refresh = {};
      state->muted = muted;
    }
    EXPECT_EQ(act(kCheck), "ok");
    auto state = core().runtime().lock_anyway();
    EXPECT_FALSE(state->refresh.running);
    EXPECT_TRUE(state->refresh.completed_at.has_value());
    EXPECT_EQ(state->refresh.id.size(), 36u);
    EXPECT_EQ(state->refresh.results["hook"], core::refresh::kWebhookChecked);
    EXPECT_EQ(state->grant_pending, !muted);
  }
}

// Lifts the refusals one at a time, so that each answer shows the next condition in line. The
// store is still without a replayable job up to kNothingToReplay; the jobs are added only after
// that.
TEST_F(NativeActions, ReplayLastChecksTheSessionHistoryAndPlaybackBeforeTheStore) {
  native::testing::use_fake().set([](native::testing::FakeReadings& r) { r.blocked = true; });
  EXPECT_EQ(act(kReplayLast), kSessionInactive);
  native::testing::use_fake();
  // This lock hides the history and lives in the runtime state. It is not the "locked" of the UI
  // snapshot, which the check action is refused by.
  core().runtime().lock_anyway()->presence.locked = true;
  EXPECT_EQ(act(kReplayLast), kUnlockHistory);
  core().runtime().lock_anyway()->presence.locked = false;
  // Nothing replayable, but something plays: the playback refusal comes first.
  core().runtime().lock_anyway()->playback.job_id = "playing-job";
  EXPECT_EQ(act(kReplayLast), kAlreadyPlaying);
  core().runtime().lock_anyway()->playback = {};
  EXPECT_EQ(act(kReplayLast), kNothingToReplay);

  // The newest completed job is a replay: its original is replayed.
  const auto original = add_job("original", "completed", std::nullopt, domain::model::now_ms() - 60'000);
  (void)add_job("replay", "completed", original, domain::model::now_ms());
  // The replay added above already names the original, so the count is not zero here. With one
  // such job it goes from 1 to 2. Dating the original a minute earlier makes the replay the newest
  // job.
  const auto before = replays_of(original);
  EXPECT_EQ(act(kReplayLast), "ok");
  EXPECT_EQ(replays_of(original), before + 1);
}

// With the empty playback and caption jobs SetUp leaves, a pause is a success without effect. Show
// fails because the harness builds its hosts with a default LaunchSpec, which names no GUI.
TEST_F(NativeActions, PauseWithNothingToPauseAndShowWithoutAGuiAnswerAsTheyShould) {
  EXPECT_EQ(act(kTogglePause), "ok");
  EXPECT_TRUE(core().runtime().lock_anyway()->host_errors.empty());
  EXPECT_EQ(act(kShow), platform::launch::kGuiNotConfigured);
}

TEST_F(NativeActions, ToggleMuteWhileTemporarilyMutedUnmutesAndClearsTheEnd) {
  auto timed = HostHarness::get().run(core().mute_for_minutes(30));
  ASSERT_TRUE(timed) << timed.error().message;
  ASSERT_TRUE(core().settings().lock_anyway()->muted_until.has_value());
  // With the runtime flag lowered by hand, the settings' muted_until is left to tell the toggle
  // that a mute is running. A toggle that looked at the flag alone would mute instead of unmute.
  core().runtime().lock_anyway()->muted = false;
  EXPECT_EQ(act(kToggleMute), "ok");
  EXPECT_FALSE(core().settings().lock_anyway()->muted);
  EXPECT_FALSE(core().settings().lock_anyway()->muted_until.has_value());
  EXPECT_EQ(act(kToggleMute), "ok");  // and back on
  EXPECT_TRUE(core().settings().lock_anyway()->muted);
  EXPECT_TRUE(core().runtime().lock_anyway()->muted);
  // The third toggle also puts the shared settings back to unmuted for the tests that follow.
  EXPECT_EQ(act(kToggleMute), "ok");
  EXPECT_FALSE(core().settings().lock_anyway()->muted);
}

TEST_F(NativeActions, MuteTodayEndsAtTheComingLocalMidnightOrEightHoursOn) {
  struct Case {
    const char* zone;
    const char* now;  // local time
    std::int32_t offset_seconds;
    std::int64_t expected_after_ms;
  };
  // Berlin at 23:59:30 has 30 seconds to midnight, so 30,000 ms. Shanghai at 08:00 has 16 hours,
  // so 57,600,000 ms. In São Paulo the coming 00:00 does not exist that night, so the end is eight
  // hours on, 28,800,000 ms, and not 30 seconds.
  const std::vector<Case> cases = {
      {"Europe/Berlin", "2026-03-10T23:59:30", 3600, 30'000},
      {"Asia/Shanghai", "2026-12-27T08:00:00", 8 * 3600, 16 * 3600'000LL},
      // São Paulo moved its clocks from 00:00 to 01:00 on 4 November 2018.
      {"America/Sao_Paulo", "2018-11-03T23:59:30", -3 * 3600, 28'800'000},
  };
  for (const auto& c : cases) {
    auto zone = timefmt::zone(c.zone);
    ASSERT_TRUE(zone) << c.zone;
    timefmt::CivilDateTime local{};
    ASSERT_EQ(std::sscanf(c.now, "%d-%d-%dT%d:%d:%d", &local.date.year,
                          &local.date.month, &local.date.day, &local.hour, &local.minute, &local.second),
              6);
    // The offset comes from the table, so the starting instant does not depend on the zone rules
    // that mute_today_end is tested with.
    auto now = timefmt::from_civil(local, c.offset_seconds);
    ASSERT_TRUE(now);
    EXPECT_EQ(mute_today_end(*now, *zone) - *now, c.expected_after_ms) << c.zone;
  }

  EXPECT_EQ(act(kMuteToday), "ok");
  // Copies the settings; the lock ends with this statement and the checks below read the copy.
  const auto settings = *core().settings().lock_anyway();
  EXPECT_FALSE(settings.muted);
  ASSERT_TRUE(settings.muted_until.has_value());
  EXPECT_GT(*settings.muted_until, domain::model::now_ms());
  // The upper bound is 25 hours, since a local day is that long when the clocks go back.
  EXPECT_LE(*settings.muted_until, domain::model::now_ms() + 24 * 3600'000LL + 3600'000LL);
  (void)HostHarness::get().run(core().update_settings(json::parse(R"({"muted_until":null})").value()));
}

TEST_F(NativeActions, AFailureIsLoggedByCategoryRecordedAndAnnounced) {
  // Subscribed before the action runs, so that its event can't be missed.
  auto [subscription, watermark] = HostHarness::get().shared().events->subscribe();
  testing::LogCapture log;
  ui().set_snapshot(json::parse(R"({"locked":true})").value());
  HostHarness::get().run(run_native_action(HostHarness::get().shared().host, HostHarness::get().shared().core, kCheck));
  std::vector<std::string> failures;
  for (const auto& line : log.lines()) {
    if (line.starts_with("NATIVE_ACTION_FAILED")) failures.push_back(line);
  }
  ASSERT_EQ(failures.size(), 1u);
  // The message meant for the user must not reach the log, which names only a category.
  EXPECT_EQ(failures[0].find("请先解锁电脑"), std::string::npos) << failures[0];
  EXPECT_TRUE(failures[0].starts_with("NATIVE_ACTION_FAILED category=")) << failures[0];
  EXPECT_EQ(core().runtime().lock_anyway()->host_errors["action"], kActionFailed);
  bool announced = false;
  HostHarness::get().run([&]() -> boost::asio::awaitable<void> {
    for (;;) {
      // The loop ends at the first answer that is not a Position, which is what a stream quiet for
      // 50 ms gives.
      auto next = co_await subscription.next(std::chrono::milliseconds(50));
      auto* event = std::get_if<events::Position>(&next);
      if (event == nullptr) break;
      announced = announced || event->resource == "runtime";
    }
  }());
  EXPECT_TRUE(announced);
}

}  // namespace
}  // namespace tovu::app::host
