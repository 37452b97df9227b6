// The dispatcher: the action table's rows, each reading its parameter
// record and running its handler (control/actions/actions.h). The paged
// form of get_reminders and the reminder check of job_action are carried
// out here.
#include "control/dispatch.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "app/core/core.h"
#include "app/snapshot/snapshot.h"
#include "control/actions/actions.h"
#include "control/actions/mail_source.h"
#include "control/dispatch/table.h"
#include "control/params/read.h"
#include "domain/reminders/page.h"
#include "storage/db/jobs_store.h"

namespace tovu::control::dispatch {

namespace {

namespace asio = boost::asio;
namespace actions = control::actions;
using params::Method;

// Turns an action name and its JSON parameters into one call of a handler and passes back that
// handler's answer or failure. A request enters through dispatch, which hands it to an installed
// replacement if there is one and otherwise to the table path: check the name, find its method,
// read the parameters into a typed record, then switch on the method. Reading comes before
// running, so a request refused for its name or parameters has changed nothing. The installed
// replacement is the one piece of mutable state here, and the mutex guards it.
std::mutex dispatcher_mutex;
// Null means the built-in table is in use. It is a shared pointer so that a request already
// running keeps its dispatcher alive when install swaps in another.
std::shared_ptr<const Dispatcher> installed;

constexpr std::uint32_t kDefaultReminderPage = 50;
// The refusal text in reminders spells out "1 to 100" by hand, so a change of this bound has to be
// made there too.
constexpr std::uint32_t kMaxReminderPage = 100;

// Chooses between two forms of the same action. With no offset, no limit and include_plans unset,
// the whole request goes to actions::get_reminders; any one of the three selects the paged form,
// which reads the store from here. An offset of 50 alone, for instance, asks for 50 items starting
// at 50.
asio::awaitable<Answer> reminders(app::core::Core& core, params::RemindersQuery query) {
  if (!query.offset && !query.limit && !query.include_plans) co_return co_await actions::get_reminders(core);
  // The paged form does not pass through actions::get_reminders, so it has to ask the guard
  // itself. Asking first means a refused caller learns nothing about its limit and the store is
  // not read.
  if (auto refused = actions::guard(core)) co_return *refused;
  const std::uint32_t limit = query.limit.value_or(kDefaultReminderPage);
  // An out-of-range limit is refused, not clamped: 0 and 101 both fail, 1 and 100 pass. The value
  // is unsigned, so 0 is the only one below the range.
  if (limit < 1 || limit > kMaxReminderPage) {
    // The detail goes first and the fixed text second here, the reverse of invalid_params below.
    // Both are strings, so take care not to swap them.
    co_return actions::refused_params("limit: must be from 1 to 100 (" + std::to_string(limit) + " given)",
                                      "Invalid reminder page size");
  }
  auto stored = co_await core.db().reminder_page(limit, query.offset.value_or(0), query.include_plans);
  if (!stored) co_return actions::failed(stored.error());
  // The rows are moved out of the store's result, so stored->items and stored->plans must not be
  // read after this.
  domain::reminders::ReminderPage page{
      .items = std::move(stored->items),
      .total = static_cast<std::uint64_t>(stored->total),
      .plans = std::move(stored->plans),
      .plan_total = static_cast<std::uint64_t>(stored->plan_total),
      .next = stored->next,
  };
  co_return domain::reminders::to_value(page);
}

// Adds one check in front of the handler of the same name in actions. When reminder_only is true
// the job is looked up first, and a job of another kind is refused before the action runs; when it
// is absent or false there is no extra lookup.
asio::awaitable<Answer> job_action(app::core::Core& core, params::JobActionParams params) {
  if (params.reminder_only.value_or(false)) {
    auto job = co_await core.db().job(params.id);
    // The id is still needed for this failure text and for the handler, so params is moved only in
    // the last call.
    if (!job) co_return actions::job_failed(job.error(), params.id);
    if (job->kind != "reminder") co_return actions::failed("Expected a reminder");
  }
  co_return co_await actions::job_action(core, std::move(params));
}

// Moves the record of type P out of the variant. std::get throws std::bad_variant_access when the
// variant holds another type, so the type named in each case of run must be the one read_params
// produces for that method. Call it once per request, since the record is moved from afterwards.
template <class P>
P take(params::Params& read) {
  return std::get<P>(std::move(read));
}

// Expects parameters already read for this same method. Cases that take no record ignore what was
// read. The switch has no default, so a compiler that warns about unhandled enumerators can point
// out a method added without a case.
asio::awaitable<Answer> run(app::core::Core& core, Method method, params::Params read) {
  switch (method) {
    // Settings.
    case Method::set_muted:
      co_return co_await actions::set_muted(core, take<params::SetMutedParams>(read));
    case Method::update_settings:
      co_return co_await actions::update_settings(core, take<params::UpdateSettingsParams>(read));
    case Method::clear_environment_override:
      co_return co_await actions::clear_environment_override(
          core, take<params::ClearEnvironmentOverrideParams>(read));
    case Method::adopt_legacy_theme:
      co_return co_await actions::adopt_legacy_theme(core, take<params::AdoptLegacyThemeParams>(read));
    case Method::get_permissions:
      co_return co_await actions::get_permissions(core);
    case Method::get_snapshot: {
      auto snapshot = co_await app::snapshot::build(core, true);
      // The snapshot comes from the app layer and not from an action handler, so its error is
      // turned into an action failure here.
      if (!snapshot) co_return actions::failed(snapshot.error());
      co_return std::move(*snapshot);
    }
    // Secrets and credentials.
    case Method::save_secret:
    // Both names store the secret the same way and differ only in the answer: secrets_set returns
    // the resulting state, save_secret returns null.
    case Method::secrets_set: {
      auto secret = take<params::SaveSecretParams>(read);
      auto state = co_await actions::secrets(core, std::move(secret.name), std::move(secret.value),
                                             std::move(secret.expected_origin));
      // A failure is returned for both names; only a success of save_secret goes on to the null
      // answer.
      if (!state || method == Method::secrets_set) co_return state;
      co_return json::Value(nullptr);
    }
    case Method::remove_secret:
    case Method::secrets_remove: {
      auto secret = take<params::RemoveSecretParams>(read);
      // The same handler as for saving, with no value given in place of the new one; this is what
      // makes the call a removal.
      auto state =
          co_await actions::secrets(core, std::move(secret.name), std::nullopt, std::move(secret.expected_origin));
      if (!state || method == Method::secrets_remove) co_return state;
      co_return json::Value(nullptr);
    }
    case Method::authorize_secret:
      co_return co_await actions::authorize_secret(core, take<params::AuthorizeSecretParams>(read));
    case Method::migrate_legacy_credentials:
      co_return co_await actions::migrate_legacy_credentials(core);
    // History.
    case Method::configure_history_password:
      co_return co_await actions::configure_history_password(core, take<params::HistoryPasswordParams>(read));
    case Method::unlock_history:
      co_return co_await actions::unlock_history(core, take<params::HistoryPasswordParams>(read));
    case Method::lock_history:
      co_return co_await actions::lock_history(core);
    case Method::unlock_history_face:
      co_return co_await actions::unlock_history_face(core);
    case Method::clear_history:
      co_return co_await actions::clear_history(core);
    // Sources.
    case Method::create_source:
      co_return co_await actions::create_source(core, take<params::CreateSourceParams>(read));
    case Method::rotate_source_token:
      // Many methods share IdParams, so a case wired to the wrong handler would still compile and
      // pass take. Check the handler's name against the case when editing these.
      co_return co_await actions::rotate_source_token(core, take<params::IdParams>(read));
    case Method::get_source_token:
      co_return co_await actions::get_source_token(core, take<params::IdParams>(read));
    case Method::save_source:
      co_return co_await actions::save_source(core, take<params::SaveSourceParams>(read));
    case Method::delete_source:
      co_return co_await actions::delete_source(core, take<params::IdParams>(read));
    case Method::test_connection:
      co_return co_await actions::test_connection(core, take<params::TestConnectionParams>(read));
    case Method::save_sms_topics:
      co_return co_await actions::save_sms_topics(core, take<params::SaveSmsTopicsParams>(read));
    case Method::save_notification_apps:
      co_return co_await actions::save_notification_apps(core, take<params::SaveNotificationAppsParams>(read));
    case Method::get_notification_apps:
      co_return co_await actions::get_notification_apps(core);
    case Method::recheck_notifications:
      co_return co_await actions::recheck_notifications(core);
    case Method::recheck_sms:
      co_return co_await actions::recheck_sms(core);
    // Reminders.
    case Method::create_reminder:
      co_return co_await actions::create_reminder(core, take<params::CreateReminderParams>(read));
    case Method::get_reminders:
      // Unqualified on purpose, as is job_action below: these are the wrappers in this namespace.
      // Calling the actions:: versions directly would skip paging here and the reminder check
      // there.
      co_return co_await reminders(core, take<params::RemindersQuery>(read));
    case Method::get_reminder_plans:
      co_return co_await actions::get_reminder_plans(core);
    case Method::preview_reminder_batch:
      co_return co_await actions::preview_reminder_batch(core, take<params::ReminderBatchParams>(read));
    case Method::create_reminder_batch:
      co_return co_await actions::create_reminder_batch(core, take<params::ReminderBatchParams>(read));
    case Method::preview_reminders_from_text:
      co_return co_await actions::preview_reminders_from_text(core, take<params::RemindersFromTextParams>(read));
    case Method::reminder_plan_action:
      co_return co_await actions::reminder_plan_action(core, take<params::ReminderPlanActionParams>(read));
    case Method::update_reminder_plan:
      co_return co_await actions::update_reminder_plan(core, take<params::UpdateReminderPlanParams>(read));
    // Jobs, speech, player, presence, camera and devices.
    case Method::job_action:
      co_return co_await job_action(core, take<params::JobActionParams>(read));
    case Method::player_action:
      co_return co_await actions::player_action(core, take<params::ActionParams>(read));
    case Method::presence_action:
      co_return co_await actions::presence_action(core, take<params::ActionParams>(read));
    case Method::check_and_speak:
      co_return co_await actions::check_and_speak(core);
    case Method::submit_speech:
      co_return co_await actions::submit_speech(core, take<params::SpeechTextParams>(read));
    case Method::submit_sample:
      co_return co_await actions::submit_sample(core, take<params::SpeechTextParams>(read));
    case Method::get_available_voices:
      co_return co_await actions::get_available_voices(core, take<params::AvailableVoicesParams>(read));
    case Method::get_output_devices:
      co_return co_await actions::get_output_devices(core);
    case Method::get_camera_devices:
      co_return co_await actions::get_camera_devices(core);
    case Method::start_camera_preview:
      co_return co_await actions::start_camera_preview(core);
    case Method::get_camera_frame:
      co_return co_await actions::get_camera_frame(core, take<params::CameraSessionParams>(read));
    case Method::stop_camera_preview:
      co_return co_await actions::stop_camera_preview(core, take<params::CameraSessionParams>(read));
    // Automations.
    case Method::save_automation:
      co_return co_await actions::save_automation(core, take<params::SaveAutomationParams>(read));
    case Method::delete_automation:
      co_return co_await actions::delete_automation(core, take<params::IdParams>(read));
    case Method::get_automation_runs:
      co_return co_await actions::get_automation_runs(core, take<params::AutomationRunsParams>(read));
    // Mail.
    case Method::mail_drafts_discard:
      co_return co_await actions::discard_mail_draft(core, take<params::IdParams>(read));
    case Method::get_mail_reviews:
      co_return co_await actions::get_mail_reviews(core);
    case Method::get_mail_review_items:
      co_return co_await actions::get_mail_review_items(core, take<params::MailReviewItemsParams>(read));
    case Method::cancel_mail_review:
      co_return co_await actions::cancel_mail_review(core, take<params::IdParams>(read));
    case Method::reuse_mail_review_results:
      co_return co_await actions::reuse_mail_review_results(core, take<params::IdParams>(read));
    case Method::enqueue_mail_review_summary:
      co_return co_await actions::enqueue_mail_review_summary(core, take<params::IdParams>(read));
    case Method::replay_mail_review_summary:
      co_return co_await actions::replay_mail_review_summary(
          core, take<params::ReplayMailReviewSummaryParams>(read));
    case Method::plan_mail_review:
      co_return co_await actions::plan_mail_review(core, take<params::PlanMailReviewParams>(read));
    case Method::start_mail_review:
      co_return co_await actions::start_mail_review(core, take<params::IdParams>(read));
    case Method::get_mail_review_body:
      co_return co_await actions::get_mail_review_body(core, take<params::MailReviewBodyParams>(read));
    case Method::retry_full_translation:
      co_return co_await actions::retry_full_translation(core, take<params::IdParams>(read));
    case Method::get_summary_evidence:
      co_return co_await actions::get_summary_evidence(core, take<params::SummaryEvidenceParams>(read));
    case Method::get_mail_original:
      co_return co_await actions::get_mail_original(core, take<params::MailOriginalParams>(read));
    case Method::recover_mail_summary:
      co_return co_await actions::recover_mail_summary(core, take<params::MailOriginalParams>(read));
    case Method::mail_setup:
      co_return co_await actions::mail_setup(core, take<params::MailSetupParams>(read));
    case Method::prepare_reading_points:
      co_return co_await actions::prepare_reading_points(core, take<params::PrepareReadingPointsParams>(read));
  }
  // Reached only when the method matches no case above.
  co_return actions::failed("Unknown action");
}

// The action is a view into the string held by dispatch, which stays valid because dispatch awaits
// this call to its end.
asio::awaitable<Answer> table_dispatch(app::core::Core& core, std::string_view action, json::Value params) {
  if (params.is_null()) params = json::Value::object();
  // The name must be in the action table and also be known to the parameter reader; missing from
  // either gives the same text. "mute", with 4 characters, already fails the table's length check.
  if (!action_row(action)) co_return actions::failed("Unknown action");
  auto method = params::find_method(action);
  if (!method) co_return actions::failed("Unknown action");
  auto read = params::read_params(*method, params);
  // The detail comes from the reader and the fixed text from the method, so each action keeps its
  // own wording.
  if (!read) co_return actions::refused_params(read.error().message, params::failure_text(*method));
  co_return co_await run(core, *method, std::move(*read));
}

}  // namespace

// Builds code, fixed text and detail in that order. "Invalid reminder page size" with "limit: bad"
// gives "INVALID_PARAMS: Invalid reminder page size: limit: bad". The code already ends in a colon
// and a space, so none is added after it.
std::string invalid_params(std::string_view fixed_text, std::string_view detail) {
  std::string text(kInvalidParams);
  text += fixed_text;
  text += ": ";
  text += detail;
  return text;
}

void install(Dispatcher dispatcher) {
  // An empty function becomes a null pointer, which dispatch reads as "use the table"; stored as
  // it is, calling it would throw std::bad_function_call. The allocation is done before the lock
  // is taken.
  auto next = dispatcher ? std::make_shared<const Dispatcher>(std::move(dispatcher)) : nullptr;
  std::lock_guard lock(dispatcher_mutex);
  installed = std::move(next);
}

// An installed dispatcher receives the name and parameters untouched: the name check and the
// change of null parameters to an empty object belong to the table path only.
boost::asio::awaitable<Answer> dispatch(app::core::Core& core, std::string action, json::Value params) {
  std::shared_ptr<const Dispatcher> current;
  {
    std::lock_guard lock(dispatcher_mutex);
    // The copy is taken under the lock, and the lock is released before any co_await, so a
    // suspended request never holds the mutex. The copy also keeps the function object, and
    // whatever a coroutine lambda captured in it, alive until the answer is ready.
    current = installed;
  }
  if (current) co_return co_await (*current)(core, std::move(action), std::move(params));
  co_return co_await table_dispatch(core, action, std::move(params));
}

}  // namespace tovu::control::dispatch
