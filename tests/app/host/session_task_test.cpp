/*
 * Feeds tray_state hand-made settings, runtime state and message counts and checks the status
 * line, flags and counts it derives. The same objects are changed step by step, so each check
 * builds on the ones before it.
 */
#include "app/host/session_task.h"

#include <gtest/gtest.h>

#include "domain/model/clock.h"

namespace tovu::app::host {
namespace {

TEST(SessionTask, TheStateReadsMutesPlaybackAndHidesReviewsWhileHistoryIsLocked) {
  domain::model::settings::Settings settings;
  settings.output_language = "en";
  core::runtime::Runtime runtime;
  storage::db::queries::MessageCounts counts;
  counts.pending = 3;
  counts.agent_pending = 2;
  const std::int64_t now = domain::model::now_ms();

  // A fresh runtime has no presence yet, which holds speech.
  auto state = tray_state(settings, runtime, counts, now);
  // The pending count of 3 becomes open, and the agent's 2 become review and the suffix.
  EXPECT_EQ(state.status, "Holding speech · 2 to review");
  EXPECT_EQ(state.open, 3u);
  EXPECT_EQ(state.review, 2u);

  runtime.presence.locked = true;  // history hidden: no review count, no suffix
  state = tray_state(settings, runtime, counts, now);
  EXPECT_EQ(state.review, 0u);
  EXPECT_EQ(state.status, "Holding speech");
  settings.output_language = "zh";
  EXPECT_EQ(tray_state(settings, runtime, counts, now).status, "状态：电脑已锁屏或休眠");
  settings.output_language = "en";
  // History is visible again, so the suffix returns in the checks below.
  runtime.presence.locked = false;

  runtime.playback.job_id = "job";
  runtime.playback.status = "paused";
  state = tray_state(settings, runtime, counts, now);
  EXPECT_TRUE(state.playing);
  EXPECT_TRUE(state.paused);
  EXPECT_EQ(state.status, "Paused · 2 to review");

  // The timed mute outranks the pause in the status line.
  settings.muted_until = now + 60'000;  // a timed mute shows while something plays
  state = tray_state(settings, runtime, counts, now);
  EXPECT_TRUE(state.muted);
  EXPECT_EQ(state.status, "Temporarily muted · 2 to review");
  // One millisecond past its end the timed mute no longer counts, so the runtime's own flag gives
  // the plain "Muted".
  settings.muted_until = now - 1;  // ended
  runtime.muted = true;
  state = tray_state(settings, runtime, counts, now);
  EXPECT_EQ(state.status, "Muted · 2 to review");
}

}  // namespace
}  // namespace tovu::app::host
