// The handlers of the control actions, one per action, grouped by what they
// act on. Each runs inside the request's context scope, answers a JSON value
// (null for "no value") or one failure, and never retries. The
// dispatcher (control/dispatch.h) decodes the parameters and calls them.
//
// Rows whose subsystem this build lacks answer dispatch::kUnavailable after
// their history guard and before any write, so nothing is stored.
#ifndef TOVU_CONTROL_ACTIONS_ACTIONS_H_
#define TOVU_CONTROL_ACTIONS_ACTIONS_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "control/params/read.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::control::actions {

using Answer = std::expected<json::Value, Error>;
using Core = app::core::Core;
template <class T>
using Task = boost::asio::awaitable<T>;

// The answer of a row whose subsystem is missing.
Answer unavailable();
// A failure with the text unchanged; a failure of a lower layer keeps its
// store fault, so that the server can tell a store that takes no writes.
Answer failed(std::string_view text);
Answer failed(Error error);
// A refusal of the request's parameters, answered as invalid_params:
// `fixed_text` (the action's decoding text), ": " and `detail`, the field
// and what is wrong with it ("kind: unknown source kind `x`, ...").
Answer refused_params(std::string_view detail,
                      std::string_view fixed_text = params::kInvalidParameters);
// A refusal of a mail configuration (the request's `field`) that does not
// read: the failing member's place under `field` and the reader's message
// ("source.config.port: invalid type: ...").
Answer refused_mail_config(std::string_view field, const json::Value& config);
// The history guard, as an answer: the guard's text on refusal, else none.
std::optional<Answer> guard(Core& core);

// ---- settings.cpp: settings and environment overrides ----
Task<Answer> set_muted(Core& core, params::SetMutedParams params);
// The saved settings (stored form, without "calendar_ics_url"); a patch
// that names "server" first waits for the local API listener.
Task<Answer> update_settings(Core& core, params::UpdateSettingsParams params);
// A save whose listener did not come up fails with this text and the
// listener's last failure, which says what to do; the server answers it
// under listener_not_ready.
inline constexpr std::string_view kListenerNotReady = "设置已保存，但监听尚未生效：";
// How long update_settings waits for the listener (22 s; tests shorten it).
void set_listener_wait(std::chrono::milliseconds limit);
Task<Answer> adopt_legacy_theme(Core& core, params::AdoptLegacyThemeParams params);
Task<Answer> clear_environment_override(Core& core, params::ClearEnvironmentOverrideParams params);

// ---- secrets.cpp: provider secrets and legacy credentials ----
// Stores (value given) or removes one named secret; answers its state
// {"configured", "origin", "revision", "settings_revision"}.
Task<Answer> secrets(Core& core, std::string name, std::optional<std::string> value,
                     std::optional<std::string> expected_origin);
// A calendar address whose link answers no calendar is refused before
// anything is stored, with this code and what the caller is told: why, that
// the link was not saved (one saved before stays) and what to do; the
// server answers them under calendar_refused. The address is never repeated.
inline constexpr std::string_view kCalendarRefusal = "CALENDAR_REFUSED: ";
// An origin, or "无效的服务地址来源" for none.
Answer require_origin(const std::optional<std::string>& origin);
Task<Answer> migrate_legacy_credentials(Core& core);
Task<Answer> authorize_secret(Core& core, params::AuthorizeSecretParams params);

// ---- speech.cpp: speaking now and connection tests ----
Task<Answer> submit_speech(Core& core, params::SpeechTextParams params);
Task<Answer> submit_sample(Core& core, params::SpeechTextParams params);
Task<Answer> check_and_speak(Core& core);
Task<Answer> test_connection(Core& core, params::TestConnectionParams params);

// ---- history.cpp: the history lock ----
Task<Answer> configure_history_password(Core& core, params::HistoryPasswordParams params);
Task<Answer> unlock_history(Core& core, params::HistoryPasswordParams params);
Task<Answer> lock_history(Core& core);
Task<Answer> unlock_history_face(Core& core);
Task<Answer> clear_history(Core& core);

// ---- reminders.cpp: reminder jobs and plans ----
Task<Answer> create_reminder(Core& core, params::CreateReminderParams params);
// The list form of get_reminders (the dispatcher serves the paged form).
Task<Answer> get_reminders(Core& core);
Task<Answer> get_reminder_plans(Core& core);
Task<Answer> preview_reminder_batch(Core& core, params::ReminderBatchParams params);
Task<Answer> preview_reminders_from_text(Core& core, params::RemindersFromTextParams params);
Task<Answer> create_reminder_batch(Core& core, params::ReminderBatchParams params);
Task<Answer> reminder_plan_action(Core& core, params::ReminderPlanActionParams params);
Task<Answer> update_reminder_plan(Core& core, params::UpdateReminderPlanParams params);

