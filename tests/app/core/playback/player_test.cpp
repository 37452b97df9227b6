// The player actions, stopping one job and interrupting playback, on the
// real core, a real audio player over the fake back end and the fake
// session layer.
#include "app/core/playback/player.h"

#include "app/core/playback/playback_fixture.h"

namespace tovu::app::core::playback {
namespace {

using testing::PlaybackTest;
using PlayerActions = PlaybackTest;

TEST_F(PlayerActions, StopWithNothingDeliveredStillStopsAndSignals) {
  const auto revision = runtime()->revision;
  ASSERT_TRUE(run(player_action(core(), "stop")));
  EXPECT_EQ(output->stops, 1);
  EXPECT_EQ(runtime()->revision, revision + 1);
  EXPECT_EQ(runtime()->playback, domain::model::presence::Playback{});
  for (const char* word : {"Pause", "rewind", ""}) {
    EXPECT_EQ(run(player_action(core(), word)).error().message, "未知播放操作") << word;
  }
  EXPECT_EQ(output->stops, 1);
}

TEST_F(PlayerActions, PauseHoldsTheSoundAndTheOtherCaptionThenResumeRequeuesTheCaption) {
  const auto spoken = make_job([](Job& job) { job.status = "playing"; });
  const auto captioned = make_job([](Job& job) { job.status = "playing"; });
  set_current(spoken);
  runtime()->caption_job = captioned;
  start_sound();
  auto sounding = audio_player->status();
  ASSERT_TRUE(sounding && sounding->playing);

  ASSERT_TRUE(run(player_action(core(), "pause")));
  auto heard = audio_player->status();
  ASSERT_TRUE(heard) << heard.error().message;
  EXPECT_TRUE(heard->paused);  // held, not stopped
  EXPECT_TRUE(runtime()->paused);
  EXPECT_EQ(runtime()->playback.status, "paused");
  EXPECT_EQ(runtime()->paused_caption_job, captioned);
  EXPECT_FALSE(runtime()->caption_job);
  EXPECT_EQ(ui->hides(), 1);
  for (const auto& id : {spoken, captioned}) {
    EXPECT_EQ(stored(id).status, "paused");
    EXPECT_EQ(stored(id).wait_reason, "手动暂停");
  }

  ASSERT_TRUE(run(player_action(core(), "resume")));
  EXPECT_FALSE(runtime()->paused);
  EXPECT_FALSE(runtime()->paused_caption_job);
  EXPECT_EQ(stored(captioned).status, "queued");
  EXPECT_EQ(stored(spoken).status, "paused");  // the delivery takes the spoken job up again
  EXPECT_EQ(output->pauses, 1);

  const auto before = stored(captioned).updated_at;
  ASSERT_TRUE(run(player_action(core(), "resume")));  // nothing left to resume
  EXPECT_EQ(stored(captioned).updated_at, before);
  ASSERT_TRUE(run(player_action(core(), "stop")));
}

TEST_F(PlayerActions, SkipAndStopEndTheCurrentJobAndDropTheGrant) {
  struct Case {
    const char* word;
    const char* status;
  };
  for (const Case& c : {Case{"skip", "skipped"}, Case{"stop", "interrupted"}}) {
    const auto id = make_job([](Job& job) { job.status = "playing"; });
    set_current(id);
    runtime()->manual_grant = id;
    runtime()->paused = true;
    start_sound();
    ASSERT_TRUE(run(player_action(core(), c.word)));
    EXPECT_TRUE(audio_player->status()->finished || !audio_player->status()->playing) << c.word;
    EXPECT_EQ(stored(id).status, c.status) << c.word;
    EXPECT_FALSE(stored(id).wait_reason);
    EXPECT_FALSE(runtime()->manual_grant);
    EXPECT_FALSE(runtime()->paused);
    EXPECT_FALSE(runtime()->playback.job_id);
  }
}

TEST_F(PlayerActions, WithNothingCurrentTheCaptionOrThePausedCaptionIsTheTarget) {
  const auto paused = make_job([](Job& job) { job.status = "paused"; });
  runtime()->paused_caption_job = paused;
  ASSERT_TRUE(run(player_action(core(), "skip")));
  EXPECT_EQ(stored(paused).status, "skipped");
  EXPECT_FALSE(runtime()->paused_caption_job);

  const auto finished = make_job([](Job& job) { job.status = "completed"; });
  runtime()->caption_job = finished;
  ASSERT_TRUE(run(player_action(core(), "stop")));
  EXPECT_EQ(stored(finished).status, "completed");
  EXPECT_FALSE(runtime()->caption_job);
}

// A job that ended, was handled or deleted while it was still the current
// one keeps its status: the player does not bring it back.
TEST_F(PlayerActions, EndedJobsAreNotRevived) {
  struct Case {
    const char* word;
    std::function<void(domain::model::jobs::Job&)> shape;
    const char* status;
  };
  const Case cases[] = {
      {"stop", [](Job& job) { job.status = "completed"; }, "completed"},
      {"skip", [](Job& job) { job.status = "cancelled"; }, "cancelled"},
      {"pause", [](Job& job) { job.status = "completed"; }, "completed"},
      {"pause", [](Job& job) { job.status = "expired"; }, "expired"},
      {"stop", [](Job& job) { job.status = "playing"; job.handled = true; }, "playing"},
      {"pause", [](Job& job) { job.status = "playing"; job.deleted = true; }, "playing"},
  };
  for (const Case& c : cases) {
    const auto id = make_job(c.shape);
    set_current(id);
    const auto before = stored(id);
    ASSERT_TRUE(run(player_action(core(), c.word)));
    EXPECT_EQ(stored(id).status, c.status) << c.word;
    EXPECT_EQ(stored(id).wait_reason, before.wait_reason) << c.word;
    ASSERT_TRUE(run(player_action(core(), "stop")));
  }
}

TEST_F(PlayerActions, StopCurrentActsOnlyOnTheNamedJob) {
  const auto current = make_job([](Job& job) { job.status = "playing"; });
  const auto other = make_job();
  set_current(current);
  runtime()->manual_grant = current;
  const auto revision = runtime()->revision;

  ASSERT_TRUE(run(stop_current(core(), other)));
  EXPECT_EQ(output->stops, 0);
  EXPECT_EQ(runtime()->playback.job_id, current);
  EXPECT_EQ(runtime()->revision, revision);

  runtime()->caption_job = other;
  runtime()->paused_caption_job = other;
  ASSERT_TRUE(run(stop_current(core(), other)));
  EXPECT_FALSE(runtime()->caption_job);
  EXPECT_FALSE(runtime()->paused_caption_job);
  EXPECT_EQ(output->stops, 0);
  EXPECT_EQ(ui->hides(), 1);

  ASSERT_TRUE(run(stop_current(core(), current)));
  EXPECT_EQ(output->stops, 1);
  EXPECT_FALSE(runtime()->playback.job_id);
  EXPECT_FALSE(runtime()->manual_grant);
  EXPECT_EQ(runtime()->revision, revision + 1);
  EXPECT_EQ(stored(current).status, "playing");  // written by its caller
}

TEST_F(PlayerActions, InterruptRequeuesTheCurrentJobWithTheReason) {
  const auto id = make_job([](Job& job) { job.status = "playing"; });
  set_current(id);
  runtime()->manual_grant = id;
  runtime()->caption_job = id;
  const auto before = domain::model::now_ms();
  ASSERT_TRUE(run(interrupt_playback(core(), "等待你回来后继续播报")));
  EXPECT_EQ(output->stop_nows, 1);
  EXPECT_EQ(output->stops, 0);
  EXPECT_FALSE(runtime()->caption_job);
  EXPECT_FALSE(runtime()->manual_grant);
  auto job = stored(id);
  EXPECT_EQ(job.status, "queued");
  EXPECT_EQ(job.wait_reason, "等待你回来后继续播报");
  EXPECT_GE(job.ready_at, before);

  // Paused by hand: the grant stays. An ended job only gets a new updated_at.
  const auto done = make_job([](Job& job) { job.status = "completed"; });
  set_current(done);
  runtime()->manual_grant = done;
  runtime()->paused = true;
  ASSERT_TRUE(run(interrupt_playback(core(), "锁屏或休眠中断，恢复后从头播报")));
  EXPECT_EQ(runtime()->manual_grant, done);
  EXPECT_EQ(stored(done).status, "completed");
  EXPECT_FALSE(stored(done).wait_reason);
}

}  // namespace
}  // namespace tovu::app::core::playback
