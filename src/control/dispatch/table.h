// The action table: the 67 control actions in their listed order. One list
// serves the dispatcher's lookup and the start of "actions.list".
#ifndef TOVU_CONTROL_DISPATCH_TABLE_H_
#define TOVU_CONTROL_DISPATCH_TABLE_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tovu::control::dispatch {

inline constexpr std::array<std::string_view, 67> kActionNames = {
    "set_muted", "check_and_speak", "configure_history_password", "unlock_history", "lock_history",
    "unlock_history_face", "get_snapshot", "get_permissions", "update_settings", "save_secret",
    "remove_secret", "secrets.set", "secrets.remove", "create_source", "save_source",
    "rotate_source_token", "get_source_token", "delete_source", "submit_speech", "create_reminder",
    "get_reminders", "get_reminder_plans", "preview_reminder_batch", "preview_reminders_from_text",
    "create_reminder_batch", "reminder_plan_action", "update_reminder_plan", "job_action",
    "player_action", "presence_action", "test_connection", "save_automation", "delete_automation",
    "clear_history", "get_output_devices", "get_available_voices", "get_camera_devices",
    "start_camera_preview", "get_camera_frame", "stop_camera_preview", "get_notification_apps",
    "submit_sample", "authorize_secret", "clear_environment_override", "adopt_legacy_theme",
    "migrate_legacy_credentials", "save_notification_apps", "recheck_notifications",
    "get_automation_runs", "mail_setup", "mail.drafts.discard", "plan_mail_review",
    "start_mail_review", "get_mail_reviews", "get_mail_review_items", "cancel_mail_review",
    "get_mail_review_body", "enqueue_mail_review_summary", "replay_mail_review_summary",
    "reuse_mail_review_results", "recheck_sms", "save_sms_topics", "get_mail_original",
    "recover_mail_summary", "retry_full_translation", "get_summary_evidence",
    "prepare_reading_points"};

// The row of the action of exactly that name (case-sensitive, no trimming).
// Selects by length first, then compares bytes; never allocates.
constexpr std::optional<std::size_t> action_row(std::string_view name) {
  if (name.size() < 9 || name.size() > 27) return std::nullopt;
  for (std::size_t row = 0; row < kActionNames.size(); ++row) {
    if (kActionNames[row].size() == name.size() && kActionNames[row] == name) return row;
  }
  return std::nullopt;
}

// The answer of an action whose subsystem this build does not have yet;
// clients receive it as "action_failed".
inline constexpr std::string_view kUnavailable = "Action unavailable in this build";

}  // namespace tovu::control::dispatch

#endif  // TOVU_CONTROL_DISPATCH_TABLE_H_
