#include "control/server/errors.h"

#include <string>

#include "app/core/connection_tests.h"
#include "app/core/core.h"
#include "app/core/playback/manual_play.h"
#include "app/mail_review/start.h"
#include "app/shortcuts/shortcuts.h"
#include "control/actions/actions.h"
#include "control/dispatch.h"

namespace tovu::control::server {

Refusal::Refusal(ControlError pair, std::string_view detail) : code(pair.code), message(pair.message) {
  message += ": ";
  message += detail;
}

json::Value error(json::Value id, std::string_view code, std::string_view message) {
  json::Object detail;
  detail.emplace("code", std::string(code));
  detail.emplace("message", std::string(message));
  json::Object reply;
  reply.emplace("error", json::Value(std::move(detail)));
  reply.emplace("id", std::move(id));
  reply.emplace("jsonrpc", "2.0");
  return json::Value(std::move(reply));
}

namespace errors {

ControlError message_content(std::string_view failure) {
  if (failure.starts_with("CONTENT_CHANGED")) return kContentChanged;
  return kMessageContent;
}

Refusal action_failure(std::string_view action, std::string_view failure) {
  if (failure.starts_with(dispatch::kInvalidParams)) {
    return Refusal("invalid_params", std::string(failure.substr(dispatch::kInvalidParams.size())));
  }
  if (action == "update_settings") {
    // The code is the failure text itself, one of the shortcut module's codes.
    if (auto code = app::shortcuts::conflict_code(failure)) return ControlError{*code, "Global shortcut unavailable"};
    const bool own = failure.starts_with(app::core::kSettingsInvalid);
    const std::string_view reason = own ? failure.substr(app::core::kSettingsInvalid.size()) : failure;
    if (reason == "全局热键不能使用同一个组合键" || reason == "Global shortcuts must be distinct") {
      return ControlError{"shortcut_duplicate", "Global shortcuts must be distinct"};
    }
    // The patch's own values: what the settings say of them.
    if (own) return Refusal(ControlError{"invalid_params", "Invalid settings"}, reason);
    // Saved, but the local API does not listen where it says: the listener's words.
    if (failure.starts_with(actions::kListenerNotReady)) return Refusal("listener_not_ready", std::string(failure));
  }
  if (action == "create_reminder") {
    if (failure == "请选择未来一年内的提醒时间") {
      return ControlError{"invalid_reminder_time", "Choose a time in the next year."};
    }
    if (failure == "请输入 1 到 1000 字的提醒内容") {
      return ControlError{"invalid_reminder_text", "Provide 1 to 1000 characters for the reminder."};
    }
  }
  if (action == "update_reminder_plan" && failure == "计划已更新，请关闭编辑后重新打开") {
    return ControlError{"reminder_revision_conflict", "Plan changed. Reopen the editor before saving."};
  }
  if (failure.starts_with("CONFIGURATION_CONFLICT")) {
    return ControlError{"configuration_conflict", "Settings changed; reload before saving"};
  }
  if (failure.starts_with("CONFIGURATION_FILE_CHANGED")) {
    return ControlError{
        "configuration_file_changed",
        "Configuration file changed externally; restart the Service and reload before saving"};
  }
  if (action == "test_connection") {
    // A connection test's own fixed words tell the user what to fix; any
    // other text (a server's answer, a storage error) stays behind.
    if (auto fixed = app::core::connection_tests::fixed_failure(failure)) {
      return ControlError{"connection_test_failed", *fixed};
    }
  }
  if (action == "plan_mail_review") {
    // The plan's own words (a refused range, the mailbox's answer) tell the
    // user what to change; a storage error's text stays behind.
    if (auto words = app::mail_review::plan_failure_words(failure)) return ControlError{"mail_review_failed", *words};
  }
  if (action == "start_mail_review" || action == "cancel_mail_review" || action == "reuse_mail_review_results" ||
      action == "enqueue_mail_review_summary" || action == "replay_mail_review_summary" ||
      action == "get_mail_review_items" || action == "get_mail_review_body") {
    if (auto words = actions::review_failure_words(failure)) return ControlError{"mail_review_failed", *words};
  }
  if (action == "job_action") {
    // A manual play's own refusal says what to do first (for a play while
    // another job plays, which one); a store's text stays behind.
    if (auto words = app::core::playback::refusal_words(failure)) return ControlError{"job_action_refused", *words};
    if (failure.starts_with(actions::kPlayingRefusal)) {
      return Refusal("job_action_refused", std::string(failure.substr(actions::kPlayingRefusal.size())));
    }
  }
  if ((action == "secrets.set" || action == "save_secret") && failure.starts_with(actions::kCalendarRefusal)) {
    return Refusal("calendar_refused", std::string(failure.substr(actions::kCalendarRefusal.size())));
  }
  if (action == "presence_action" && failure == "已存在身份档案，请先移除后再重新录入") {
    return ControlError{"identity_already_enrolled", "已有身份档案，请使用立即核验"};
  }
  return ControlError{"action_failed", "Action failed; inspect redacted service diagnostics"};
}

}  // namespace errors
}  // namespace tovu::control::server
