// Camera assist's rules: which jobs make a check worthwhile, arming and
// disarming, and when a check is due.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/scheduler/presence/rules.h"

namespace {

namespace presence = tovu::app::scheduler::presence;
using tovu::domain::model::jobs::Job;
using Steady = std::chrono::steady_clock;

// Calls the camera-assist rules directly on settings, runtime and job values, with no core,
// database or camera. Each table row starts from a baseline, lets its lambda change what the row
// names and compares one answer, so a failure points at that change. The rules build on each
// other: job eligibility is an input to arming, arming sets camera_wanted, and a check can be due
// only while that is set. Job times are compared with a fixed instant and check times are offsets
// from one steady clock reading, so nothing here waits.
constexpr std::int64_t kNow = 1'700'000'000'000;

// The baseline lets camera assist work: both switches on, not muted, and T = 60 s. The language
// matches the one job() sets, so a row that changes only the job's language creates a mismatch.
presence::Settings settings() {
  presence::Settings s;
  s.output_language = "en";
  s.presence_enabled = true;
  s.camera_assist_enabled = true;
  s.idle_seconds = 60;
  s.muted = false;
  return s;
}

// ready_at equals kNow exactly, so the unchanged job also pins the boundary: a job is ready at its
// time, not only after it.
Job job(std::string status) {
  Job j;
  j.id = "j";
  j.kind = "event";
  j.status = std::move(status);
  j.output_language = "en";
  j.text = "something to say";
  j.ready_at = kNow;
  return j;
}

TEST(CameraWorkEligible, Table) {
  struct Case {
    const char* name;
    // Receives job, runtime and settings by reference, because what rules a job out may sit in any
    // of the three.
    std::function<void(Job&, presence::Runtime&, presence::Settings&)> change;
    // Whether a summary can be made at all. It is false in a single row, where the same waiting
    // Chinese job that passed one row earlier is refused.
    bool summary_ready;
    bool eligible;
  };
  // Builds the change for rows that differ only in status. The lambda keeps the bare pointer,
  // which is fine for string literals.
  const auto status = [](const char* s) { return [s](Job& j, auto&, auto&) { j.status = s; }; };
  const std::vector<Case> cases = {
      {"queued and ready", [](auto&, auto&, auto&) {}, true, true},
      {"queued a second early", [](Job& j, auto&, auto&) { j.ready_at = kNow + 1000; }, true, false},
      {"queued with blank text", [](Job& j, auto&, auto&) { j.text = " \n "; }, true, false},
      {"configured mute", [](auto&, auto&, presence::Settings& s) { s.muted = true; }, true, false},
      {"runtime mute", [](auto&, presence::Runtime& r, auto&) { r.muted = true; }, true, false},
      {"manual pause", [](auto&, presence::Runtime& r, auto&) { r.paused = true; }, true, false},
      {"deleted", [](Job& j, auto&, auto&) { j.deleted = true; }, true, false},
      {"handled", [](Job& j, auto&, auto&) { j.handled = true; }, true, false},
      {"completed", status("completed"), true, false},
      {"expired now", [](Job& j, auto&, auto&) { j.expires_at = kNow; }, true, false},
      {"expires later", [](Job& j, auto&, auto&) { j.expires_at = kNow + 1; }, true, true},
      {"replay without a grant", [](Job& j, auto&, auto&) { j.replay_of = "o"; }, true, false},
      {"replay with its grant",
       [](Job& j, presence::Runtime& r, auto&) {
         // The grant holds a job id and must name this job, whose id is `j`. The row before has no
         // grant and is refused.
         j.replay_of = "o";
         r.manual_grant = "j";
       },
       true, true},
      {"queued in Chinese", [](Job& j, auto&, auto&) { j.output_language = "zh"; }, true, false},
      {"Chinese awaiting its summary",
       [](Job& j, auto&, auto&) {
         // The language differs from the configured `en`, as in the queued row above, yet this job
         // counts: its summary has still to be written, while a queued Chinese text is already
         // final.
         j.output_language = "zh";
         j.status = "pending_summary";
       },
       true, true},
      {"Chinese awaiting a summary nobody can make",
       [](Job& j, auto&, auto&) {
         j.output_language = "zh";
         j.status = "pending_summary";
       },
       false, false},
      {"spoken as the original", [](Job& j, auto&, auto&) { j.summary_mode = "original"; }, true, false},
      {"spoken as the fallback", [](Job& j, auto&, auto&) { j.summary_mode = "fallback"; }, true, false},
      {"speak without a language",
       [](Job& j, auto&, auto&) {
         // An empty language is accepted for the kind `speak` but refused for `event`, as the next
         // row shows.
         j.kind = "speak";
         j.output_language.clear();
       },
       true, true},
      {"event without a language", [](Job& j, auto&, auto&) { j.output_language.clear(); }, true, false},
      {"paused, not the active job", status("paused"), true, false},
      {"paused, the active job",
       [](Job& j, presence::Runtime& r, auto&) {
         // A paused job counts only while playback names it as the active one; the status alone
         // was refused in the row before.
         j.status = "paused";
         r.playback.job_id = "j";
       },
       true, true},
      {"retry scheduled, third attempt",
       [](Job& j, auto&, auto&) {
         j.status = "pending_summary";
         j.error = "failed";
         j.wait_reason = "summary_retry_scheduled";
         // Three attempts use up the retries, so the job is refused although a retry is marked as
         // scheduled. With two attempts, in the next row, it still counts.
         j.summary_retry.attempts = 3;
       },
       true, false},
      {"retry scheduled, second attempt",
       [](Job& j, auto&, auto&) {
         j.status = "pending_summary";
         j.error = "failed";
         j.wait_reason = "summary_retry_scheduled";
         j.summary_retry.attempts = 2;
       },
       true, true},
      {"retry scheduled, not yet due",
       [](Job& j, auto&, auto&) {
         j.status = "pending_summary";
         j.error = "failed";
         j.wait_reason = "summary_retry_scheduled";
         j.summary_retry.attempts = 2;
         // A scheduled retry still has to wait for ready_at: one second early is refused, although
         // two attempts alone would pass.
         j.ready_at = kNow + 1000;
       },
       true, false},
      {"summary under way before its time",
       [](Job& j, auto&, auto&) {
         j.status = "pending_summary";
         j.ready_at = kNow + 1000;
         // A set attempt_id means the summary is already being made, so ready_at, here 1000 ms
         // ahead, no longer holds the job back.
         j.summary_retry.attempt_id = "a";
       },
       true, true},
      {"failed summary without a retry",
       [](Job& j, auto&, auto&) {
         j.status = "pending_summary";
         // An error without the scheduled-retry wait reason is final: nothing will produce the
         // summary, so there is nothing to look for an owner for.
         j.error = "failed";
       },
       true, false},
  };
  for (const Case& c : cases) {
    // Settings, runtime and job are built anew for each row, so one row's change cannot leak into
    // the next.
    presence::Settings s = settings();
    presence::Runtime r;
    Job j = job("queued");
    c.change(j, r, s);
    EXPECT_EQ(presence::camera_work_eligible(s, r, j, kNow, c.summary_ready, true), c.eligible) << c.name;
  }
  // Speech that cannot be made leaves nothing to say.
  presence::Runtime r;
  // The baseline job passed in the table's first row, so the refusal here comes from the last
  // argument alone.
  EXPECT_FALSE(presence::camera_work_eligible(settings(), r, job("queued"), kNow, true, false));
}

// Meets the camera conditions with the idle time exactly at T. It leaves camera_wanted alone, so a
// test that needs an armed state must set that itself.
presence::Runtime armed_ready() {
  presence::Runtime r;
  r.presence.enrolled = true;
  r.presence.camera_permission = "authorized";
  r.presence.idle_seconds = 60;
  return r;
}

TEST(CameraAssist, ArmingFollowsTheConditions) {
  struct Case {
    const char* name;
    std::function<void(presence::Runtime&, presence::Settings&)> change;
    bool locked;
    double idle;
    bool eligible;
    bool wanted;
  };
  // Stands for an unknown idle time. Infinity would pass a plain `idle >= 60`, so the rule has to
  // refuse it explicitly.
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {"eligible job while idle", [](auto&, auto&) {}, false, 60, true, true},
      {"nothing to say", [](auto&, auto&) {}, false, 60, false, false},
      {"own window focused", [](presence::Runtime& r, auto&) { r.gui_focused = true; }, false, 60, false, true},
      {"muted job", [](presence::Runtime& r, auto&) { r.muted = true; }, false, 60, true, false},
      {"focused while muted",
       [](presence::Runtime& r, auto&) {
         // Focus on the own window arms without regard to jobs: the mute that blocked an eligible
         // job in the row before makes no difference here.
         r.muted = true;
         r.gui_focused = true;
       },
       false, 60, true, true},
      {"locked", [](auto&, auto&) {}, true, 60, true, false},
      {"idle below T", [](auto&, auto&) {}, false, 59.9, true, false},
      {"idle unknown", [](auto&, auto&) {}, false, inf, true, false},
      {"assist off", [](auto&, presence::Settings& s) { s.camera_assist_enabled = false; }, false, 60, true, false},
      {"presence off", [](auto&, presence::Settings& s) { s.presence_enabled = false; }, false, 60, true, false},
      {"not enrolled", [](presence::Runtime& r, auto&) { r.presence.enrolled = false; }, false, 60, true, false},
      {"preview runs", [](presence::Runtime& r, auto&) { r.camera_preview_active = true; }, false, 60, true, false},
      {"permission granted", [](presence::Runtime& r, auto&) { r.presence.camera_permission = "granted"; }, false,
       60, true, true},
      {"permission Granted",
       [](presence::Runtime& r, auto&) { r.presence.camera_permission = "Granted"; }, false, 60, true, false},
      {"profile unreadable",
       [](presence::Runtime& r, auto&) { r.presence.identity_storage_error = "unreadable"; }, false, 60, true,
       false},
  };
  for (const Case& c : cases) {
    presence::Settings s = settings();
    presence::Runtime r = armed_ready();
    c.change(r, s);
    // The lock and idle values passed as arguments decide, not those stored in the runtime: in the
    // row with 59.9 the runtime still says 60, and the answer is no.
    EXPECT_EQ(presence::assist_wanted(s, r, c.locked, c.idle, c.eligible), c.wanted) << c.name;
  }
}

