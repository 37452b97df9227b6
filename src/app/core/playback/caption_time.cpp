/*
 * Turns a reminder choice into a checked time in separate steps: split the text, parse the choice,
 * test it against the window. The functions keep no state, and the caller supplies the clock.
 */
#include "app/core/playback/caption_time.h"

#include <limits>

#include "base/text/number.h"

namespace tovu::app::core::playback {

Error invalid_reminder_time() { return Error(std::string(kInvalidReminderTime)); }

Result<CaptionTimeAnswer> split_caption_time(std::string_view remainder) {
  const auto colon = remainder.find(':');
  if (colon == std::string_view::npos) return std::unexpected(invalid_reminder_time());
  // Later colons stay in the choice: "ab:12:30" gives the token "ab" and the choice "12:30".
  return CaptionTimeAnswer{std::string(remainder.substr(0, colon)), std::string(remainder.substr(colon + 1))};
}

Result<std::int64_t> chosen_time(std::string_view choice) {
  auto at = text::parse_integer<std::int64_t>(choice);
  if (!at) return std::unexpected(invalid_reminder_time());
  return *at;
}

Result<void> check_reminder_window(std::int64_t now, std::int64_t at) {
  // now + horizon cannot overflow for any wall-clock time; compare as a
  // difference all the same.
  if (at <= now || at - now > kReminderHorizonMs) return fail(std::string(kReminderOutOfWindow));
  return {};
}

// The same job and time give the same key: "j1" at 5000 is "caption-reminder:j1:5000".
std::string caption_reminder_key(std::string_view job_id, std::int64_t at) {
  return "caption-reminder:" + std::string(job_id) + ":" + std::to_string(at);
}

}  // namespace tovu::app::core::playback
