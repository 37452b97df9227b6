// The presence worker's pass on a clock the test moves, over a snapshot,
// permission report and profile status the test sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/scheduler/presence/worker.h"
#include "storage/db/job_rows.h"
#include "tests/app/scheduler/presence/presence_fixture.h"

namespace tovu::testing {
namespace {

// Runs presence passes on the shared core and checks what they leave behind: the runtime state,
// audio stops, playback interruptions and database rows. A test sets the fixture's members, calls
// pass_after and compares a copy of the state. Passes within a test build on each other, so a
// first pass often just establishes that someone is present before the interesting one follows.
// The test with a camera check holds that check open in a lambda to look at the state while it
// runs.
constexpr const char* kAway = "键鼠已空闲，等待你回来";
constexpr const char* kChecking = "键鼠已空闲，正在检查是否仍在场";
constexpr const char* kAbsence = "等待你回来后继续播报";

class PresenceWorkerTest : public PresenceTest {};

TEST_F(PresenceWorkerTest, FirstPassCountsAsActivityAndAMissingIdleReadsAsAway) {
  struct Case {
    const char* snapshot;
    const char* state;
    const char* reason;
    const char* basis;
    double stored_idle;
    std::uint64_t activity;  // an unknown idle time is no input
  };
  // A missing, negative or non-numeric idle time is treated alike: unknown, stored as 99999, read
  // as away and not counted as activity.
  const std::vector<Case> cases = {
      {R"({"locked":false,"idle_seconds":5})", "present", "最近有键鼠活动", "input", 5, 1},
      {R"({"locked":false})", "away", kAway, "idle", 99999.0, 0},
      {R"({"locked":false,"idle_seconds":-1})", "away", kAway, "idle", 99999.0, 0},
      {R"({"locked":false,"idle_seconds":"5"})", "away", kAway, "idle", 99999.0, 0},
  };
  for (const Case& c : cases) {
    *core.runtime().lock_anyway() = Runtime();
    // Reset together with the runtime, so that each row really is a first pass; otherwise activity
    // and presence from the row before would carry over.
    carried = {};
    snapshot = value(c.snapshot);
    pass_after(1);
    const Runtime after = state();
    EXPECT_EQ(after.activity_epoch, c.activity) << c.snapshot;
    EXPECT_EQ(after.presence.state, c.state) << c.snapshot;
    EXPECT_EQ(after.presence.reason, c.reason) << c.snapshot;
    EXPECT_EQ(after.presence_basis, c.basis) << c.snapshot;
    EXPECT_EQ(after.presence.idle_seconds, c.stored_idle) << c.snapshot;
    EXPECT_FALSE(after.presence.locked);
    EXPECT_EQ(after.presence.camera_permission, "authorized");
    EXPECT_TRUE(after.presence.accessibility);
  }
}

TEST_F(PresenceWorkerTest, IdlePastTWithoutACheckLeavesStopsTheAudioAndMarksTheBacklog) {
  pass_after(1);
  ASSERT_EQ(state().presence.state, "present");
  // The first pass reported 5 s idle and 56 s go by, so 61 is just what an untouched keyboard
  // would show. A clearly lower value would mean input.
  idle(61);
  const auto outcome = pass_after(56);  // idle kept counting: no input
  EXPECT_TRUE(outcome.left);
  const Runtime after = state();
  EXPECT_EQ(after.activity_epoch, 1u);
  EXPECT_EQ(after.presence.state, "away");
  EXPECT_EQ(after.presence.reason, kAway);
  EXPECT_TRUE(after.away_since);
  EXPECT_EQ(harness.audio->stop_nows.load(), 1);
  EXPECT_EQ(interruptions(), std::vector<std::string>{kAbsence});
  EXPECT_TRUE(backlog_marked());

  // Still away: nothing is stopped again.
  idle(62);
  // `left` reports the transition, not the state: it is false here although the user is still
  // away.
  EXPECT_FALSE(pass_after(1).left);
  EXPECT_EQ(interruptions().size(), 1u);
}

TEST_F(PresenceWorkerTest, IdlePastTWithACheckDueStaysPresentWhileTheCameraLooks) {
  {
    auto settings = core.settings().lock_anyway();
    settings->camera_assist_enabled = true;
  }
  profile = 1;  // an owner is enrolled
  auto source = source_record("t-hook", "webhook");
  ASSERT_TRUE(harness.run(core.db().save_source(source, std::nullopt)));
  domain::model::jobs::Job job;
  job.id = "t-job";
  job.source_id = "t-hook";
  // The kind `speak` needs no output language, so the job counts as work for the camera without
  // one being set.
  job.kind = "speak";
  job.status = "queued";
  job.text = "Hello";
  job.priority = "normal";
  job.sensitivity = "normal";
  // A second before the test clock, so the job is ready from the first pass on.
  job.ready_at = wall - 1000;
  auto put = core.db().call_blocking([&](storage::db::Connection& c) { return storage::db::write_job(c, job); });
  ASSERT_TRUE(put) << put.error().message;

  // The check the pass starts waits until the test is done looking.
  std::atomic<bool> release{false};
  // Atomic because the check runs on another thread than the test that waits for it.
  std::atomic<int> checks{0};
  // Captures locals by reference, so the test must not return before the check has ended; the last
  // wait below sees to that.
  core.set_verification_unit([&](const std::string& action, const auto&) -> Result<platform::face::Outcome> {
    EXPECT_EQ(action, "verify");
    ++checks;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return fail("camera gone");
  });

  pass_after(1);
  idle(61);
  // Idle is past T as in the test before, but with a check due the pass does not declare the user
  // away: state and basis stay, only the reason changes, and playback is not interrupted.
  const auto outcome = pass_after(56);
  EXPECT_TRUE(outcome.probe_due);
  Runtime after = state();
  EXPECT_TRUE(after.camera_wanted);
  EXPECT_TRUE(after.camera_work_waiting);
  EXPECT_EQ(after.presence.state, "present");
  EXPECT_EQ(after.presence.reason, kChecking);
  EXPECT_EQ(after.presence_basis, "input");
  EXPECT_TRUE(interruptions().empty());

  // While the check runs the next pass keeps waiting for it.
  const auto deadline = Steady::now() + std::chrono::seconds(10);
  while (checks == 0 && Steady::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The wait above lets the check begin first, so that this pass meets a running check.
  idle(62);
  pass_after(1);
  EXPECT_EQ(state().presence.reason, kChecking);
  // Lets the check's loop end. Without it camera_running would stay set until the deadline.
  release = true;
  while (state().camera_running && Steady::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The wait also gives up at the ten-second deadline, so this tells a finished check from a stuck
  // one.
  EXPECT_FALSE(state().camera_running);
}

TEST_F(PresenceWorkerTest, AReturnAfterTwoHoursIsALongAbsenceAnnouncedWithItsTime) {
  // The rule has to be saved before the return happens, or no dispatch would be written for it.
  watch_returns();
  idle(7200);
  pass_after(1);
  {
    auto runtime = core.runtime().lock_anyway();
    ASSERT_EQ(runtime->presence.state, "away");
    // Moves the start of the absence back by two hours (7,200,000 ms) instead of running passes
    // for that long. The block then frees the lock for the next pass.
    runtime->away_since = wall - 7'200'000;
  }
  idle(0.5);
  const auto outcome = pass_after(1);
  EXPECT_TRUE(outcome.returned);
  const Runtime after = state();
  EXPECT_EQ(after.presence.state, "present");
  EXPECT_EQ(after.activity_epoch, 2u);
  EXPECT_EQ(after.long_return_at, wall);
  ASSERT_TRUE(after.last_return);
  // away_since was set to two hours before the old clock value, and the returning pass moved the
  // clock on by 1000 ms, hence 7,201,000.
  EXPECT_EQ(after.last_return->first, wall - 7'201'000);
  EXPECT_EQ(after.last_return->second, wall);
  EXPECT_FALSE(after.away_since);
  EXPECT_EQ(after.present_since, wall);
  EXPECT_EQ(returns(), std::vector<std::string>{R"({"at":)" + std::to_string(wall) + "}"});
}

TEST_F(PresenceWorkerTest, TwoLockedPassesInvalidateOnceAndForbidCodeAlertsOnEach) {
  pass_after(1);
  snapshot["locked"] = true;
  pass_after(1);
  const Runtime first = state();
  EXPECT_EQ(first.presence.state, "locked");
  EXPECT_EQ(first.presence.reason, "电脑已锁屏或休眠");
  EXPECT_EQ(first.presence_basis, "system_lock");
  pass_after(1);
  const Runtime second = state();
  // An unchanged lock must not raise either revision again, or every pass on a locked machine
  // would look like news.
  EXPECT_EQ(second.revision, first.revision);
  EXPECT_EQ(second.history.revision(), first.history.revision());
  // One call for each of the two locked passes and none for the unlocked first one, while the
  // interruption and the audio stop happen only on the change.
  EXPECT_EQ(sms_forbidden, 2);
  EXPECT_EQ(interruptions(), std::vector<std::string>{kAbsence});
  EXPECT_EQ(harness.audio->stop_nows.load(), 1);

  // A snapshot without a boolean lock counts as locked too.
  snapshot = value(R"({"idle_seconds":1})");
  pass_after(1);
  EXPECT_EQ(state().presence.state, "locked");
  EXPECT_EQ(sms_forbidden, 3);
}

TEST_F(PresenceWorkerTest, OutputDeviceRules) {
  struct Case {
    const char* device;
    bool headphones;
    std::int32_t answer;
    bool builtin;
    bool unknown;
    bool asked_connected;
  };
  // An answer of -1 counts as unknown only for `default`, not for a named device. Whether a device
  // is connected is asked only when it is named and headphones are required.
  const std::vector<Case> cases = {
      {"default", true, 1, true, false, false},
      {"default", false, 0, false, false, false},
      {"default", false, -1, false, true, false},
      {"usb-headset", false, -1, false, false, false},
      {"usb-headset", true, 0, false, false, true},
  };
  for (const Case& c : cases) {
    {
      auto settings = core.settings().lock_anyway();
      settings->output_device = c.device;
      settings->require_headphones = c.headphones;
    }
    speaker_answer = c.answer;
    // Emptied for each row, so the lists hold only what this row's pass asked.
    speaker_asked.clear();
    connected_asked.clear();
    pass_after(1);
    const Runtime after = state();
    EXPECT_EQ(after.presence.output_builtin_speaker, c.builtin) << c.device << " " << c.answer;
    EXPECT_EQ(after.presence.output_speaker_unknown, c.unknown) << c.device << " " << c.answer;
    EXPECT_TRUE(after.presence.output_device_available);
    EXPECT_EQ(speaker_asked, std::vector<std::string>{c.device});
    EXPECT_EQ(connected_asked.size(), c.asked_connected ? 1u : 0u) << c.device;
  }
  // A device name that cannot be a C text is not asked about.
  core.settings().lock_anyway()->output_device = std::string("bad\0name", 8);
  // The explicit length of 8 keeps the zero byte in the name. Passed on as a C string it would end
  // at `bad` and ask about a different device.
  speaker_asked.clear();
  pass_after(1);
  EXPECT_TRUE(speaker_asked.empty());
  EXPECT_FALSE(state().presence.output_speaker_unknown);
}

TEST_F(PresenceWorkerTest, FocusStatusAloneIsAChangeIdleSecondsAloneIsNot) {
  pass_after(1);
  idle(6);
  // Idle went from 5 to 6 within one second. If that counted as a change, nearly every pass would
  // report one.
  EXPECT_FALSE(pass_after(1).changed);
  snapshot["focus_status"] = "on";
  EXPECT_TRUE(pass_after(1).changed);
  EXPECT_EQ(state().presence.focus_status, "on");
  EXPECT_FALSE(pass_after(1).changed);
}

TEST_F(PresenceWorkerTest, AnUnreadableProfileKeepsTheLastEnrolment) {
  profile = 2;
  pass_after(1);
  EXPECT_TRUE(state().presence.enrolled);
  profile = fail("身份档案暂不可读");
  // The new error text is itself a change, even though the enrolment stays as it was.
  EXPECT_TRUE(pass_after(1).changed);
  const Runtime after = state();
  // A failed read does not prove that the owner is gone, so enrolment and the sample count of 2
  // stay. Camera assist is held back meanwhile, since its rules refuse while a storage error is
  // set.
  EXPECT_TRUE(after.presence.enrolled);
  EXPECT_EQ(after.presence.identity_samples, 2u);
  EXPECT_EQ(after.presence.identity_storage_error, "身份档案暂不可读");
}

}  // namespace
}  // namespace tovu::testing
