// The camera check with a scripted verification unit: what its answer makes
// of presence, and when it is not applied.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include "app/scheduler/presence/rules.h"
#include "base/context/context.h"
#include "tests/app/scheduler/presence/presence_fixture.h"

namespace tovu::testing {
namespace {

using platform::face::Outcome;

// The refusal a check gets while another one runs, compared word for word in
// ASecondCheckWhileOneRunsIsRefused.
constexpr const char* kBusy = "摄像头正在核验，请稍后";

// The numbers are arbitrary but later tests read them back: 2 profiles must come out as
// `profile_count` and `identity_samples`, 42 as `last_verification_ms`. Change them here and those
// expectations move too.
Outcome outcome(const char* name, std::optional<std::string> detail = std::nullopt) {
  Outcome made;
  made.outcome = name;
  made.detail = std::move(detail);
  made.enrolled = true;
  made.elapsed_ms = 42;
  made.captured_frames = 5;
  made.profile_count = 2;
  return made;
}

// Each test starts with the user present but idle for 100 seconds, in the harness snapshot and in
// the runtime alike. That is idle enough for an unconfirmed check to mean an absence, so a test
// that wants recent input has to lower the value itself.
class PresenceActionTest : public PresenceTest {
 protected:
  PresenceActionTest() {
    harness.ui->set_snapshot(value(R"({"locked":false,"idle_seconds":100})"));
    auto runtime = core.runtime().lock_anyway();
    runtime->presence.state = "present";
    runtime->presence.idle_seconds = 100;
  }

