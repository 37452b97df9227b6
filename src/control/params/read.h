// Reading the parameters of a control dispatcher method into its record.
//
//   std::optional<Method> method = find_method(name);   // nullopt: not a dispatcher method
//   Result<Params> params = read_params(*method, request_params);
//   std::get<JobActionParams>(*params) ...
//
// Each of the 67 methods reads one closed record (its shape's struct in the
// group headers: settings.h, sources.h, jobs.h, reminders.h, mail.h,
// automation.h, common.h); methods of one shape share the struct. A null
// `params` (also an absent one) reads as {}; get_reminder_plans reads
// nothing and ignores what it is given. A read failure answers what was
// wrong (read_failure of common.h: the failing value's place and the
// reader's message, "kind: invalid type: integer `5`, expected a string"),
// which the dispatcher tells after the method's fixed failure text
// ("Invalid action parameters", or the method's own: "Invalid reminder
// query", "Invalid reminder batch", "Invalid reminder description",
// "Invalid reminder action", "Invalid reminder edit", "Invalid mail draft
// identity"). For the methods whose parameters carry a secret
// (save_secret, secrets.set, mail_setup, unlock_history,
// configure_history_password) the value met is left out, as reader messages
// may quote it. `diagnostic`, for the service log, receives "<failure
// text>; detail=<message>", or "; detail=redacted" for those methods.
#ifndef TOVU_CONTROL_PARAMS_READ_H_
#define TOVU_CONTROL_PARAMS_READ_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/error.h"
#include "base/json/value.h"
#include "control/params/automation.h"
#include "control/params/common.h"
#include "control/params/jobs.h"
#include "control/params/mail.h"
#include "control/params/reminders.h"
#include "control/params/settings.h"
#include "control/params/sources.h"

namespace tovu::control::params {

// The decoding text of most methods.
inline constexpr std::string_view kInvalidParameters = "Invalid action parameters";

// The dispatcher's methods; the enumerator is the method name with every
// full stop written as an underscore (secrets.set is secrets_set).
enum class Method : std::uint8_t {
  // Without parameters.
  recheck_sms,
  lock_history,
  get_snapshot,
  clear_history,
  check_and_speak,
  get_permissions,
  get_mail_reviews,
  get_output_devices,
  get_camera_devices,
  unlock_history_face,
  start_camera_preview,
  get_notification_apps,
  recheck_notifications,
  migrate_legacy_credentials,
  get_reminder_plans,  // reads nothing at all
  // Settings, secrets and history.
  save_secret,
  secrets_set,
  remove_secret,
  secrets_remove,
  authorize_secret,
  clear_environment_override,
  configure_history_password,
  unlock_history,
  update_settings,
  adopt_legacy_theme,
  // Sources.
  create_source,
  save_source,
  delete_source,
  get_source_token,
  rotate_source_token,
  test_connection,
  save_notification_apps,
  save_sms_topics,
  // Jobs, speech, player, presence and camera.
  set_muted,
  job_action,
  submit_speech,
  submit_sample,
  player_action,
  presence_action,
  get_camera_frame,
  stop_camera_preview,
  get_available_voices,
  get_summary_evidence,
  prepare_reading_points,
  retry_full_translation,
  // Reminders.
  create_reminder,
  get_reminders,
  create_reminder_batch,
  preview_reminder_batch,
  preview_reminders_from_text,
  reminder_plan_action,
  update_reminder_plan,
  // Mail setup and mail review.
  mail_setup,
  mail_drafts_discard,
  plan_mail_review,
  start_mail_review,
  cancel_mail_review,
  reuse_mail_review_results,
  enqueue_mail_review_summary,
  get_mail_review_items,
  get_mail_review_body,
  replay_mail_review_summary,
  get_mail_original,
  recover_mail_summary,
  // Automation.
  save_automation,
  delete_automation,
  get_automation_runs,
};

// Methods are numbered 0 to kMethodCount - 1 in the order above.
inline constexpr std::size_t kMethodCount = 67;

using Params = std::variant<
    NoParams, IdParams,
    SaveSecretParams, RemoveSecretParams, AuthorizeSecretParams, ClearEnvironmentOverrideParams,
    HistoryPasswordParams, UpdateSettingsParams, AdoptLegacyThemeParams,
    CreateSourceParams, SaveSourceParams, TestConnectionParams, SaveNotificationAppsParams,
    SaveSmsTopicsParams,
    SetMutedParams, JobActionParams, SpeechTextParams, ActionParams, CameraSessionParams,
    AvailableVoicesParams, SummaryEvidenceParams, PrepareReadingPointsParams,
    CreateReminderParams, RemindersQuery, ReminderBatchParams, RemindersFromTextParams,
    ReminderPlanActionParams, UpdateReminderPlanParams,
    MailSetupParams, PlanMailReviewParams, MailReviewItemsParams, MailReviewBodyParams,
    ReplayMailReviewSummaryParams, MailOriginalParams,
    SaveAutomationParams, AutomationRunsParams>;

// The method of that exact (case-sensitive) name.
std::optional<Method> find_method(std::string_view name);
std::string_view method_name(Method method);
// The text a failed read of the method's parameters answers.
std::string_view failure_text(Method method);
// Whether the method's parameters hold a secret (never logged, never quoted).
bool carries_secret(Method method);

Result<Params> read_params(Method method, const json::Value& params,
                           std::string* diagnostic = nullptr);

}  // namespace tovu::control::params

#endif  // TOVU_CONTROL_PARAMS_READ_H_
