// The 81 rows of the page's commands: each page argument with its kind and
// where it goes, and the method the service receives (the request path maps
// get_snapshot, start_camera_preview and get_camera_frame to their wire
// names).
#include <algorithm>
#include <array>

#include "app/commands/commands.h"

namespace tovu::app::commands {

namespace {

using K = Kind;
using U = Use;

// The size is part of each row's type. More entries than N do not compile, but fewer would: the
// rest become value-initialised arguments with an empty key, so N must match the entries written.
template <std::size_t N>
using Args = std::array<Argument, N>;

// A named array, because a `Command` holds only a span: the storage behind it has to live as long
// as the table.
constexpr std::array<Argument, 0> kNone{};

// Snapshot and settings.
constexpr Args<2> kUpdateSettings{{{"patch", K::value}, {"expected_revision", K::optional_revision, U::expected}}};
// The revision travels beside the request. With {"variable": "A", "expected_revision": 7} the
// parameters hold `variable` alone and 7 becomes the request's expected revision.
constexpr Args<2> kClearOverride{{{"variable", K::text}, {"expected_revision", K::optional_revision, U::expected}}};
constexpr Args<2> kAdoptTheme{{{"theme", K::text}, {"expected_revision", K::optional_revision, U::expected}}};
constexpr Args<1> kSetMuted{{{"muted", K::yes_no}}};
// Local.
constexpr Args<1> kUrl{{{"url", K::text, U::local}}};
// Marked local, so the flag is read for the desktop work and does not become a service parameter.
constexpr Args<1> kShowInDock{{{"show_in_dock", K::yes_no, U::local}}};
constexpr Args<2> kFailure{{{"operation", K::text, U::local}, {"category", K::text, U::local}}};
// History lock.
constexpr Args<1> kPassword{{{"password", K::text}}};
// Speech, playback and presence.
constexpr Args<1> kText{{{"text", K::text}}};
// The default use is `param`, so a page that leaves `refresh` out still sends the key, with null
// as its value.
constexpr Args<1> kRefresh{{{"refresh", K::optional_yes_no}}};
constexpr Args<1> kAction{{{"action", K::text}}};
constexpr Args<3> kJobAction{{{"id", K::text}, {"action", K::text}, {"confirm_private", K::optional_yes_no}}};
// Camera preview.
constexpr Args<1> kSession{{{"session_id", K::text}}};
// Reminders.
constexpr Args<2> kCreateReminder{{{"text", K::text}, {"at", K::signed_integer}}};
// Both counts may be absent, and each then goes out as null rather than being dropped.
constexpr Args<2> kGetReminders{{{"offset", K::optional_count}, {"limit", K::optional_count}}};
constexpr Args<4> kPreviewFromText{
    {{"text", K::text}, {"clarification", K::text}, {"timezone", K::text}, {"batch_id", K::text}}};
// One row for both the preview and the creation of a batch, so the two read the same argument.
// Changing it changes both commands.
constexpr Args<1> kBatch{{{"batch", K::value}}};
constexpr Args<2> kPlanAction{{{"id", K::text}, {"action", K::text}}};
// Here `revision` is required and is an ordinary parameter, since no use is given. In
// `kIdRevision` the same key is the request's expected revision instead.
constexpr Args<3> kUpdatePlan{{{"id", K::text}, {"plan", K::value}, {"revision", K::revision}}};
// Automations.
constexpr Args<1> kRule{{{"rule", K::automation_rule}}};
// Shared by delete_automation, delete_source and rotate_source_token. The page's key is
// `revision`, and leaving it out means that no expected revision is given.
constexpr Args<2> kIdRevision{{{"id", K::text}, {"revision", K::optional_revision, U::expected}}};
constexpr Args<1> kCursor{{{"cursor", K::optional_run_cursor}}};
constexpr Args<1> kId{{{"id", K::text}}};
// Sources and tokens.
constexpr Args<2> kCreateSource{{{"name", K::text}, {"kind", K::text}}};
constexpr Args<1> kSource{{{"source", K::source}}};
constexpr Args<2> kTestConnection{{{"kind", K::text}, {"source_id", K::optional_text}}};
// Secrets.
constexpr Args<1> kName{{{"name", K::text}}};
// The revision may be absent here, while `kSaveSecretRevision` demands one. That is what separates
// the two save commands on the page's side, besides the origin.
constexpr Args<3> kSaveSecret{
    {{"name", K::text}, {"value", K::text}, {"revision", K::optional_revision, U::expected}}};
// `expected_origin` is the table's one `param_if_given`: without a value the key is left out of
// the parameters altogether, where a plain optional would send null.
constexpr Args<4> kSaveSecretRevision{{{"name", K::text},
                                       {"value", K::text},
                                       {"revision", K::revision, U::expected},
                                       {"expected_origin", K::optional_text, U::param_if_given}}};
// Unlike in `kSaveSecretRevision`, an absent `expected_origin` is sent as null here, because its
// use is the default `param`.
constexpr Args<3> kRemoveSecret{{{"name", K::text},
                                 {"revision", K::optional_revision, U::expected},
                                 {"expected_origin", K::optional_text}}};
constexpr Args<3> kRemoveSecretRevision{
    {{"name", K::text}, {"revision", K::revision, U::expected}, {"expected_origin", K::optional_text}}};
// Notification and SMS sources.
constexpr Args<3> kSmsTopics{
    {{"source_id", K::text}, {"topics", K::texts}, {"revision", K::optional_revision, U::expected}}};
constexpr Args<4> kNotificationApps{{{"bundle_ids", K::texts},
                                     {"source_id", K::optional_text},
                                     {"revision", K::optional_revision, U::expected},
                                     {"options", K::optional_notification_options}}};
// Mail setup and review.
constexpr Args<3> kMailSetup{{{"draft", K::source}, {"password", K::text}, {"save", K::yes_no}}};
constexpr Args<3> kPlanReview{{{"source_id", K::text}, {"from", K::text}, {"through", K::text}}};
constexpr Args<3> kReviewItems{{{"id", K::text}, {"before", K::optional_count}, {"category", K::optional_text}}};
// `uid` is a required count, so an absent or null value is not read as none the way `before` is in
// `kReviewItems`.
constexpr Args<2> kReviewBody{{{"id", K::text}, {"uid", K::count}}};
constexpr Args<2> kReplaySummary{{{"id", K::text}, {"request_id", K::text}}};
constexpr Args<2> kJobEvent{{{"job_id", K::text}, {"event_id", K::text}}};
constexpr Args<2> kIdEvent{{{"id", K::text}, {"event_id", K::text}}};
// Message history and reading.
constexpr Args<1> kQuery{{{"query", K::value, U::whole}}};
// Serves both get_message_events and get_message_text. `revision` is a signed integer sent as a
// parameter, not the request's expected revision.
constexpr Args<3> kPage{{{"id", K::text}, {"offset", K::offset}, {"revision", K::signed_integer}}};
constexpr Args<2> kReadingPoints{{{"id", K::text}, {"retry", K::yes_no}}};
// Agent setup and sessions.
constexpr Args<2> kManageMcp{{{"change", K::optional_value, U::local}, {"hook", K::optional_value, U::local}}};
// `change` has to be present, though it may be null. For manage_mcp both keys may be absent and
// then read as null.
constexpr Args<1> kAgentControl{{{"change", K::value, U::local}}};

// Without a `method` the service gets the page's name: "set_muted" stays "set_muted", while
// "get_automation_run" is given "automations.run". The span is kept, not the array, so `arguments`
// must refer to static storage.
constexpr Command service(std::string_view name, std::span<const Argument> arguments, std::string_view method = {}) {
  return Command{.name = name, .arguments = arguments, .route = Route::service,
                 .method = method.empty() ? name : method};
}
// `method` stays empty, since this route has no control method to send: the service is ensured
// first and the work is then local.
constexpr Command connect_local(std::string_view name, std::span<const Argument> arguments = kNone) {
  return Command{.name = name, .arguments = arguments, .route = Route::connect_local};
}
// The route can be replaced for the sake of report_operation_failure, which takes local arguments
// but is answered on the spot.
constexpr Command local(std::string_view name, std::span<const Argument> arguments, Route route = Route::local) {
  return Command{.name = name, .arguments = arguments, .route = route};
}

// The element count is deduced from the rows, so a new row compiles into the array and then trips
// the assertion below until its number is raised too. Names must stay unique, as `find` stops at
// the first match.
constexpr std::array kCommands{
    service("get_snapshot", kNone),
    service("update_settings", kUpdateSettings),
    service("clear_environment_override", kClearOverride),
    service("adopt_legacy_theme", kAdoptTheme),
    service("set_muted", kSetMuted),
    service("get_permissions", kNone),
    service("migrate_legacy_credentials", kNone),
    connect_local("open_config_folder"),
    connect_local("open_logs_folder"),
    connect_local("open_external_link", kUrl),
    connect_local("open_minimax_console"),
    connect_local("choose_script"),
    local("paste_into_key_field", kNone),
    local("set_dock_preference", kShowInDock),
    service("configure_history_password", kPassword),
    service("unlock_history", kPassword),
    service("lock_history", kNone),
    service("unlock_history_face", kNone),
    service("clear_history", kNone),
    local("report_operation_failure", kFailure, Route::on_the_spot),
    service("check_and_speak", kNone),
    service("submit_speech", kText),
    service("submit_sample", kText),
    service("get_available_voices", kRefresh),
    service("get_output_devices", kNone),
    service("player_action", kAction),
    service("presence_action", kAction),
    service("job_action", kJobAction),
    service("start_camera_preview", kNone),
    service("get_camera_frame", kSession),
    service("stop_camera_preview", kSession),
    service("get_camera_devices", kNone),
    service("create_reminder", kCreateReminder),
    service("get_reminders", kGetReminders),
    service("get_reminder_plans", kNone),
    service("preview_reminders_from_text", kPreviewFromText),
    service("preview_reminder_batch", kBatch),
    service("create_reminder_batch", kBatch),
    service("reminder_plan_action", kPlanAction),
    service("update_reminder_plan", kUpdatePlan),
    service("save_automation", kRule),
    service("delete_automation", kIdRevision),
    service("get_automation_runs", kCursor),
    service("get_automation_run", kId, "automations.run"),
    service("create_source", kCreateSource),
    service("save_source", kSource),
    service("delete_source", kIdRevision),
    service("rotate_source_token", kIdRevision),
    service("get_source_token", kId),
    service("test_connection", kTestConnection),
    service("authorize_secret", kName),
    service("save_secret", kSaveSecret),
    service("save_secret_revision", kSaveSecretRevision, "secrets.set"),
    service("remove_secret", kRemoveSecret),
    service("remove_secret_revision", kRemoveSecretRevision, "secrets.remove"),
    service("save_sms_topics", kSmsTopics),
    service("recheck_sms", kNone),
    service("save_notification_apps", kNotificationApps),
    service("get_notification_apps", kNone),
    service("recheck_notifications", kNone),
    service("mail_setup", kMailSetup),
    service("get_mail_reviews", kNone),
    service("plan_mail_review", kPlanReview),
    service("start_mail_review", kId),
    service("cancel_mail_review", kId),
    service("get_mail_review_items", kReviewItems),
    service("get_mail_review_body", kReviewBody),
    service("reuse_mail_review_results", kId),
    service("enqueue_mail_review_summary", kId),
    service("replay_mail_review_summary", kReplaySummary),
    service("get_mail_original", kJobEvent),
    service("recover_mail_summary", kJobEvent),
    service("get_summary_evidence", kIdEvent),
    service("get_messages", kQuery, "messages.list"),
    service("get_message_detail", kId, "messages.detail"),
    service("get_message_events", kPage, "messages.events"),
    service("get_message_text", kPage, "messages.text"),
    service("prepare_reading_points", kReadingPoints),
    service("retry_full_translation", kId),
    connect_local("manage_mcp", kManageMcp),
    connect_local("agent_control", kAgentControl),
};
// Catches a row lost or added by accident at compile time. The header states the same number and
// has to follow it.
static_assert(kCommands.size() == 81);

}  // namespace

// The span views the constant array, so it and the pointers from `find` stay valid for the whole
// run.
std::span<const Command> table() { return kCommands; }

// A linear search by exact, case-sensitive name. "Set_Muted" or an empty name gives nullptr, which
// the caller must check before passing the command to `run`.
const Command* find(std::string_view name) {
  auto found = std::ranges::find(kCommands, name, &Command::name);
  return found == kCommands.end() ? nullptr : &*found;
}

}  // namespace tovu::app::commands