TEST(CameraAssist, FreshArmingMakesACheckDueAndStayingArmedKeepsTheLastCheck) {
  presence::Runtime r = armed_ready();
  const auto t0 = Steady::now();
  // Filled in beforehand so that the clearing by a fresh arming can be seen.
  r.last_camera_check = std::pair{t0, true};
  // The result tells whether a running automatic check was cancelled, not whether assist is armed;
  // that is read from camera_wanted.
  EXPECT_FALSE(presence::arm(settings(), r, false, 60, true));
  EXPECT_TRUE(r.camera_wanted);
  EXPECT_FALSE(r.last_camera_check);  // fresh: due at once

  r.last_camera_check = std::pair{t0, true};
  // Already armed, so the time of the last check must survive. If every call cleared it, a check
  // would be due on each pass instead of once every T.
  EXPECT_FALSE(presence::arm(settings(), r, false, 61, true));
  EXPECT_TRUE(r.last_camera_check);
}

TEST(CameraAssist, DisarmCancelsAnAutomaticCheckButNeverAManualOne) {
  for (const bool automatic : {true, false}) {
    presence::Runtime r = armed_ready();
    r.camera_wanted = true;
    // Yields the generation of this check and a shared flag that stays true for as long as the
    // check may go on.
    auto begun = tovu::app::core::runtime::begin_camera(r, automatic);
    ASSERT_TRUE(begun);
    const auto flag = begun->second;
    r.last_camera_check = std::pair{Steady::now(), false};
    r.camera_verified_at = Steady::now();

    // Idle 5 is below T = 60 while every other condition still holds, so arming is withdrawn for
    // both kinds of check.
    const bool cancelled = presence::arm(settings(), r, false, 5, true);  // input: idle below T
    EXPECT_FALSE(r.camera_wanted);
    EXPECT_EQ(cancelled, automatic);
    // Cancelling clears the flag the running check holds; a manual check keeps its flag and runs
    // on.
    EXPECT_EQ(flag->load(), !automatic);
    EXPECT_EQ(r.camera_running, !automatic);
    // Cancelling also raises the generation by one, so a late result that carries the old number
    // no longer matches.
    EXPECT_EQ(r.camera_generation, automatic ? begun->first + 1 : begun->first);
    // With an automatic check the times of the last check and the last verification are forgotten
    // too; a manual check leaves both in place.
    EXPECT_EQ(r.last_camera_check.has_value(), !automatic);
    EXPECT_EQ(r.camera_verified_at.has_value(), !automatic);
  }
}

