/*
 * Turns a method name and a JSON value into a typed parameter record, driven by one constant table
 * with a row per method. find_method searches the rows by name; the other lookups use the
 * enumerator as an index, which holds only while rows and enumerators share one order. read_params
 * takes the row's reader, which runs the record's table and wraps the result in the Params
 * variant. On failure it makes two texts, one for the log and one for the client.
 */
#include "control/params/read.h"

#include <array>
#include <type_traits>
#include <utility>

#include "domain/record/record.h"

namespace tovu::control::params {
namespace {

using Reader = Result<Params> (*)(const json::Value&, std::string& failing_path);

// Reads the record of `table()`'s type into a Params; a failure leaves the
// failing value's place in `failing_path`.
template <auto table>
Result<Params> read_record(const json::Value& value, std::string& failing_path) {
  using R = typename std::remove_cvref_t<decltype(table())>::value_type;
  // Besides the error, the read reports the failing value's path, which read_params puts before
  // the message in the client's answer.
  auto read = record::from_value_tracked(value, table(), failing_path);
  if (!read) return fail(std::move(read.error()));
  // Naming R selects the variant's alternative by type, so R must stand in Params exactly once; a
  // record left out of the variant stops the build here.
  return Params(std::in_place_type<R>, std::move(*read));
}

// Rows are filled by position, so the member order is part of the table's format: a row that sets
// `secret` has to spell out `failure` first, even when it is the default, as save_secret does.
struct Entry {
  Method method;
  std::string_view name;
  Reader read;  // null: the method reads nothing
  std::string_view failure = kInvalidParameters;
  // Belongs to the method, not to the record: methods that share a record each need the mark, as
  // save_secret and secrets.set do.
  bool secret = false;
};

// Instances of read_record for different tables have one function type, so each fits a Reader.
// This one still refuses an unknown key, unlike the null reader of get_reminder_plans.
constexpr Reader kNone = &read_record<no_params_table>;
constexpr Reader kId = &read_record<id_params_table>;

// A new method needs its enumerator, a row at the same position and a larger kMethodCount. A
// surplus row does not compile; a missing one leaves the last element zeroed, so index 66 would
// hold method 0 (recheck_sms) and the order check below would fail.
constexpr std::array<Entry, kMethodCount> kEntries{{
    {Method::recheck_sms, "recheck_sms", kNone},
    {Method::lock_history, "lock_history", kNone},
    {Method::get_snapshot, "get_snapshot", kNone},
    {Method::clear_history, "clear_history", kNone},
    {Method::check_and_speak, "check_and_speak", kNone},
    {Method::get_permissions, "get_permissions", kNone},
    {Method::get_mail_reviews, "get_mail_reviews", kNone},
    {Method::get_output_devices, "get_output_devices", kNone},
    {Method::get_camera_devices, "get_camera_devices", kNone},
    {Method::unlock_history_face, "unlock_history_face", kNone},
    {Method::start_camera_preview, "start_camera_preview", kNone},
    {Method::get_notification_apps, "get_notification_apps", kNone},
    {Method::recheck_notifications, "recheck_notifications", kNone},
    {Method::migrate_legacy_credentials, "migrate_legacy_credentials", kNone},
    {Method::get_reminder_plans, "get_reminder_plans", nullptr},

    {Method::save_secret, "save_secret", &read_record<save_secret_params_table>,
     kInvalidParameters, true},
    {Method::secrets_set, "secrets.set", &read_record<save_secret_params_table>,
     kInvalidParameters, true},
    {Method::remove_secret, "remove_secret", &read_record<remove_secret_params_table>},
    {Method::secrets_remove, "secrets.remove", &read_record<remove_secret_params_table>},
    {Method::authorize_secret, "authorize_secret", &read_record<authorize_secret_params_table>},
    {Method::clear_environment_override, "clear_environment_override",
     &read_record<clear_environment_override_params_table>},
    {Method::configure_history_password, "configure_history_password",
     &read_record<history_password_params_table>, kInvalidParameters, true},
    {Method::unlock_history, "unlock_history", &read_record<history_password_params_table>,
     kInvalidParameters, true},
    {Method::update_settings, "update_settings", &read_record<update_settings_params_table>},
    {Method::adopt_legacy_theme, "adopt_legacy_theme",
     &read_record<adopt_legacy_theme_params_table>},

    {Method::create_source, "create_source", &read_record<create_source_params_table>},
    {Method::save_source, "save_source", &read_record<save_source_params_table>},
    {Method::delete_source, "delete_source", kId},
    {Method::get_source_token, "get_source_token", kId},
    {Method::rotate_source_token, "rotate_source_token", kId},
    {Method::test_connection, "test_connection", &read_record<test_connection_params_table>},
    {Method::save_notification_apps, "save_notification_apps",
     &read_record<save_notification_apps_params_table>},
    {Method::save_sms_topics, "save_sms_topics", &read_record<save_sms_topics_params_table>},

    {Method::set_muted, "set_muted", &read_record<set_muted_params_table>},
    {Method::job_action, "job_action", &read_record<job_action_params_table>},
    {Method::submit_speech, "submit_speech", &read_record<speech_text_params_table>},
    {Method::submit_sample, "submit_sample", &read_record<speech_text_params_table>},
    {Method::player_action, "player_action", &read_record<action_params_table>},
    {Method::presence_action, "presence_action", &read_record<action_params_table>},
    {Method::get_camera_frame, "get_camera_frame", &read_record<camera_session_params_table>},
    {Method::stop_camera_preview, "stop_camera_preview",
     &read_record<camera_session_params_table>},
    {Method::get_available_voices, "get_available_voices",
     &read_record<available_voices_params_table>},
    {Method::get_summary_evidence, "get_summary_evidence",
     &read_record<summary_evidence_params_table>},
    {Method::prepare_reading_points, "prepare_reading_points",
     &read_record<prepare_reading_points_params_table>},
    {Method::retry_full_translation, "retry_full_translation", kId},

    {Method::create_reminder, "create_reminder", &read_record<create_reminder_params_table>},
    {Method::get_reminders, "get_reminders", &read_record<reminders_query_table>,
     "Invalid reminder query"},
    {Method::create_reminder_batch, "create_reminder_batch",
     &read_record<reminder_batch_params_table>, "Invalid reminder batch"},
    {Method::preview_reminder_batch, "preview_reminder_batch",
     &read_record<reminder_batch_params_table>, "Invalid reminder batch"},
    {Method::preview_reminders_from_text, "preview_reminders_from_text",
     &read_record<reminders_from_text_params_table>, "Invalid reminder description"},
    {Method::reminder_plan_action, "reminder_plan_action",
     &read_record<reminder_plan_action_params_table>, "Invalid reminder action"},
    {Method::update_reminder_plan, "update_reminder_plan",
     &read_record<update_reminder_plan_params_table>, "Invalid reminder edit"},

    {Method::mail_setup, "mail_setup", &read_record<mail_setup_params_table>,
     kInvalidParameters, true},
    {Method::mail_drafts_discard, "mail.drafts.discard", kId, "Invalid mail draft identity"},
    {Method::plan_mail_review, "plan_mail_review", &read_record<plan_mail_review_params_table>},
    {Method::start_mail_review, "start_mail_review", kId},
    {Method::cancel_mail_review, "cancel_mail_review", kId},
    {Method::reuse_mail_review_results, "reuse_mail_review_results", kId},
    {Method::enqueue_mail_review_summary, "enqueue_mail_review_summary", kId},
    {Method::get_mail_review_items, "get_mail_review_items",
     &read_record<mail_review_items_params_table>},
    {Method::get_mail_review_body, "get_mail_review_body",
     &read_record<mail_review_body_params_table>},
    {Method::replay_mail_review_summary, "replay_mail_review_summary",
     &read_record<replay_mail_review_summary_params_table>},
    {Method::get_mail_original, "get_mail_original", &read_record<mail_original_params_table>},
    {Method::recover_mail_summary, "recover_mail_summary",
     &read_record<mail_original_params_table>},

    {Method::save_automation, "save_automation", &read_record<save_automation_params_table>},
    {Method::delete_automation, "delete_automation", kId},
    {Method::get_automation_runs, "get_automation_runs",
     &read_record<automation_runs_params_table>},
}};

// Evaluated by the compiler. For example, save_source is enumerator 26 and delete_source 27; with
// their rows exchanged, entry() would read the params of one with the table of the other.
constexpr bool entries_in_enum_order() {
  for (std::size_t i = 0; i < kEntries.size(); ++i) {
    if (static_cast<std::size_t>(kEntries[i].method) != i) return false;
  }
  return true;
}
static_assert(entries_in_enum_order(), "kEntries must list the methods in enum order");

// The index is not checked at run time: `method` must be one of the enumerators, as find_method
// returns them.
const Entry& entry(Method method) { return kEntries[static_cast<std::size_t>(method)]; }

}  // namespace

std::optional<Method> find_method(std::string_view name) {
  // Compares the spelling clients send, not the enumerator: "secrets.set" is found, "secrets_set"
  // gives nullopt.
  for (const Entry& candidate : kEntries) {
    if (candidate.name == name) return candidate.method;
  }
  return std::nullopt;
}

// The view refers to a string literal, so it stays valid while the program runs; the same holds
// for failure_text.
std::string_view method_name(Method method) { return entry(method).name; }

std::string_view failure_text(Method method) { return entry(method).failure; }

bool carries_secret(Method method) { return entry(method).secret; }

Result<Params> read_params(Method method, const json::Value& params, std::string* diagnostic) {
  const Entry& reading = entry(method);
  // Returns before `params` is looked at, so get_reminder_plans accepts even a string or an array.
  if (reading.read == nullptr) return NoParams{};
  // Static, so one empty object serves every call with null `params`.
  static const json::Value empty = json::Value::object();
  std::string place;
  // Only a null in place of the whole value becomes {}: get_automation_runs then reads a record
  // without a cursor, while job_action fails for want of its required keys.
  auto read = reading.read(params.is_null() ? empty : params, place);
  if (read) return read;
  // Refers into `read`, which lives until the return. refuse is called just to fill `diagnostic`,
  // so the error it returns is discarded; the client's error is built separately below.
  const std::string& message = read.error().message;
  (void)refuse(reading.failure, reading.secret ? std::string_view("redacted") : std::string_view(message),
               diagnostic);
  // For mail_setup with 5 as `password`, the diagnostic is "Invalid action parameters;
  // detail=redacted" and the client is told "password: invalid type, expected a string". A method
  // without the secret mark keeps the reader's whole message in both texts.
  return fail(read_failure(place, message, reading.secret));
}

}  // namespace tovu::control::params
