#include "control/server/names.h"

#include <algorithm>

namespace tovu::control::server {

const std::array<std::string_view, 67> kActions = {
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

const std::array<std::string_view, 29> kListedMethods = {
    "agent.receive", "agent.permissions", "agent.dismiss", "agent.focus", "mail.drafts.list",
    "preview.start", "preview.frame", "service.status", "service.stop", "service.open_gui",
    "settings.get", "history.status", "sources.list", "automations.list", "secrets.status",
    "messages.list", "messages.get", "events.subscribe", "events.next", "operations.get",
    "operations.list", "operations.cancel", "diagnostics.get", "gui.heartbeat", "workspace.get",
    "messages.detail", "messages.events", "messages.text", "automations.run"};

namespace {

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view method) {
  return std::find(names.begin(), names.end(), method) != names.end();
}

constexpr std::array<std::string_view, 9> kPublic = {
    "set_muted",       "get_snapshot",    "lock_history",    "player_action",      "unlock_history",
    "get_permissions", "check_and_speak", "presence_action", "unlock_history_face"};

constexpr std::array<std::string_view, 6> kSessionBound = {
    "lock_history",        "unlock_history",      "get_camera_frame",
    "unlock_history_face", "stop_camera_preview", "start_camera_preview"};

}  // namespace

bool is_action(std::string_view method) { return among(kActions, method); }

bool public_action(std::string_view method) { return among(kPublic, method); }

bool read(std::string_view method) {
  return (method.size() > 3 && method.starts_with("get_")) ||
         method == "preview_reminders_from_text" || method == "preview_reminder_batch";
}

bool keyed(std::string_view method) {
  return is_action(method) && !read(method) && !requests::session_bound(method);
}

json::Value actions_list() {
  json::Array names;
  names.reserve(kActions.size() + kListedMethods.size());
  for (std::string_view name : kActions) names.emplace_back(name);
  for (std::string_view name : kListedMethods) names.emplace_back(name);
  return json::Value(std::move(names));
}

namespace requests {
bool session_bound(std::string_view method) { return among(kSessionBound, method); }
}  // namespace requests

}  // namespace tovu::control::server
