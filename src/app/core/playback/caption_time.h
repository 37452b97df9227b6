// The answer of a caption's "remind me later" choice: the action text
// "caption-time:" token ":" choice, where the choice is "cancel" or a time
// in milliseconds since the Unix epoch, and the window a chosen time must
// fall in (later than now, at most 366 days ahead).
#ifndef TOVU_APP_CORE_PLAYBACK_CAPTION_TIME_H_
#define TOVU_APP_CORE_PLAYBACK_CAPTION_TIME_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::app::core::playback {

inline constexpr std::string_view kCaptionTimePrefix = "caption-time:";
inline constexpr std::int64_t kReminderHorizonMs = 31'622'400'000;  // 366 days
inline constexpr std::int64_t kSnoozeMs = 600'000;
inline constexpr std::string_view kInvalidReminderTime = "无效的提醒时间";
inline constexpr std::string_view kSelectionExpired = "提醒时间选择已过期";
inline constexpr std::string_view kReminderOutOfWindow = "请选择未来一年内的提醒时间";
inline constexpr std::string_view kReminderRefused = "当前无法设置提醒";

struct CaptionTimeAnswer {
  std::string token;
  std::string choice;  // "cancel" or the time's text
};

// "无效的提醒时间".
Error invalid_reminder_time();

// The remainder after the prefix, split at its first colon; no colon is
// "无效的提醒时间".
Result<CaptionTimeAnswer> split_caption_time(std::string_view remainder);
// A choice other than "cancel" as a time; "无效的提醒时间" unless it is a
// signed 64-bit decimal integer.
Result<std::int64_t> chosen_time(std::string_view choice);
// "请选择未来一年内的提醒时间" unless now < at <= now + 366 days.
Result<void> check_reminder_window(std::int64_t now, std::int64_t at);
// The intake key of a reminder made from a caption.
std::string caption_reminder_key(std::string_view job_id, std::int64_t at);

}  // namespace tovu::app::core::playback

#endif  // TOVU_APP_CORE_PLAYBACK_CAPTION_TIME_H_
