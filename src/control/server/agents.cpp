#include "control/server/agents.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/core.h"
#include "app/history.h"
#include "base/context/context.h"
#include "base/json/write.h"
#include "control/params/server.h"
#include "control/server/errors.h"
#include "domain/agent/enums.h"
#include "domain/agent/signal.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/source.h"
#include "storage/db/agents.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/intake.h"
#include "storage/db/job_rows.h"
#include "storage/db/tokens.h"

namespace tovu::control::server {

namespace asio = boost::asio;
using requests::Outcome;

namespace requests {

namespace {

bool closes(domain::agent::Kind kind) {
  using domain::agent::Kind;
  return kind == Kind::answered || kind == Kind::finished || kind == Kind::cancelled ||
         kind == Kind::failed || kind == Kind::ended;
}

bool pends(domain::agent::Kind kind) {
  using domain::agent::Kind;
  return kind == Kind::permission || kind == Kind::input || kind == Kind::failed;
}

std::string_view priority_of(domain::agent::Kind kind) {
  using domain::agent::Kind;
  return kind == Kind::permission || kind == Kind::input || kind == Kind::failed ? "urgent" : "normal";
}

std::uint64_t ttl_seconds_of(domain::agent::Kind kind) {
  using domain::agent::Kind;
  switch (kind) {
    case Kind::finished:
      return 120;
    case Kind::report:
      return 86'400;
    case Kind::test:
      return 60;
    default:
      return 900;
  }
}

constexpr std::int64_t kPermissionDelayMs = 1'500;
constexpr std::string_view kConflictingIdentity = "Conflicting agent event identity";

}  // namespace

// What "agent.receive" reads before its storage call.
struct ReceiveContext {
  domain::agent::Preferences preferences;
  bool english = false;
  bool caption_only = false;
};

// The outcome object of a delivery and the jobs it cancelled.
struct ReceiveOutcome {
  json::Value outcome;
  std::vector<std::string> finished;
};

// The storage work of "agent.receive", one transaction: a duplicate or a
// stale event changes nothing; otherwise earlier activity of the session is
// retired, the event's announcement (when it has one) is taken in as a job
// of the local UI source, and the activity row is written.
Result<ReceiveOutcome> agent_receive_transaction(storage::db::Connection& connection, const std::string& activity_id,
                                                 const std::string& fingerprint, const std::string& session_key,
                                                 const domain::agent::Signal& signal,
                                                 const std::optional<std::string>& text,
                                                 const ReceiveContext& context,
                                                 const std::optional<std::string>& operation_id) {
  namespace db = storage::db;
  return db::transaction(connection, [&]() -> Result<ReceiveOutcome> {
    auto existing = db::prepare_bound(connection, "SELECT fingerprint, job_id FROM agent_activity WHERE id=?1",
                                      {std::string_view(activity_id)});
    if (!existing) return fail(existing.error());
    auto row = existing->step();
    if (!row) return fail(row.error());
    if (*row) {
      auto stored = existing->text(0);
      if (!stored) return fail(stored.error());
      if (*stored != fingerprint) return fail(std::string(kConflictingIdentity));
      auto job = existing->optional_text(1);
      if (!job) return fail(job.error());
      json::Object duplicate;
      duplicate.emplace("accepted", true);
      duplicate.emplace("duplicate", true);
      duplicate.emplace("job_id", *job ? json::Value(**job) : json::Value());
      return ReceiveOutcome{json::Value(std::move(duplicate)), {}};
    }
    if (static_cast<int>(signal.kind) <= static_cast<int>(domain::agent::Kind::failed)) {
      auto stale = db::query_nullable_integer(
          connection,
          "SELECT 1 FROM agent_activity WHERE session=?1 AND ("
          "(closed=1 AND occurred_at>=?2 AND (?3 IS NULL OR turn IS NULL)) OR "
          "(closed=1 AND ?3 IS NOT NULL AND turn=?3) OR "
          "(json_extract(data,'$.kind')='started' AND occurred_at>?2)) LIMIT 1",
          {std::string_view(session_key), signal.occurred_at, db::nullable(signal.turn)});
      if (!stale) return fail(stale.error());
      if (*stale) {
        json::Object outcome;
        outcome.emplace("accepted", false);
        outcome.emplace("stale", true);
        return ReceiveOutcome{json::Value(std::move(outcome)), {}};
      }
    }
    auto finished = db::agents::retire_previous(connection, signal, session_key);
    if (!finished) return fail(std::move(finished.error()));

    const domain::agent::ProjectRule* rule = nullptr;
    for (const auto& candidate : context.preferences.rules) {
      if (candidate.project_id == signal.project_id) {
        rule = &candidate;
        break;
      }
    }
    const std::optional<std::string> announcement =
        text ? text : signal.announcement(context.preferences, rule, context.english);

    std::optional<std::string> job_id;
    if (announcement) {
      auto source_data = db::agents::local_ui_source(connection);
      if (!source_data) return fail(std::move(source_data.error()));
      auto source = domain::model::jobs::Source::from_text(*source_data);
      if (!source) return fail(std::move(source.error()));
      const std::string label(domain::agent::client_label(signal.client));
      db::jobs_store::Ingest request;
      request.item.text = *announcement;
      request.item.title = signal.project == label ? label : label + " \u00b7 " + signal.project;
      request.item.conversation_id = session_key;
      request.item.priority = std::string(priority_of(signal.kind));
      request.item.ttl_seconds = ttl_seconds_of(signal.kind);
      request.source = std::move(*source);
      request.kind = signal.kind == domain::agent::Kind::test ? "caption_test" : "speak";
      request.request_key = "agent:" + activity_id;
      auto taken = db::jobs_store::ingest_in(connection, request, operation_id);
      if (!taken) return fail(std::move(taken.error()));
      if (!taken->created) {
        json::Object duplicate;
        duplicate.emplace("accepted", true);
        duplicate.emplace("duplicate", true);
        duplicate.emplace("job_id", taken->job.id);
        return ReceiveOutcome{json::Value(std::move(duplicate)), std::move(*finished)};
      }
      domain::model::jobs::Job& job = taken->job;
      if (context.caption_only || signal.kind == domain::agent::Kind::test ||
          (rule && rule->route == domain::agent::Route::captions)) {
        job.caption_only = true;
      }
      if (signal.kind == domain::agent::Kind::permission) job.ready_at += kPermissionDelayMs;
      if (auto written = db::write_job(connection, job); !written) return fail(std::move(written.error()));
      job_id = job.id;
    }

    const std::string data = json::write_compact(signal.to_json_value());
    auto inserted = db::execute_bound(
        connection,
        "INSERT INTO agent_activity(id,session,turn,occurred_at,pending,closed,dismissed,job_id,data,fingerprint) "
        "VALUES(?1,?2,?3,?4,?5,?6,0,?7,?8,?9)",
        {std::string_view(activity_id), std::string_view(session_key), db::nullable(signal.turn),
         signal.occurred_at, std::int64_t{pends(signal.kind) ? 1 : 0}, std::int64_t{closes(signal.kind) ? 1 : 0},
         db::nullable(job_id), std::string_view(data), std::string_view(fingerprint)});
    if (!inserted) return fail(inserted.error());
    json::Object outcome;
    outcome.emplace("accepted", true);
    outcome.emplace("job_id", job_id ? json::Value(*job_id) : json::Value());
    return ReceiveOutcome{json::Value(std::move(outcome)), std::move(*finished)};
  });
}

}  // namespace requests

namespace agents {

namespace {

bool is_activity_id(const std::string& id) {
  if (id.size() != 64) return false;
  for (char c : id) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool history_allows(app::core::Core& core) {
  auto runtime = core.runtime().lock_anyway();
  return !runtime->history.is_locked();
}

// The settings "agent.receive" reads once, under the settings read lock.
// Captions stand in for speech when the settings ask for captions only.
// (A provider whose credential is missing also makes the announcement
// caption-only under "always" and "when_muted_or_unavailable"; the core has
// no speech credential reader yet, so a credential counts as present.)
requests::ReceiveContext receive_context(app::core::Core& core) {
  requests::ReceiveContext context;
  auto settings = core.settings().lock_anyway();
  context.preferences = settings->agents;
  context.english = settings->output_language == "en";
  context.caption_only = settings->caption_mode == "only";
  return context;
}

// Stops the playback of a job the agent activity cancelled and hides its
// caption when it is the current one. The audio player does not exist yet:
// a cancelled job that is not playing needs nothing more, so this does
// nothing for now.
void stop_playback(app::core::Core&, const std::string&) {}

asio::awaitable<Outcome> receive(app::core::Core& core, const json::Value& params) {
  auto delivery = params::read_delivery(params);
  if (!delivery) co_return refuse(errors::kAgentParams, delivery.error().message);
  const domain::agent::Signal& signal = delivery->signal;
  // A signal or text out of its rules is the caller's to mend: the answer
  // names the field and the rule.
  Result<void> checked = signal.validate(domain::model::now_ms());
  if (checked) checked = delivery->validate_text();
  if (!checked) co_return refuse(Refusal(errors::kAgentParams.code, checked.error().message));
  const std::string label(domain::agent::client_label(signal.client));
  const bool report = signal.kind == domain::agent::Kind::report;
  const std::string session_key =
      storage::db::token_hash(label + ":" + (report ? signal.project_id : std::string()) + ":" + signal.session);
  const std::string activity_id = storage::db::token_hash(session_key + ":" + signal.event_id);
  const json::Value identity = json::Value::array(
      {json::Value(domain::agent::name_of(signal.kind)), signal.turn ? json::Value(*signal.turn) : json::Value(),
       delivery->text ? json::Value(*delivery->text) : json::Value()});
  const std::string fingerprint = storage::db::token_hash(json::write_compact(identity));
  auto work = [activity_id, fingerprint, session_key, signal, text = delivery->text,
               context = receive_context(core), operation = context::operation_id()](
                  storage::db::Connection& connection) {
    return requests::agent_receive_transaction(connection, activity_id, fingerprint, session_key, signal, text,
                                               context, operation);
  };
  auto outcome = co_await core.db().call(std::move(work));
  if (!outcome && outcome.error().store_fault != StoreFault::none) co_return refuse(errors::kAgentNotStored);
  if (!outcome && outcome.error().message == requests::kConflictingIdentity) {
    co_return refuse(errors::kAgentDelivery, "this event was delivered before with another turn or text");
  }
  if (!outcome) co_return refuse(errors::kAgentDelivery);
  for (const std::string& job_id : outcome->finished) stop_playback(core, job_id);
  const json::Value* accepted = outcome->outcome.find("accepted");
  if (accepted && *accepted == json::Value(true) && !outcome->outcome.find("duplicate")) core.changed();
  co_return std::move(outcome->outcome);
}

}  // namespace

asio::awaitable<Outcome> handle(std::shared_ptr<ServerState> state, std::string_view method,
                                const json::Value& params) {
  app::core::Core& core = *state->core;
  if (!context::request_active()) co_return refuse(errors::kAgentNotLive);
  if (method == "agent.receive") co_return co_await receive(core, params);
  if (method == "agent.permissions") {
    domain::agent::Preferences preferences;
    {
      auto settings = core.settings().lock_anyway();
      preferences = settings->agents;
    }
    const bool allowed = history_allows(core) && !core.shutting_down();
    json::Object answer;
    answer.emplace("playback", allowed && preferences.mcp_playback);
    answer.emplace("presence", allowed && preferences.mcp_presence);
    answer.emplace("reminders", allowed && preferences.mcp_reminders);
    co_return json::Value(std::move(answer));
  }
  if (method != "agent.dismiss" && method != "agent.focus") co_return refuse(errors::kAgentParams);
  if (!context::active_session_is_gui() || !app::history::require_unlocked(core)) {
    co_return refuse(errors::kAgentLocked);
  }
  const json::Value* id_value = params.find("id");
  const std::string* id = id_value ? id_value->as_string() : nullptr;
  if (!id || !is_activity_id(*id)) co_return refuse(errors::kAgentParams);
  const std::string activity_id = *id;
  if (method == "agent.dismiss") {
    auto finished = co_await core.db().agent_dismiss(activity_id);
    if (!finished) co_return refuse(errors::kAgentUnavailable);
    if (*finished) stop_playback(core, **finished);
    core.changed();
    json::Object answer;
    answer.emplace("ok", true);
    co_return json::Value(std::move(answer));
  }
  // The terminal to bring forward; a signal without one answers the empty
  // text, which the GUI takes as nothing to focus.
  auto terminal = co_await core.db().agent_focus_terminal(activity_id);
  if (!app::history::require_unlocked(core)) co_return refuse(errors::kAgentUnavailable);
  std::string shown;
  if (terminal) {
    shown = std::move(*terminal);
  } else if (terminal.error().message != storage::db::agents::kSessionUnavailable) {
    co_return refuse(errors::kAgentUnavailable);
  }
  json::Object answer;
  answer.emplace("terminal", std::move(shown));
  co_return json::Value(std::move(answer));
}

}  // namespace agents
}  // namespace tovu::control::server