// ---- devices.cpp: permissions, player, presence, camera, output devices ----
Task<Answer> get_permissions(Core& core);
Task<Answer> presence_action(Core& core, params::ActionParams params);
Task<Answer> get_output_devices(Core& core);
// voices.cpp: the MiniMax system voices of the output language.
Task<Answer> get_available_voices(Core& core, params::AvailableVoicesParams params);
Task<Answer> get_camera_devices(Core& core);
Task<Answer> start_camera_preview(Core& core);
Task<Answer> get_camera_frame(Core& core, params::CameraSessionParams params);
Task<Answer> stop_camera_preview(Core& core, params::CameraSessionParams params);

// ---- playback.cpp: job and player actions ----
// A failure of a step on the job `id`: an id no job has is the caller's
// to mend ("id: unknown job `…`"), any other failure is answered as it is.
Answer job_failed(Error failure, std::string_view id);
// A play refused while another job plays fails with this code and the
// words the caller is told, which name the job that plays by its title and
// what to do first ("“…” is playing; pause or end it first."); the server answers
// them under job_action_refused, as the manual play's other refusals.
inline constexpr std::string_view kPlayingRefusal = "JOB_PLAYING: ";
// After the dispatcher's reminder check: the history guard, then the job action.
Task<Answer> job_action(Core& core, params::JobActionParams params);
Task<Answer> player_action(Core& core, params::ActionParams params);

// ---- notifications.cpp: notification applications and SMS ----
Task<Answer> get_notification_apps(Core& core);
Task<Answer> save_notification_apps(Core& core, params::SaveNotificationAppsParams params);
Task<Answer> recheck_notifications(Core& core);
Task<Answer> recheck_sms(Core& core);
Task<Answer> save_sms_topics(Core& core, params::SaveSmsTopicsParams params);

// ---- mail.cpp: mail drafts, review and content ----
// The texts a review's actions fail with that tell the user what to do
// (one that is running, nothing new to analyse, a review that does not
// exist, ...): the text itself, else none.
std::optional<std::string_view> review_failure_words(std::string_view failure);
inline constexpr std::string_view kAiNotReady = "请先在AI摘要设置中填写有效服务地址、模型与可用密钥";
Task<Answer> discard_mail_draft(Core& core, params::IdParams params);
Task<Answer> get_mail_reviews(Core& core);
Task<Answer> get_mail_review_items(Core& core, params::MailReviewItemsParams params);
Task<Answer> cancel_mail_review(Core& core, params::IdParams params);
Task<Answer> reuse_mail_review_results(Core& core, params::IdParams params);
Task<Answer> enqueue_mail_review_summary(Core& core, params::IdParams params);
// Holds configuration_lock across its steps, so that a settings change
// waits until the replay is recorded.
Task<Answer> replay_mail_review_summary(Core& core, params::ReplayMailReviewSummaryParams params);
Task<Answer> retry_full_translation(Core& core, params::IdParams params);
Task<Answer> get_summary_evidence(Core& core, params::SummaryEvidenceParams params);

// ---- mail_review.cpp: planning and starting a mail review, a member's body ----
Task<Answer> plan_mail_review(Core& core, params::PlanMailReviewParams params);
// Spawns the run's work in the core's background tasks and answers null.
Task<Answer> start_mail_review(Core& core, params::IdParams params);
Task<Answer> get_mail_review_body(Core& core, params::MailReviewBodyParams params);

// ---- sources.cpp: sources and their access tokens ----
Task<Answer> create_source(Core& core, params::CreateSourceParams params);
Task<Answer> rotate_source_token(Core& core, params::IdParams params);
Task<Answer> get_source_token(Core& core, params::IdParams params);
Task<Answer> save_source(Core& core, params::SaveSourceParams params);
Task<Answer> delete_source(Core& core, params::IdParams params);

// ---- automations.cpp: automation rules ----
Task<Answer> save_automation(Core& core, params::SaveAutomationParams params);
Task<Answer> delete_automation(Core& core, params::IdParams params);
Task<Answer> get_automation_runs(Core& core, params::AutomationRunsParams params);

}  // namespace tovu::control::actions

#endif  // TOVU_CONTROL_ACTIONS_ACTIONS_H_
