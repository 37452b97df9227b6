/*
 * Checks how a caption answer is split into token and choice, read as a time and held to the
 * allowed reminder window.
 */
#include "app/core/playback/caption_time.h"

#include <gtest/gtest.h>

namespace tovu::app::core::playback {
namespace {

TEST(CaptionTimeTest, SplitsAtTheFirstColon) {
  EXPECT_EQ(split_caption_time("noColon").error().message, "无效的提醒时间");
  auto answer = *split_caption_time(":cancel");
  EXPECT_EQ(answer.token, "");
  EXPECT_EQ(answer.choice, "cancel");
  // The second colon stays in the choice, which is why it then fails as a number.
  answer = *split_caption_time("t1:1700000000000:more");
  EXPECT_EQ(answer.token, "t1");
  EXPECT_EQ(answer.choice, "1700000000000:more");
  EXPECT_FALSE(chosen_time(answer.choice).has_value());
}

TEST(CaptionTimeTest, ChoiceIsASigned64BitDecimal) {
  EXPECT_EQ(*chosen_time("+42"), 42);
  EXPECT_EQ(*chosen_time("-42"), -42);
  // The last value is 2^63, one above the largest signed 64-bit number.
  for (const char* bad : {"", "+", "-", "4a2", " 42", "9223372036854775808"}) {
    EXPECT_EQ(chosen_time(bad).error().message, "无效的提醒时间") << bad;
  }
}

TEST(CaptionTimeTest, WindowIsAfterNowAndWithin366Days) {
  const std::int64_t now = 1'700'000'000'000;
  // The present moment is excluded, while the horizon itself is still allowed.
  EXPECT_EQ(check_reminder_window(now, now).error().message, "请选择未来一年内的提醒时间");
  EXPECT_TRUE(check_reminder_window(now, now + 1).has_value());
  EXPECT_TRUE(check_reminder_window(now, now + kReminderHorizonMs).has_value());
  EXPECT_FALSE(check_reminder_window(now, now + kReminderHorizonMs + 1).has_value());
  EXPECT_EQ(caption_reminder_key("j1", 5), "caption-reminder:j1:5");
}

}  // namespace
}  // namespace tovu::app::core::playback