  // The unit answers `answer`; with `hold`, only once the test lets it go.
  void script(Result<Outcome> answer, bool hold = false) {
    // Answer and hold are captured by value, because the unit runs after `script` has returned. A
    // held unit polls `released` every 5 ms without a deadline, so a test must set it before it
    // waits for the action's result.
    core.set_verification_unit([this, answer, hold](const std::string&, const auto&) {
      // Counted before the hold, so `wait_started` can return while the answer is still held back.
      ++started;
      while (hold && !released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return answer;
    });
  }
  void wait_started() {
    const auto deadline = Steady::now() + std::chrono::seconds(10);
    while (started == 0 && Steady::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(started.load(), 1);
  }
  // Blocks until the action is answered and carries no request session, which is why an enrolment
  // through it is refused once a history password is set.
  Result<json::Value> act(const std::string& action, bool automatic = false) {
    return harness.run(core.presence_action(action, automatic));
  }
  // `std::launch::async` matters: a deferred call would only start at `get()`, and `wait_started`
  // would run into its 10 second deadline.
  std::future<Result<json::Value>> act_later(const std::string& action, bool automatic) {
    return std::async(std::launch::async, [this, action, automatic] { return act(action, automatic); });
  }
  // Inside a control request (no history password: history is open to it).
  Result<json::Value> act_in_request(const std::string& action) {
    context::Call call;
    call.session.id = *uuid::generate_v4();
    auto shared = std::make_shared<const context::Call>(std::move(call));
    return runtime::block_on(harness.runtime(), core.presence_action(action, false), context::resume_hook(shared));
  }

  // Counts calls of a scripted unit, not actions, so a refused action leaves it as it was. Both
  // members are atomic because the test's thread and the one running the unit share them.
  std::atomic<int> started{0};
  std::atomic<bool> released{false};
};

TEST_F(PresenceActionTest, InputDuringTheBurstIsAnsweredButNotApplied) {
  core.set_verification_unit([this](const std::string&, const auto&) -> Result<Outcome> {
    // Changed from inside the unit, so idle time falls from 100 to 0.2 seconds after the check has
    // begun and before its answer is weighed.
    harness.ui->set_snapshot(value(R"({"locked":false,"idle_seconds":0.2})"));  // someone typed
    return outcome("owner");
  });
  auto answer = act("verify");
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(*answer->find("applied"), json::Value(false));
  EXPECT_EQ(*answer->find("outcome"), json::Value("owner"));
  EXPECT_EQ(*answer->find("profile_count"), json::Value(2));
  const Runtime after = state();
  // The run is closed even though its result is dropped; otherwise the camera would still count as
  // busy for the next check.
  EXPECT_FALSE(after.camera_running);
  EXPECT_FALSE(after.last_camera_check);
  EXPECT_EQ(after.presence_basis, "unknown");
  EXPECT_FALSE(after.presence.identity_valid);
}

TEST_F(PresenceActionTest, ADisarmDuringAnAutomaticCheckStopsItAndIgnoresItsLateResult) {
  {
    auto settings = core.settings().lock_anyway();
    settings->camera_assist_enabled = true;
  }
  core.runtime().lock_anyway()->camera_wanted = true;
  script(outcome("owner"), true);
  auto running = act_later("verify", true);
  wait_started();
  ASSERT_TRUE(state().camera_running);
  // The first run's own flag, held here because the runtime moves on to a newer run below. It
  // reads false once that run is cancelled.
  const auto flag = state().camera_cancel;

  // Input: the worker's pass disarms and cancels the automatic check.
  snapshot = value(R"({"locked":false,"idle_seconds":1})");
  pass_after(1);
  EXPECT_FALSE(flag->load());
  EXPECT_EQ(camera_stops, 1);
  EXPECT_FALSE(state().camera_wanted);
  EXPECT_FALSE(state().camera_running);
  // A newer run begins before the late result comes in.
  {
    auto runtime = core.runtime().lock_anyway();
    // With a newer run in place, a late result that cleared `camera_running` without checking
    // whose run it is would be caught below. The release has to come after this for that order to
    // be certain.
    ASSERT_TRUE(app::core::runtime::begin_camera(*runtime, false));
  }
  released = true;
  auto answer = running.get();
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(*answer->find("applied"), json::Value(false));
  const Runtime after = state();
  EXPECT_TRUE(after.camera_running);  // the newer run's
  EXPECT_FALSE(after.last_camera_check);
  EXPECT_EQ(after.presence.reason, "最近有键鼠活动");
}

TEST_F(PresenceActionTest, AnEnrolmentConfirmedWhileNotApplicableStillWritesTheProfileFields) {
  core.set_verification_unit([this](const std::string& action, const auto&) -> Result<Outcome> {
    EXPECT_EQ(action, "enroll");
    harness.ui->set_snapshot(value(R"({"locked":false,"idle_seconds":0})"));
    return outcome("enrolled");
  });
  auto answer = act_in_request("enroll");
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(*answer->find("applied"), json::Value(false));
  const Runtime after = state();
  EXPECT_TRUE(after.presence.enrolled);
  // Taken from the scripted answer (2 profiles, 42 ms), while state and last check stay untouched:
  // the profile did change, whoever sits at the keyboard.
  EXPECT_EQ(after.presence.identity_samples, 2u);
  EXPECT_EQ(after.presence.last_verification_ms, 42u);
  EXPECT_EQ(after.presence.state, "present");
  EXPECT_FALSE(after.last_camera_check);

  // With a history password and no unlocked session an enrolment is
  // refused before the camera.
  core.runtime().lock_anyway()->history = app::history::HistoryLock(std::string("$argon2id$v=19$m=19456,t=2,p=1$x$y"));
  // Zero here lets the count below show that the refusal came without any call of the unit.
  started = 0;
  script(outcome("enrolled"));
  auto refused = act("enroll");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "请先解锁历史消息");
  EXPECT_EQ(started.load(), 0);
}

TEST_F(PresenceActionTest, NotConfirmedWhileIdleLeavesWithTheDetailOrTheDefaultReason) {
  struct Case {
    Result<Outcome> answer;
    std::string reason;
  };
  // In order: a detail becomes the reason, a missing detail gives the default one, and a failing
  // unit gives the same default while its error is still answered.
  const std::vector<Case> cases = {
      {outcome("stranger", "未能稳定匹配本人"), "未能稳定匹配本人"},
      {outcome("absent"), "摄像头暂不可用，等待键鼠活动"},
      {fail("camera gone"), "摄像头暂不可用，等待键鼠活动"},
  };
  for (const Case& c : cases) {
    {
      // The previous case ended away with `away_since` set; without this reset the next one would
      // not be a fresh departure.
      auto runtime = core.runtime().lock_anyway();
      runtime->presence.state = "present";
      runtime->away_since.reset();
    }
    const std::uint64_t history_before = state().history.revision();
    const std::size_t interrupted_before = interruptions().size();
    script(c.answer);
    auto answer = act("verify");
    // A failed unit fails the action, yet the absence checked below is recorded all the same.
    EXPECT_EQ(answer.has_value(), c.answer.has_value()) << c.reason;
    if (answer) {
      EXPECT_EQ(*answer->find("applied"), json::Value(true));
    } else {
      EXPECT_EQ(answer.error().message, "camera gone");
    }
    const Runtime after = state();
    EXPECT_EQ(after.presence.state, "away") << c.reason;
    EXPECT_EQ(after.presence.reason, c.reason);
    EXPECT_TRUE(after.away_since);
    EXPECT_GT(after.history.revision(), history_before);
    ASSERT_TRUE(after.last_camera_check);
    EXPECT_FALSE(after.last_camera_check->second);
    EXPECT_EQ(interruptions().size(), interrupted_before + 1);
  }
  // Below the idle threshold a failed check changes nothing.
  {
    auto runtime = core.runtime().lock_anyway();
    runtime->presence.state = "present";
    // Only the runtime's idle time drops to 10; the harness snapshot still says 100.
    runtime->presence.idle_seconds = 10;
  }
  script(outcome("stranger", "x"));
  ASSERT_TRUE(act("verify"));
  EXPECT_EQ(state().presence.state, "present");
}

TEST_F(PresenceActionTest, AConfirmedReturnAfterNinetyMinutesIsALongAbsence) {
  watch_returns();
  // 90 * 60'000 is 5,400,000 ms before now.
  const std::int64_t left_at = domain::model::now_ms() - 90 * 60'000;
  {
    auto runtime = core.runtime().lock_anyway();
    runtime->presence.state = "away";
    runtime->away_since = left_at;
  }
  script(outcome("owner"));
  auto answer = act("verify");
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(*answer->find("applied"), json::Value(true));
  const Runtime after = state();
  EXPECT_EQ(after.presence.state, "present");
  EXPECT_EQ(after.presence_basis, "camera");
  EXPECT_EQ(after.presence.reason, "摄像头确认你仍在电脑前");
  EXPECT_TRUE(after.presence.identity_valid);
  EXPECT_TRUE(after.presence.last_verified_at);
  EXPECT_TRUE(after.long_return_at);
  ASSERT_TRUE(after.last_return);
  // The pair holds departure and return. The departure moves here from `away_since`, which is
  // cleared, and the announcement below must carry the same two times.
  EXPECT_EQ(after.last_return->first, left_at);
  EXPECT_FALSE(after.away_since);
  const auto announced = returns();
  ASSERT_EQ(announced.size(), 1u);
  const json::Value payload = value(announced[0]);
  EXPECT_EQ(*payload.find("away_since"), json::Value(left_at));
  EXPECT_EQ(payload.find("at")->as_i64(), after.last_return->second);
}

TEST_F(PresenceActionTest, ASecondCheckWhileOneRunsIsRefused) {
  script(outcome("owner"), true);
  auto first = act_later("verify", false);
  wait_started();
  auto second = act("verify");
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().message, kBusy);
  // Released only after the second answer is in; earlier, the first check could finish and the
  // second would be let through.
  released = true;
  EXPECT_TRUE(first.get());
  EXPECT_EQ(started.load(), 1);
}

TEST_F(PresenceActionTest, AFailedInterruptionIsAnsweredAfterClientsHeardOfTheAbsence) {
  {
    std::lock_guard lock(harness.mutex);
    harness.interrupt_failure = "player gone";
  }
  script(outcome("stranger"));
  const std::uint64_t before = core.session_wake().version();
  auto answer = act("verify");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message, "player gone");
  // The absence stands although the action failed: it is recorded before the interruption is tried
  // and not rolled back.
  EXPECT_EQ(state().presence.state, "away");
  EXPECT_FALSE(backlog_marked());
  EXPECT_EQ(core.session_wake().version(), before + 2);  // the run's start and the absence
}

}  // namespace
}  // namespace tovu::testing
