#include "control/server/requests.h"

#include <chrono>
#include <string>
#include <variant>

#include "app/core/core.h"
#include "app/core/sources.h"
#include "app/health.h"
#include "app/history.h"
#include "app/host/session_host.h"
#include "app/snapshot/snapshot.h"
#include "base/context/context.h"
#include "base/json/parse.h"
#include "base/log.h"
#include "control/leases.h"
#include "control/params/server.h"
#include "control/server/actions.h"
#include "control/server/agents.h"
#include "control/server/errors.h"
#include "control/server/names.h"
#include "control/preview.h"
#include "domain/model/jobs/source.h"
#include "domain/model/settings/settings.h"
#include "platform/camera/preview.h"
#include "platform/launch/launch.h"
#include "platform/native/session_state.h"
#include "platform/native/capabilities.h"
#include "domain/model/jobs/automation.h"
#include "domain/model/jobs/job.h"
#include "storage/db/kept_sources.h"
#include "storage/db/operations.h"
#include "storage/db/queries/list.h"
#include "storage/db/queries/messages.h"
#include "storage/db/store_health.h"

namespace tovu::control::server::requests {

namespace asio = boost::asio;
using namespace std::chrono_literals;

namespace {

constexpr auto kEventWait = 1s;

// The five methods that still answer while the core stops.
bool answers_while_stopping(std::string_view method) {
  return method == "service.status" || method == "service.stop" || method == "operations.get" ||
         method == "workspace.get" || method == "diagnostics.get";
}

bool is_agent_method(std::string_view method) {
  return method == "agent.receive" || method == "agent.permissions" || method == "agent.dismiss" ||
         method == "agent.focus";
}

bool needs_settings_revision(std::string_view method) {
  return method == "update_settings" || method == "adopt_legacy_theme" ||
         method == "clear_environment_override";
}

const std::string* string_member(const json::Value& params, std::string_view key) {
  const json::Value* member = params.find(key);
  return member ? member->as_string() : nullptr;
}

asio::awaitable<Outcome> service_status(ServerState& state) {
  app::core::Core& core = *state.core;
  // The status answers at once whatever the database thread is busy with.
  auto sources = co_await storage::db::kept_sources(core.db());
  if (!sources) co_return refuse(errors::kServiceHealth);
  bool sms_configured = false;
  for (const auto& source : *sources) sms_configured |= source.enabled && source.kind == "sms";
  app::health::SettingsView settings;
  {
    auto held = core.settings().lock_anyway();
    settings.api_enabled = held->server.enabled;
    settings.camera_assist_enabled = held->camera_assist_enabled;
    settings.notifications_enabled = held->notifications_enabled;
  }
  json::Value report;
  {
    auto runtime = core.runtime().lock_anyway();
    const json::Value host_status = core.host() ? core.host()->status() : json::Value::object();
    app::health::RuntimeView view;
    for (const auto& [component, text] : runtime->host_errors) {
      (void)text;
      if (component == "tray" || component == "shortcuts") view.unavailable.insert(component);
    }
    view.api_running = runtime->api_running;
    view.api_error = runtime->api_error.has_value();
    view.camera_permission = runtime->presence.camera_permission;
    view.notification_access = runtime->notification_access;
    view.sms = runtime->sms;
    view.stopping = runtime->stopping;
    view.storage_fault = storage::db::store_health::reason(core.db().store_fault());
    report = app::health::report(host_status, view, settings, state.workers_enabled, sms_configured);
  }
  report["protocol"] = 1;
  report["workers_enabled"] = state.workers_enabled;
  report["unavailable"] = json::Value::array({"windows_host"});
  // A new layout's index is made after the start, while searches go on.
  report["search_index"] = core.db().search_index_rebuilding() ? "rebuilding" : "ready";
  co_return report;
}

asio::awaitable<Outcome> gui_heartbeat(ServerState& state, const Request& request) {
  auto heartbeat = params::read_heartbeat(request.params);
  if (!heartbeat) co_return refuse(errors::kHeartbeatParams, heartbeat.error().message);
  auto session = context::active_session_id();
  if (!session) co_return refuse(errors::kConnectionRequired);
  state.leases->heartbeat(*session, heartbeat->visible, heartbeat->focused, heartbeat->minimized);
  app::core::Core& core = *state.core;
  if (!heartbeat->visible || heartbeat->minimized) {
    bool revoked = false;
    {
      auto runtime = core.runtime().lock_anyway();
      revoked = runtime->history.revoke_connection(*session);
    }
    if (revoked) core.changed();
    if (auto preview = state.leases->release_preview(*session)) preview::stop(core, *preview);
  }
  const bool focused = state.leases->focused();
  {
    auto runtime = core.runtime().lock_anyway();
    runtime->gui_focused = focused;
  }
  json::Object answer;
  answer.emplace("expires_in_seconds", 15);
  co_return json::Value(std::move(answer));
}

asio::awaitable<Outcome> events_subscribe(ServerState& state, SubscriptionSlot& slot) {
  auto [subscription, watermark] = state.events->subscribe();
  auto held = co_await slot.lock.lock();
  slot.subscription = std::move(subscription);
  co_return app::events::serialize_position(watermark);
}

asio::awaitable<Outcome> events_next(SubscriptionSlot& slot) {
  auto held = co_await slot.lock.lock();
  if (!slot.subscription) co_return refuse(errors::kSubscribeFirst);
  app::events::Next next = co_await slot.subscription->next(kEventWait);
  json::Object answer;
  if (auto* event = std::get_if<app::events::Position>(&next)) {
    answer.emplace("event", app::events::serialize_position(*event));
  } else if (std::holds_alternative<app::events::Lagged>(next)) {
    answer.emplace("resync_required", true);
  } else if (std::holds_alternative<app::events::Closed>(next)) {
    co_return refuse(errors::kStreamClosed);
  } else {
    answer.emplace("event", nullptr);
  }
  co_return json::Value(std::move(answer));
}

// Runs `read` between the two history checks.
template <class Read>
asio::awaitable<Outcome> with_history(ServerState& state, Read read) {
  if (!history_unlocked(state)) co_return refuse(errors::kLockedBefore);
  Outcome outcome = co_await read();
  if (!history_unlocked(state)) co_return refuse(errors::kLockedAfterQuery);
  co_return outcome;
}

asio::awaitable<Outcome> settings_get(ServerState& state) {
  app::core::Core& core = *state.core;
  if (!history_unlocked(state)) co_return refuse(errors::kLockedBefore);
  auto configuration = co_await core.configuration_lock().lock();
  auto revision = co_await core.db().settings_revision();
  if (!revision) co_return refuse(errors::kSettingsQuery);
  json::Value settings;
  {
    auto held = core.settings().lock_anyway();
    settings = held->api_value();
  }
  if (!history_unlocked(state)) co_return refuse(errors::kLockedAfterQuery);
  json::Object answer;
  answer.emplace("revision", *revision);
  answer.emplace("settings", std::move(settings));
  co_return json::Value(std::move(answer));
}

asio::awaitable<Outcome> diagnostics_get(ServerState& state) {
  app::core::Core& core = *state.core;
  return with_history(state, [&core]() -> asio::awaitable<Outcome> {
    auto read_capabilities = [resources = core.resources_dir()] {
      return platform::native::capabilities(resources);
    };
    json::Value capabilities = co_await core.runtime_handle().spawn_blocking(std::move(read_capabilities));
    json::Object answer;
    {
      auto runtime = core.runtime().lock_anyway();
      json::Value bound(nullptr);
      if (runtime->api_bound) {
        domain::model::settings::ServerSettings server;
        server.host = runtime->api_bound->first;
        server.port = runtime->api_bound->second;
        bound = server.to_json_value();
      }
      answer.emplace("api_running", runtime->api_running);
      answer.emplace("api_bound", std::move(bound));
      answer.emplace("capabilities", std::move(capabilities));
      answer.emplace("data_dir", core.data_dir().string());
      answer.emplace("log_dir", core.log_dir().string());
    }
    co_return json::Value(std::move(answer));
  });
}

asio::awaitable<Outcome> sources_list(ServerState& state) {
  app::core::Core& core = *state.core;
  return with_history(state, [&core]() -> asio::awaitable<Outcome> {
    // The credential states are worked out first (a changed mail binding
    // wakes the source workers); the answer is the sources themselves.
    if (auto states = co_await app::core::sources::list_sources(core); !states) {
      co_return refuse(errors::kCredentialMetadata);
    }
    auto sources = co_await core.db().sources();
    if (!sources) co_return refuse(errors::kSourceQuery);
    json::Array items;
    for (const auto& source : *sources) items.push_back(source.to_value());
    co_return json::Value(std::move(items));
  });
}

asio::awaitable<Outcome> operations_get(ServerState& state, const Request& request, bool cancel) {
  app::core::Core& core = *state.core;
  const std::string* id = string_member(request.params, "id");
  if (!history_unlocked(state)) co_return refuse(errors::kLockedBefore);
  if (!id) co_return refuse(errors::kOperationId);
  Result<std::optional<storage::db::operations::OperationRecord>> record;
  if (cancel) {
    record = co_await core.db().request_cancel(*id);
    core.runtime_changed();
  } else {
    record = co_await core.db().owner_operation(*id);
  }
  if (!history_unlocked(state)) co_return refuse(errors::kLockedAfterQuery);
  if (!record) co_return refuse(errors::kOperationStorage);
  co_return *record ? (*record)->to_json() : json::Value();
}

asio::awaitable<Outcome> operations_list(ServerState& state, const Request& request) {
  app::core::Core& core = *state.core;
  if (!history_unlocked(state)) co_return refuse(errors::kLockedBefore);
  auto query = params::read_operation_query(request.params);
  if (!query) co_return refuse(errors::kOperationQueryParams, query.error().message);
  auto page = co_await core.db().list(*query);
  if (!history_unlocked(state)) co_return refuse(errors::kLockedAfterQuery);
  if (!page) co_return refuse(errors::kOperationQuery);
  co_return page->to_json();
}

// The message reads: the id (and for events and text the revision) first;
// the history re-check comes before the mapping of a failed read.
asio::awaitable<Outcome> messages(ServerState& state, const Request& request) {
  const storage::db::Database& db = state.core->db();
  if (!history_unlocked(state)) co_return refuse(errors::kLockedBefore);
  const std::string_view method = request.method;
  if (method == "messages.list") {
    auto query = params::read_message_query(request.params);
    if (!query) co_return refuse(errors::kMessageQueryParams, query.error().message);
    // Its bounds are the caller's to mend, not a failed query.
    if (auto bounded = storage::db::queries::check_query(*query); !bounded) {
      co_return refuse(errors::kMessageQueryParams, bounded.error().message);
    }
    auto page = co_await db.list_messages(std::move(*query));
    if (!history_unlocked(state)) co_return refuse(errors::kLockedAfterQuery);
    if (!page) co_return refuse(errors::kMessageQuery);
    co_return page->to_json();
  }
  const std::string* id = string_member(request.params, "id");
  if (!id) co_return refuse(errors::kMessageId);
  if (method == "messages.get") {
    auto job = co_await db.shown_job(*id);
    if (!history_unlocked(state)) co_return refuse(errors::kLockedAfterQuery);
    if (!job) co_return refuse(errors::kMessageQuery);
    co_return job->to_value();
  }
  if (method == "messages.detail") {
    auto detail = co_await db.message_detail(*id);
    if (!history_unlocked(state)) co_return refuse(errors::kLockedAfterQuery);
    if (!detail) co_return refuse(errors::message_content(detail.error().message));
    co_return std::move(*detail);
  }
  // The offset counts only as a non-negative integer, passed on whole.
  const json::Value* offset_value = request.params.find("offset");
  const std::uint64_t offset = offset_value ? offset_value->as_u64().value_or(0) : 0;
  const json::Value* revision_value = request.params.find("revision");
  const std::optional<std::int64_t> revision = revision_value ? revision_value->as_i64() : std::nullopt;
  if (!revision) co_return refuse(errors::kContentRevision);
  Result<json::Value> content = fail("unread");
  if (method == "messages.events") {
    auto page = co_await db.message_events(*id, offset, *revision);
    content = page ? Result<json::Value>(page->to_json()) : fail(std::move(page.error()));
  } else {
    auto window = co_await db.message_text(*id, offset, *revision);
    content = window ? Result<json::Value>(window->to_json()) : fail(std::move(window.error()));
  }
  if (!history_unlocked(state)) co_return refuse(errors::kLockedAfterQuery);
  if (!content) co_return refuse(errors::message_content(content.error().message));
  co_return std::move(*content);
}

asio::awaitable<Outcome> server_method(std::shared_ptr<ServerState> shared, const Request& request,
                                       SubscriptionSlot& slot, bool& handled) {
  ServerState& state = *shared;
  app::core::Core& core = *state.core;
  const std::string_view method = request.method;
  handled = true;
  if (method == "actions.list") co_return actions_list();
  if (method == "service.status") co_return co_await service_status(state);
  if (method == "service.stop") {
    co_await core.stop();
    json::Object answer;
    answer.emplace("state", "stopping");
    co_return json::Value(std::move(answer));
  }
  if (method == "service.open_gui") {
    auto spec = core.host() ? std::optional(core.host()->spec()) : std::nullopt;
    if (!spec || platform::camera::user_session_blocked()) co_return refuse(errors::kGuiUnavailable);
    auto open = [spec = *spec] { return platform::launch::open_gui(spec, platform::native::gui_opener()); };
    auto opened = co_await core.runtime_handle().spawn_blocking(std::move(open));
    if (!opened) co_return refuse(errors::kGuiUnavailable);
    json::Object answer;
    answer.emplace("opened", true);
    co_return json::Value(std::move(answer));
  }
  if (method == "gui.heartbeat") co_return co_await gui_heartbeat(state, request);
  if (method == "events.subscribe") co_return co_await events_subscribe(state, slot);
  if (method == "events.next") co_return co_await events_next(slot);
  if (method == "workspace.get") {
    auto snapshot = co_await app::snapshot::workspace(core);
    if (!snapshot) co_return refuse(errors::kWorkspace);
    co_return std::move(*snapshot);
  }
  if (method == "history.status") {
    auto runtime = core.runtime().lock_anyway();
    co_return runtime->history.status();
  }
  if (method == "diagnostics.get") co_return co_await diagnostics_get(state);
  if (method == "settings.get") co_return co_await settings_get(state);
  if (method == "sources.list") co_return co_await sources_list(state);
  if (method == "secrets.status") {
    app::core::Core& core = *state.core;
    co_return co_await with_history(state, [&core]() -> asio::awaitable<Outcome> {
      auto states = co_await app::core::sources::list_sources(core);
      if (!states) co_return refuse(errors::kCredentialStatus);
      co_return std::move(*states);
    });
  }
  if (method == "mail.drafts.list") {
    co_return co_await with_history(state, [&core]() -> asio::awaitable<Outcome> {
      auto drafts = co_await core.db().drafts();
      if (!drafts) co_return refuse(errors::kMailDrafts);
      // Each draft record as the JSON value it was stored as.
      json::Array items;
      items.reserve(drafts->size());
      for (const std::string& text : *drafts) {
        auto value = json::parse(text);
        if (!value) co_return refuse(errors::kSerialization);
        items.push_back(std::move(*value));
      }
      co_return json::Value(std::move(items));
    });
  }
  if (method == "automations.list") {
    co_return co_await with_history(state, [&core]() -> asio::awaitable<Outcome> {
      auto rules = co_await core.db().rules();
      if (!rules) co_return refuse(errors::kRuleQuery);
      json::Array items;
      items.reserve(rules->size());
      for (const auto& rule : *rules) items.push_back(rule.to_json_value());
      co_return json::Value(std::move(items));
    });
  }
  if (method == "automations.run") {
    if (!history_unlocked(state)) co_return refuse(errors::kLockedBefore);
    const std::string* id = string_member(request.params, "id");
    if (!id) co_return refuse(errors::kRunId);
    auto run = co_await core.db().run(*id);
    if (!history_unlocked(state)) co_return refuse(errors::kLockedAfterQuery);
    if (!run) co_return refuse(errors::kExecutionRecord);
    co_return run->to_json_value();
  }
  if (method.starts_with("messages.")) {
    if (method == "messages.list" || method == "messages.get" || method == "messages.detail" ||
        method == "messages.events" || method == "messages.text") {
      co_return co_await messages(state, request);
    }
  }
  if (method == "operations.list") co_return co_await operations_list(state, request);
  if (method == "operations.get") co_return co_await operations_get(state, request, false);
  if (method == "operations.cancel") co_return co_await operations_get(state, request, true);
  handled = false;
  co_return refuse(errors::kUnknownMethod);
}

}  // namespace

bool history_unlocked(const ServerState& state) {
  if (!state.core) return true;
  return app::history::require_unlocked(*state.core).has_value();
}

asio::awaitable<Outcome> handle(std::shared_ptr<ServerState> state, const Request& request,
                                std::shared_ptr<SubscriptionSlot> slot) {
  const bool preview_start = request.method == "preview.start";
  const std::string method = preview_start ? std::string("start_camera_preview") : request.method;
  if (state->core->shutting_down() && !answers_while_stopping(method)) co_return refuse(errors::kStopping);
  if (is_agent_method(method)) co_return co_await agents::handle(state, method, request.params);
  if (needs_settings_revision(method) && !request.expected_revision) {
    co_return refuse(errors::kRevisionRequired);
  }
  if (method == "preview.frame") {
    auto frame = params::read_frame(request.params);
    if (!frame) co_return refuse(errors::kPreviewParams, frame.error().message);
    auto session = context::active_session_id();
    if (!session) co_return refuse(errors::kConnectionRequired);
    co_return co_await preview::check_authority(*state, *session, *frame);
  }
  if (!is_action(method)) {
    bool handled = false;
    Outcome outcome = co_await server_method(state, request, *slot, handled);
    if (handled) co_return outcome;
    co_return refuse(errors::kUnknownMethod);
  }
  co_return co_await actions::handle(state, request, method, preview_start);
}

}  // namespace tovu::control::server::requests