TEST(CameraProbeDue, Table) {
  const auto t0 = Steady::now();
  struct Case {
    const char* name;
    std::function<void(presence::Runtime&, presence::Settings&)> change;
    Steady::duration since_check;  // zero: no check yet
    bool due;
  };
  // The rows around 60 s fix the boundary: 59.9 s is not rounded up, and exactly 60 s is due.
  // Permission texts are compared with their case, so `granted` passes and `Authorized` does not.
  const std::vector<Case> cases = {
      {"armed, never checked", [](auto&, auto&) {}, {}, true},
      {"59 s after the last check", [](auto&, auto&) {}, std::chrono::seconds(59), false},
      {"59.9 s after the last check", [](auto&, auto&) {}, std::chrono::milliseconds(59'900), false},
      {"60 s after the last check", [](auto&, auto&) {}, std::chrono::seconds(60), true},
      {"not armed", [](presence::Runtime& r, auto&) { r.camera_wanted = false; }, {}, false},
      {"assist off", [](auto&, presence::Settings& s) { s.camera_assist_enabled = false; }, {}, false},
      {"locked", [](presence::Runtime& r, auto&) { r.presence.locked = true; }, {}, false},
      {"a check runs", [](presence::Runtime& r, auto&) { r.camera_running = true; }, {}, false},
      {"preview runs", [](presence::Runtime& r, auto&) { r.camera_preview_active = true; }, {}, false},
      {"not enrolled", [](presence::Runtime& r, auto&) { r.presence.enrolled = false; }, {}, false},
      {"profile unreadable",
       [](presence::Runtime& r, auto&) { r.presence.identity_storage_error = "x"; }, {}, false},
      {"granted", [](presence::Runtime& r, auto&) { r.presence.camera_permission = "granted"; }, {}, true},
      {"Authorized", [](presence::Runtime& r, auto&) { r.presence.camera_permission = "Authorized"; }, {}, false},
      {"idle just below T", [](presence::Runtime& r, auto&) { r.presence.idle_seconds = 59.99; }, {}, false},
  };
  for (const Case& c : cases) {
    presence::Settings s = settings();
    presence::Runtime r = armed_ready();
    // Set before the row's change runs, because one row clears it again.
    r.camera_wanted = true;
    c.change(r, s);
    // A zero offset leaves last_camera_check unset, which is the never-checked case and due at
    // once.
    if (c.since_check != Steady::duration{}) r.last_camera_check = std::pair{t0, true};
    EXPECT_EQ(presence::camera_probe_due(s, r, t0 + c.since_check), c.due) << c.name;
  }
  // A clock that reads earlier than the last check counts as no time.
  presence::Runtime r = armed_ready();
  r.camera_wanted = true;
  r.last_camera_check = std::pair{t0, true};
  // The reading lies 120 s before the last check. Taken as a plain distance that would exceed T =
  // 60, so the expected answer shows that a negative span is not treated as elapsed time.
  EXPECT_FALSE(presence::camera_probe_due(settings(), r, t0 - std::chrono::seconds(120)));
}

TEST(CameraProbeDue, ChecksRepeatEveryTFromTheLastAppliedCheck) {
  // Armed at 10:00:00, last check applied at 10:00:05, T = 60.
  const auto armed_at = Steady::now();
  presence::Runtime r = armed_ready();
  r.camera_wanted = true;
  r.last_camera_check = std::pair{armed_at + std::chrono::seconds(5), true};
  // 64 - 5 = 59 s since the check, so not yet due, although more than 60 s have passed since
  // arming. At 65 s the span is exactly 60 and the check is due.
  EXPECT_FALSE(presence::camera_probe_due(settings(), r, armed_at + std::chrono::seconds(64)));
  EXPECT_TRUE(presence::camera_probe_due(settings(), r, armed_at + std::chrono::seconds(65)));
}

}  // namespace
