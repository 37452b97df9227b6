// A reminder time picked from a caption, and reminder rescheduling.
#include "app/core/playback/reminders.h"

#include "app/core/playback/playback_fixture.h"

namespace tovu::app::core::playback {
namespace {

using testing::PlaybackTest;
using CaptionReminders = PlaybackTest;

std::string answer(const std::string& id, const std::string& action) { return PlaybackTest::act(id, action); }

void open_selection(const std::string& id, const std::string& token) {
  PlaybackTest::runtime()->caption_time_picker = json::Value(json::Array{json::Value(id), json::Value(token)});
}

std::int64_t reminders_titled(const std::string& title) {
  return PlaybackTest::count(
      "SELECT COUNT(*) FROM jobs WHERE json_extract(data,'$.kind')='reminder' AND "
      "json_extract(data,'$.title')=?1",
      title);
}

// The selection is matched before the choice is read.
TEST_F(CaptionReminders, SelectionFirstThenTheChoice) {
  const auto id = make_job();
  struct Case {
    const char* action;
    const char* answer;
  };
  const Case without_selection[] = {
      {"caption-time:noColon", "无效的提醒时间"},
      {"caption-time:t1:abc", "提醒时间选择已过期"},
      {"caption-time:t1:cancel", "提醒时间选择已过期"},
  };
  for (const Case& c : without_selection) EXPECT_EQ(answer(id, c.action), c.answer) << c.action;

  open_selection(id, "t1");
  const Case with_selection[] = {
      {"caption-time:t2:cancel", "提醒时间选择已过期"},
      {"caption-time:t1:abc", "无效的提醒时间"},
      {"caption-time:t1:1700000000000:more", "无效的提醒时间"},
      {"caption-time:t1:0", "请选择未来一年内的提醒时间"},
      {"caption-time:t1:-5", "请选择未来一年内的提醒时间"},
  };
  for (const Case& c : with_selection) EXPECT_EQ(answer(id, c.action), c.answer) << c.action;
  EXPECT_TRUE(runtime()->caption_time_picker);  // failed answers leave it open
  EXPECT_EQ(answer("another-job", "caption-time:t1:cancel"), "提醒时间选择已过期");
  EXPECT_EQ(answer(id, "caption-time:t1:cancel"), "ok");
  EXPECT_FALSE(runtime()->caption_time_picker);
}

TEST_F(CaptionReminders, WindowEndsAfter366Days) {
  const auto id = make_job();
  open_selection(id, "w");
  const auto late = domain::model::now_ms() + kReminderHorizonMs + 60'000;
  EXPECT_EQ(answer(id, "caption-time:w:" + std::to_string(late)), "请选择未来一年内的提醒时间");
  // A minute inside the window (the horizon itself moves with the clock).
  const auto inside = domain::model::now_ms() + kReminderHorizonMs - 60'000;
  EXPECT_EQ(answer(id, "caption-time:w:" + std::to_string(inside)), "ok");
}

TEST_F(CaptionReminders, AJobBecomesANewReminderOnce) {
  const auto id = make_job([](Job& job) { job.title = "会议纪要提醒"; });
  const auto at = domain::model::now_ms() + 3'600'000;
  const std::string action = "caption-time:r:" + std::to_string(at);
  open_selection(id, "r");
  EXPECT_EQ(answer(id, action), "ok");
  EXPECT_FALSE(runtime()->caption_time_picker);
  EXPECT_EQ(reminders_titled("会议纪要提醒"), 1);
  const auto made = count(
      "SELECT json_extract(data,'$.ready_at') FROM jobs WHERE json_extract(data,'$.kind')='reminder' AND "
      "json_extract(data,'$.title')=?1",
      "会议纪要提醒");
  EXPECT_EQ(made, at);
  EXPECT_EQ(answer(id, action), "提醒时间选择已过期");
  // The same choice offered again carries the same key: no second reminder.
  open_selection(id, "r");
  EXPECT_EQ(answer(id, action), "ok");
  EXPECT_EQ(reminders_titled("会议纪要提醒"), 1);
  EXPECT_EQ(stored(id).kind, "speak");
}

TEST_F(CaptionReminders, AReminderIsMovedAndADeletedJobRefused) {
  const auto reminder = make_job([](Job& job) {
    job.kind = "reminder";
    job.title = "喝水";
    job.status = "playing";
  });
  set_current(reminder);
  const auto at = domain::model::now_ms() + 7'200'000;
  open_selection(reminder, "m");
  EXPECT_EQ(answer(reminder, "caption-time:m:" + std::to_string(at)), "ok");
  auto job = stored(reminder);
  EXPECT_EQ(job.status, "queued");
  EXPECT_EQ(job.ready_at, at);
  EXPECT_FALSE(runtime()->playback.job_id);
  EXPECT_EQ(reminders_titled("喝水"), 1);

  const auto deleted = make_job([](Job& job) { job.deleted = true; });
  open_selection(deleted, "d");
  EXPECT_EQ(answer(deleted, "caption-time:d:" + std::to_string(at)), "当前无法设置提醒");
}

TEST_F(CaptionReminders, RescheduleStopsARefusedReminderAllTheSame) {
  const auto handled = make_job([](Job& job) {
    job.kind = "reminder";
    job.handled = true;
    job.status = "playing";
  });
  set_current(handled);
  runtime()->manual_grant = handled;
  auto moved = run(reschedule_reminder(core(), handled, domain::model::now_ms() + 60'000));
  EXPECT_EQ(moved.error().message, "仅可延后未完成的提醒");
  EXPECT_FALSE(runtime()->playback.job_id);
  EXPECT_FALSE(runtime()->manual_grant);
  EXPECT_EQ(stored(handled).status, "playing");
}

}  // namespace
}  // namespace tovu::app::core::playback
