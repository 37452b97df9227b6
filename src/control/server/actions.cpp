#include "control/server/actions.h"

#include <boost/asio/experimental/awaitable_operators.hpp>

#include <optional>
#include <string>
#include <variant>

#include "app/core/core.h"
#include "app/diagnostics.h"
#include "app/history.h"
#include "base/context/context.h"
#include "base/log.h"
#include "base/runtime/oneshot.h"
#include "base/runtime/outcome.h"
#include "control/dispatch.h"
#include "control/leases.h"
#include "control/server/configuration.h"
#include "control/server/errors.h"
#include "control/server/names.h"
#include "domain/model/jobs/source.h"
#include "domain/operation.h"
#include "control/preview.h"
#include "platform/camera/preview.h"
#include "storage/db/operations.h"
#include "storage/db/store_health.h"
#include "storage/db/tokens.h"

namespace tovu::control::server {

namespace asio = boost::asio;
using requests::Outcome;
using storage::db::operations::BeginOutcome;
using storage::db::operations::OperationRecord;

namespace requests {

// The dispatcher for `action`, run as a task of its own with `call` bound
// around each of its resumptions; dropped with the caller.
asio::awaitable<dispatch::Answer> dispatch_scoped(app::core::Core& core,
                                                  std::shared_ptr<const context::Call> call,
                                                  std::string action, json::Value params) {
  auto [reply, answer] = runtime::make_oneshot<dispatch::Answer>();
  auto work = [](app::core::Core& core, std::string action, json::Value params,
                 runtime::OneShotSender<dispatch::Answer> reply) -> asio::awaitable<void> {
    auto answered = co_await dispatch::dispatch(core, std::move(action), std::move(params));
    reply.send(std::move(answered));
  };
  auto task = work(core, std::move(action), std::move(params), std::move(reply));
  runtime::TaskHandle handle =
      core.runtime_handle().spawn(std::move(task), "action", context::resume_hook(std::move(call)));
  struct Abort {
    runtime::TaskHandle handle;
    ~Abort() { handle.abort(); }
  } abort{handle};
  auto answered = co_await answer.receive();
  if (!answered) co_return std::unexpected<Error>(std::in_place, "Action ended without an answer");
  co_return std::move(*answered);
}

// The same raced against a cancellation request of the operation: nothing
// when the cancellation came first.
asio::awaitable<std::optional<dispatch::Answer>> dispatch_scoped_alt(
    app::core::Core& core, std::shared_ptr<const context::Call> call, std::string action,
    json::Value params, std::string operation_id) {
  using namespace asio::experimental::awaitable_operators;
  auto dispatching = dispatch_scoped(core, std::move(call), std::move(action), std::move(params));
  auto watching = core.db().wait_cancel_requested(std::move(operation_id));
  auto first = co_await (std::move(dispatching) || std::move(watching));
  if (first.index() == 1) co_return std::nullopt;
  co_return std::move(std::get<0>(first));
}

}  // namespace requests

namespace actions {

namespace {

// A storage step of the gate that failed: a store that takes no writes (a
// full or read-only disk) answers one refusal whichever step met it, with
// the fault's word; any other failure the step's own pair.
std::unexpected<Refusal> refuse_storage(const Error& failure, ControlError step) {
  if (failure.store_fault == StoreFault::none) return refuse(step);
  return refuse(errors::kStoreFault, storage::db::store_health::reason(failure.store_fault));
}

bool is_preview_action(std::string_view method) {
  return method == "start_camera_preview" || method == "get_camera_frame" || method == "stop_camera_preview";
}

bool fingerprints_revision(std::string_view method) {
  return method == "update_settings" || method == "adopt_legacy_theme" ||
         method == "clear_environment_override";
}

// An action whose whole effect is one commit that also ends its operation
// (the stored item of "submit_speech"): its claim need not wait for the
// disk, as the sync of the log before the item is answered takes the claim
// along; a power cut before it takes back both, and the caller has heard
// nothing.
bool claim_rides_on_its_effect(std::string_view method) { return method == "submit_speech"; }

// The member at `first` (and `second` within it) when it is a non-empty text.
std::optional<std::string> text_at(const json::Value& params, std::string_view first,
                                   std::string_view second = {}) {
  const json::Value* value = params.find(first);
  if (value && !second.empty()) value = value->find(second);
  const std::string* text = value ? value->as_string() : nullptr;
  if (!text || text->empty()) return std::nullopt;
  return *text;
}

struct Target {
  std::string kind;
  std::string id;
};

std::optional<Target> target_of(std::string_view method, const json::Value& params,
                                const std::optional<ConfigurationExpectation>& expected) {
  auto make = [](std::string_view kind, std::optional<std::string> id) -> std::optional<Target> {
    if (!id) return std::nullopt;
    return Target{std::string(kind), std::move(*id)};
  };
  if (method == "set_muted" || method == "update_settings" || method == "clear_environment_override" ||
      method == "adopt_legacy_theme") {
    return Target{"settings", "singleton"};
  }
  if (method == "configure_history_password") return Target{"security", "history"};
  if (method == "save_secret" || method == "remove_secret" || method == "secrets.set" ||
      method == "secrets.remove") {
    if (!expected) return std::nullopt;
    return Target{"credential", expected->id};
  }
  if (method == "save_source") return make("source", text_at(params, "source", "id"));
  if (method == "rotate_source_token" || method == "delete_source") return make("source", text_at(params, "id"));
  if (method == "job_action" || method == "retry_full_translation" || method == "prepare_reading_points") {
    return make("job", text_at(params, "id"));
  }
  if (method == "presence_action") {
    auto action = text_at(params, "action");
    if (action && (*action == "enroll_add" || *action == "enroll" || *action == "forget")) {
      return Target{"identity", "owner"};
    }
    return std::nullopt;
  }
  if (method == "test_connection") {
    auto kind = text_at(params, "kind");
    if (!kind) return std::nullopt;
    if (*kind == "mail") return make("source", text_at(params, "source_id"));
    for (std::string_view credential : {"summary", "summary_fallback", "tts_openai", "minimax", "minimax_cn",
                                        "minimax_global", "minimax_custom"}) {
      if (*kind == credential) return Target{"credential", *kind};
    }
    return std::nullopt;
  }
  if (method == "save_automation") return make("automation_rule", text_at(params, "rule", "id"));
  if (method == "delete_automation") return make("automation_rule", text_at(params, "id"));
  if (method == "clear_history") return Target{"history", "singleton"};
  if (method == "authorize_secret") return make("credential", text_at(params, "name"));
  if (method == "migrate_legacy_credentials") return Target{"credential_migration", "legacy"};
  if (method == "save_notification_apps" || method == "plan_mail_review" || method == "save_sms_topics") {
    return make("source", text_at(params, "source_id"));
  }
  if (method == "mail_setup") return make("source", text_at(params, "draft", "id"));
  if (method == "start_mail_review" || method == "cancel_mail_review" ||
      method == "enqueue_mail_review_summary" || method == "replay_mail_review_summary" ||
      method == "reuse_mail_review_results") {
    return make("mail_review", text_at(params, "id"));
  }
  if (method == "recover_mail_summary") return make("job", text_at(params, "job_id"));
  return std::nullopt;
}

void stop(app::core::Core& core, const std::optional<std::string>& preview) {
  if (preview) preview::stop(core, *preview);
}

json::Value with_operation(const OperationRecord& record, std::string_view member, json::Value value) {
  json::Object reply;
  reply.emplace("operation", record.to_json());
  reply.emplace(std::string(member), std::move(value));
  return json::Value(std::move(reply));
}

// Leaves a claimed operation "outcome_unknown" unless its request recorded
// an end of its own.
struct OperationGuard {
  const storage::db::Database* db = nullptr;
  std::optional<std::string> id;
  ~OperationGuard() {
    if (db && id) db->abandon_operation(*id);
  }
  void disarm() { id.reset(); }
};

}  // namespace

asio::awaitable<Outcome> handle(std::shared_ptr<ServerState> shared, const Request& request,
                                const std::string& method, bool preview_start) {
  ServerState& state = *shared;
  app::core::Core& core = *state.core;
  const storage::db::Database& db = core.db();
  const json::Value& params = request.params;
  const bool is_public = public_action(method);

  // 1. History before.
  if (!is_public && !requests::history_unlocked(state)) co_return refuse(errors::kLockedBefore);

  // 2. The preview lock, held to the end for the three preview actions.
  std::optional<runtime::AsyncMutex::Guard> preview_lock;
  if (is_preview_action(method)) preview_lock.emplace(co_await state.preview_lock.lock());

  // 3. A live connection, and the lease conditions of the previews.
  auto session_id = context::active_session_id();
  if (!session_id) co_return refuse(errors::kConnectionRequired);
  if (method == "start_camera_preview" && !state.leases->can_preview(*session_id)) {
    co_return refuse(errors::kPreviewNotAllowed);
  }
  if (method == "get_camera_frame" || method == "stop_camera_preview") {
    const json::Value* preview_id = params.find("session_id");
    if (!preview_id || !preview_id->is_string()) co_return refuse(errors::kPreviewSession);
    if (!state.leases->renew_preview(*session_id, *preview_id->as_string())) {
      co_return refuse(errors::kPreviewLease);
    }
  }

  // 4. The configuration item it writes.
  auto expectation = configuration_expectation(request);
  if (!expectation) co_return refuse(expectation.error());
  const std::optional<ConfigurationExpectation>& expected = *expectation;

  // 5.-7. A keyed action registers and claims its operation.
  std::optional<std::string> operation_id;
  OperationGuard guard;
  if (keyed(method)) {
    if (!request.request_key) co_return refuse(errors::kKeyRequired);
    json::Value input = params;
    if (fingerprints_revision(method) || expected) {
      json::Object wrapped;
      wrapped.emplace("params", params);
      if (request.expected_revision) {
        wrapped.emplace("expected_revision", *request.expected_revision);
      } else if (expected) {
        wrapped.emplace("expected_revision", expected->revision);
      } else {
        wrapped.emplace("expected_revision", nullptr);
      }
      input = json::Value(std::move(wrapped));
    }
    const std::string fingerprint = storage::db::token_hash(
        state.owner_token + ":" + domain::operation::fingerprint(method, input));
    // Registered and claimed in one commit: an operation found in any state
    // but "accepted" is answered from its record and nothing runs.
    const auto wait = claim_rides_on_its_effect(method) ? storage::db::CommitWait::none : storage::db::CommitWait::disk;
    auto claim = co_await db.begin_and_claim("owner", *request.request_key, method, fingerprint, wait);
    if (!claim) co_return refuse_storage(claim.error(), errors::kPersistIntent);
    const BeginOutcome& begun = claim->begun;
    if (begun.kind == BeginOutcome::Kind::conflict) co_return refuse(errors::kKeyConflict);
    if (!claim->claimed) {
      if (begun.record.state != "accepted") co_return with_operation(begun.record, "result_available", false);
      co_return refuse(errors::kInProgress);
    }
    operation_id = begun.record.id;
  }

  // 9. The service may have begun to stop since the entry.
  if (core.shutting_down()) {
    if (operation_id) (void)co_await db.transition(*operation_id, "running", "cancelled");
    co_return refuse(errors::kStopping);
  }
  if (operation_id) {
    guard.db = &db;
    guard.id = operation_id;

    // 11.-14. What the operation targets.
    if (auto target = target_of(method, params, expected)) {
      auto linked = co_await db.link_operation(operation_id, target->kind, target->id, "target");
      if (!linked) co_return refuse_storage(linked.error(), errors::kLinkTarget);
    }
    if (method == "player_action" || method == "check_and_speak") {
      std::optional<std::string> playing;
      {
        auto runtime = core.runtime().lock_anyway();
        playing = runtime->playback.job_id;
      }
      if (playing) {
        auto linked = co_await db.link_operation(operation_id, "job", *playing, "observed_target");
        if (!linked) co_return refuse_storage(linked.error(), errors::kLinkPlayback);
      }
    }
    if (method == "recheck_sms" || method == "recheck_notifications") {
      const std::string_view kind = method == "recheck_sms" ? "sms" : "notification";
      auto sources = co_await db.sources();
      if (!sources) co_return refuse(errors::kRefreshTargets);
      for (const auto& source : *sources) {
        if (source.kind != kind) continue;
        auto linked = co_await db.link_operation(operation_id, "source", source.id, "requested_target");
        if (!linked) co_return refuse_storage(linked.error(), errors::kLinkRefresh);
      }
    }
    if (method == "recover_mail_summary") {
      const json::Value* event = params.find("event_id");
      if (event && event->is_string()) {
        auto linked = co_await db.link_operation(operation_id, "event", *event->as_string(), "target");
        if (!linked) co_return refuse_storage(linked.error(), errors::kLinkRecovery);
      }
    }
  }

  // 15. The context of the dispatch.
  auto derived = context::operation_call(operation_id);
  if (!derived) co_return refuse(errors::kApplicationSession);
  derived->expected_configuration = expected;
  auto call = std::make_shared<const context::Call>(std::move(*derived));

  if (operation_id) {
    // 16. A cancellation requested before the start.
    auto requested = co_await db.cancel_requested(*operation_id);
    if (!requested) co_return refuse(errors::kCancellationState);
    if (*requested) {
      auto cancelled = co_await db.transition(*operation_id, "running", "cancelled");
      if (!cancelled) co_return refuse_storage(cancelled.error(), errors::kCancellationState);
      guard.disarm();
      auto record = co_await db.operation(*operation_id, "owner");
      if (!record || !*record) co_return refuse(errors::kOperationUnavailable);
      co_return with_operation(**record, "result_available", false);
    }
  }

  // 17. The revision the client based its write on.
  if (expected) {
    auto checked = co_await db.check_configuration_revision(expected->kind, expected->id, expected->revision);
    if (!checked) {
      if (!checked.error().message.starts_with("CONFIGURATION_CONFLICT")) {
        co_return refuse(errors::kConfigurationRevision);
      }
      if (operation_id) {
        if (!co_await db.transition(*operation_id, "running", "failed")) co_return refuse(errors::kRecordConflict);
        guard.disarm();
      }
      co_return refuse(errors::kConfigurationConflict);
    }
  }

  // 18. The dispatch.
  dispatch::Answer answer;
  if (operation_id) {
    auto raced = co_await requests::dispatch_scoped_alt(core, call, method, params, *operation_id);
    if (!raced) {
      guard.disarm();
      db.abandon_operation(*operation_id);
      core.runtime_changed();
      co_return refuse(errors::kStoppedOnRequest);
    }
    answer = std::move(*raced);
  } else {
    answer = co_await requests::dispatch_scoped(core, call, method, params);
  }

  // 19. The outcome, then the lease and history steps. An action the store
  // refused for its own fault answers that fault, whether or not its
  // failure could be recorded (a full disk refuses that write too).
  const bool store_refused = !answer && answer.error().store_fault != StoreFault::none;
  if (operation_id) {
    auto recorded = co_await db.transition(*operation_id, "running", answer ? "succeeded" : "failed");
    if (!recorded && !store_refused) co_return refuse(errors::kResultNotRecorded);
    if (recorded) guard.disarm();
  }
  std::optional<std::string> capability;
  if (method == "start_camera_preview" && answer) {
    const json::Value* preview_id = answer->find("session_id");
    if (preview_id && preview_id->is_string()) {
      auto owner = context::session();
      if (!owner) co_return refuse(errors::kSessionRequired);
      capability = state.leases->set_preview(*owner, *preview_id->as_string());
      if (!capability) {
        preview::stop(core, *preview_id->as_string());
        co_return refuse(errors::kPreviewStartup);
      }
    }
  }
  if (!is_public && !requests::history_unlocked(state)) {
    if (method == "start_camera_preview") stop(core, state.leases->release_preview(*session_id));
    co_return refuse(errors::kLockedAfterOperation);
  }
  if (method == "lock_history" && answer) stop(core, state.leases->release_preview(*session_id));
  if (method == "configure_history_password" && answer) stop(core, state.leases->revoke_preview());
  if (method == "stop_camera_preview") (void)state.leases->release_preview(*session_id);
  preview_lock.reset();

  // 21.-22. The reply.
  if (!answer) {
    // The client gets a fixed pair; the log gets the action and the
    // failure's category, never its text.
    log::warn("CONTROL_ACTION_FAILED action=" + method +
              " category=" + std::string(app::diagnostics::category(answer.error().message)));
    if (store_refused) co_return refuse_storage(answer.error(), errors::kStoreFault);
    co_return refuse(errors::action_failure(method, answer.error().message));
  }
  if (preview_start) {
    if (!capability) co_return refuse(errors::kPreviewNoLease);
    json::Object reply;
    reply.emplace("capability", *capability);
    reply.emplace("session", std::move(*answer));
    co_return json::Value(std::move(reply));
  }
  if (!operation_id) co_return std::move(*answer);
  auto record = co_await db.operation(*operation_id, "owner");
  if (!record) co_return refuse(errors::kOperationResources);
  if (!*record) co_return refuse(errors::kOperationUnavailable);
  co_return with_operation(**record, "value", std::move(*answer));
}

}  // namespace actions
}  // namespace tovu::control::server
