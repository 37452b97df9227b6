/*
 * Turns the words of a command line into a control method name and its parameters, by looking them
 * up in one constant table. The same table yields the command list, so a row added there is both
 * callable and listed. A lookup takes the first row matching both words, then merges that row's
 * fixed parameters into the caller's, refusing any that disagree. Two forms bypass the table: a
 * lone word for the list of actions, and a raw call that passes a method name straight through.
 * Nothing here sends a request or changes shared state.
 */
#include "control/cli_routes/routes.h"

#include "base/json/parse.h"

namespace tovu::control::cli_routes {

// Row order matters to the listing, where a family split into two runs gets two lines: mail opens
// the table with drafts and discard-draft and returns later with setup. The size is repeated in
// the header's declaration, so adding or removing a row means changing both numbers. Too many rows
// fail to compile, while too few leave blank rows at the end that the listing would print. Several
// actions may share one method and differ by preset alone, as the job_action rows do.
const std::array<Route, 95> ROUTES = {{
    {"mail", "drafts", "mail.drafts.list", "{}"},
    {"mail", "discard-draft", "mail.drafts.discard", "{}"},
    {"service", "status", "service.status", "{}"},
    {"service", "stop", "service.stop", "{}"},
    {"service", "open", "service.open_gui", "{}"},
    {"messages", "list", "messages.list", "{}"},
    {"messages", "get", "messages.detail", "{}"},
    {"messages", "events", "messages.events", "{}"},
    {"messages", "text", "messages.text", "{}"},
    {"messages", "action", "job_action", "{}"},
    {"messages", "handled", "job_action", R"({"action":"handled"})"},
    {"messages", "unhandled", "job_action", R"({"action":"unhandled"})"},
    {"messages", "archive", "job_action", R"({"action":"archive"})"},
    {"messages", "restore", "job_action", R"({"action":"restore"})"},
    {"messages", "delete", "job_action", R"({"action":"delete"})"},
    {"messages", "retry", "job_action", R"({"action":"retry"})"},
    {"playback", "speak", "submit_speech", "{}"},
    {"playback", "sample", "submit_sample", "{}"},
    {"playback", "check", "check_and_speak", "{}"},
    {"playback", "replay", "job_action", R"({"action":"replay"})"},
    {"playback", "pause", "player_action", R"({"action":"pause"})"},
    {"playback", "resume", "player_action", R"({"action":"resume"})"},
    {"playback", "stop", "player_action", R"({"action":"stop"})"},
    {"playback", "skip", "player_action", R"({"action":"skip"})"},
    {"playback", "mute", "set_muted", R"({"muted":true})"},
    {"playback", "unmute", "set_muted", R"({"muted":false})"},
    {"reminders", "draft", "preview_reminders_from_text", "{}"},
    {"reminders", "edit", "update_reminder_plan", "{}"},
    {"reminders", "plans", "get_reminder_plans", "{}"},
    {"reminders", "preview-batch", "preview_reminder_batch", "{}"},
    {"reminders", "create-batch", "create_reminder_batch", "{}"},
    {"reminders", "plan-action", "reminder_plan_action", "{}"},
    {"reminders", "list", "get_reminders", "{}"},
    {"reminders", "create", "create_reminder", "{}"},
    {"reminders", "snooze", "job_action", R"({"action":"snooze"})"},
    {"sources", "token", "get_source_token", "{}"},
    {"sources", "list", "sources.list", "{}"},
    {"sources", "create", "create_source", "{}"},
    {"sources", "save", "save_source", "{}"},
    {"sources", "delete", "delete_source", "{}"},
    {"sources", "rotate-token", "rotate_source_token", "{}"},
    {"sources", "notification-apps", "get_notification_apps", "{}"},
    {"sources", "save-notification-apps", "save_notification_apps", "{}"},
    {"sources", "recheck-notifications", "recheck_notifications", "{}"},
    {"sources", "recheck-sms", "recheck_sms", "{}"},
    {"sources", "sms-topics", "save_sms_topics", "{}"},
    {"mail", "setup", "mail_setup", "{}"},
    {"mail", "plan", "plan_mail_review", "{}"},
    {"mail", "start", "start_mail_review", "{}"},
    {"mail", "reviews", "get_mail_reviews", "{}"},
    {"mail", "items", "get_mail_review_items", "{}"},
    {"mail", "body", "get_mail_review_body", "{}"},
    {"mail", "cancel", "cancel_mail_review", "{}"},
    {"mail", "summarize", "enqueue_mail_review_summary", "{}"},
    {"mail", "replay", "replay_mail_review_summary", "{}"},
    {"mail", "reuse", "reuse_mail_review_results", "{}"},
    {"mail", "original", "get_mail_original", "{}"},
    {"mail", "recover-summary", "recover_mail_summary", "{}"},
    {"content", "translate", "retry_full_translation", "{}"},
    {"content", "evidence", "get_summary_evidence", "{}"},
    {"content", "reading", "prepare_reading_points", "{}"},
    {"settings", "get", "settings.get", "{}"},
    {"settings", "update", "update_settings", "{}"},
    {"settings", "clear-override", "clear_environment_override", "{}"},
    {"secrets", "status", "secrets.status", "{}"},
    {"secrets", "set", "secrets.set", "{}"},
    {"secrets", "remove", "secrets.remove", "{}"},
    {"secrets", "authorize", "authorize_secret", "{}"},
    {"secrets", "migrate", "migrate_legacy_credentials", "{}"},
    {"history", "status", "history.status", "{}"},
    {"history", "password", "configure_history_password", "{}"},
    {"history", "lock", "lock_history", "{}"},
    {"history", "clear", "clear_history", "{}"},
    {"presence", "action", "presence_action", "{}"},
    {"devices", "permissions", "get_permissions", "{}"},
    {"devices", "cameras", "get_camera_devices", "{}"},
    {"devices", "outputs", "get_output_devices", "{}"},
    {"devices", "preview", "preview.watch", "{}"},
    {"devices", "preview-start", "start_camera_preview", "{}"},
    {"devices", "preview-frame", "get_camera_frame", "{}"},
    {"devices", "preview-stop", "stop_camera_preview", "{}"},
    {"voices", "list", "get_available_voices", "{}"},
    {"voices", "refresh", "get_available_voices", R"({"refresh":true})"},
    {"voices", "audition", "submit_sample", "{}"},
    {"voices", "test", "test_connection", R"({"kind":"minimax"})"},
    {"automations", "list", "automations.list", "{}"},
    {"automations", "save", "save_automation", "{}"},
    {"automations", "delete", "delete_automation", "{}"},
    {"automations", "runs", "get_automation_runs", "{}"},
    {"operations", "get", "operations.get", "{}"},
    {"operations", "list", "operations.list", "{}"},
    {"operations", "cancel", "operations.cancel", "{}"},
    {"operations", "follow", "operations.follow", "{}"},
    {"events", "watch", "events.watch", "{}"},
    {"diagnostics", "get", "diagnostics.get", "{}"},
}};

namespace {

constexpr const char* kUnknown = "Unknown command; use --help";

// A linear scan comparing both words exactly, case included. The returned pointer refers into the
// constant table, so it stays valid for the whole run; null means no such pair.
const Route* find_route(std::string_view family, std::string_view action) {
  for (const Route& row : ROUTES) {
    if (row.family == family && row.action == action) return &row;
  }
  return nullptr;
}

}  // namespace

// Takes the parameters by value and returns the same object with the preset added. For playback
// mute, {} becomes {"muted":true}, an explicit {"muted":true} passes unchanged, and
// {"muted":false} is refused as a conflict.
Result<Resolved> route(std::span<const std::string> words, json::Value params) {
  if (words.size() == 1 && words[0] == "actions") return Resolved{"actions.list", std::move(params)};
  if (words.size() != 2) return fail(kUnknown);
  // Tested before the table, so a row whose family was "call" could not be reached. The method
  // name is not checked against the table, and the parameters go on as given, without the object
  // check below.
  if (words[0] == "call") return Resolved{words[1], std::move(params)};
  const Route* row = find_route(words[0], words[1]);
  if (row == nullptr) return fail(kUnknown);
  // Must come before the merge, which looks up and inserts by key. Null parameters are refused
  // here too, even for a row whose preset is empty.
  if (!params.is_object()) return fail("Command parameters must be an object");
  auto preset = json::parse(row->preset);
  if (!preset) return fail(kUnknown);
  // The parsed preset is used as an object without a further check, so each preset in the table
  // has to be a JSON object. An empty one skips the loop and leaves the caller's parameters as
  // they were.
  for (const auto& [key, value] : *preset->as_object()) {
    // A key the caller also gave is accepted when its value equals the preset's, so repeating a
    // fixed parameter is harmless. Overwriting a different value silently would run something
    // other than what was asked.
    if (const json::Value* given = params.find(key); given != nullptr && !(*given == value)) {
      return fail("Input parameters conflict with the selected command");
    }
    params[key] = value;
  }
  // The table holds views, so the method name is copied into a string that the result owns.
  return Resolved{std::string(row->method), std::move(params)};
}

std::string listing() {
  std::string out;
  std::string_view family;
  for (const Route& row : ROUTES) {
    // The remembered family starts empty, so the first row opens a line, and the check on the
    // output keeps a line feed from preceding it. The table's first two rows give "mail: drafts
    // discard-draft", and the service row after them starts the next line.
    if (row.family != family) {
      if (!out.empty()) out += '\n';
      out.append(row.family).append(":");
      family = row.family;
    }
    out.append(" ").append(row.action);
  }
  return out;
}

}  // namespace tovu::control::cli_routes
