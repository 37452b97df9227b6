#include "control/server/agents.h"

#include <string>

#include "app/context.h"
#include "app/core/core.h"
#include "app/history.h"
#include "base/json/write.h"
#include "control/params/server.h"
#include "control/server/errors.h"
#include "domain/agent/enums.h"
#include "domain/agent/signal.h"
#include "domain/model/clock.h"
#include "storage/db/connection.h"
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

}  // namespace

// The storage work of "agent.receive", one transaction: a duplicate or a
// stale event changes nothing; otherwise the activity row is written.
Result<json::Value> agent_receive_transaction(storage::db::Connection& connection, const std::string& activity_id,
                                              const std::string& fingerprint, const std::string& session_key,
                                              const domain::agent::Signal& signal) {
  namespace db = storage::db;
  return db::transaction(connection, [&]() -> Result<json::Value> {
    auto existing = db::prepare_bound(connection, "SELECT fingerprint, job_id FROM agent_activity WHERE id=?1",
                                      {std::string_view(activity_id)});
    if (!existing) return fail(existing.error());
    auto row = existing->step();
    if (!row) return fail(row.error());
    if (*row) {
      auto stored = existing->text(0);
      if (!stored) return fail(stored.error());
      if (*stored != fingerprint) return fail("Conflicting agent event identity");
      auto job = existing->optional_text(1);
      if (!job) return fail(job.error());
      json::Object duplicate;
      duplicate.emplace("accepted", true);
      duplicate.emplace("duplicate", true);
      duplicate.emplace("job_id", *job ? json::Value(**job) : json::Value());
      return json::Value(std::move(duplicate));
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
        return json::Value(std::move(outcome));
      }
    }
    const std::string data = json::write_compact(signal.to_json_value());
    auto inserted = db::execute_bound(
        connection,
        "INSERT INTO agent_activity(id,session,turn,occurred_at,pending,closed,dismissed,job_id,data,fingerprint) "
        "VALUES(?1,?2,?3,?4,?5,?6,0,NULL,?7,?8)",
        {std::string_view(activity_id), std::string_view(session_key), db::nullable(signal.turn),
         signal.occurred_at, std::int64_t{pends(signal.kind) ? 1 : 0}, std::int64_t{closes(signal.kind) ? 1 : 0},
         std::string_view(data), std::string_view(fingerprint)});
    if (!inserted) return fail(inserted.error());
    json::Object outcome;
    outcome.emplace("accepted", true);
    outcome.emplace("job_id", nullptr);
    return json::Value(std::move(outcome));
  });
}

}  // namespace requests

namespace agents {

namespace {

std::unexpected<ControlError> refuse(ControlError pair) { return std::unexpected<ControlError>(pair); }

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

asio::awaitable<Outcome> receive(app::core::Core& core, const json::Value& params) {
  auto delivery = params::read_delivery(params);
  if (!delivery) co_return refuse(errors::kAgentParams);
  const domain::agent::Signal& signal = delivery->signal;
  if (!signal.validate(domain::model::now_ms()) || !delivery->validate_text()) {
    co_return refuse(errors::kAgentDelivery);
  }
  const std::string label(domain::agent::client_label(signal.client));
  const bool report = signal.kind == domain::agent::Kind::report;
  const std::string session_key =
      storage::db::token_hash(label + ":" + (report ? signal.project_id : std::string()) + ":" + signal.session);
  const std::string activity_id = storage::db::token_hash(session_key + ":" + signal.event_id);
  const json::Value identity = json::Value::array(
      {json::Value(domain::agent::name_of(signal.kind)), signal.turn ? json::Value(*signal.turn) : json::Value(),
       delivery->text ? json::Value(*delivery->text) : json::Value()});
  const std::string fingerprint = storage::db::token_hash(json::write_compact(identity));
  auto work = [activity_id, fingerprint, session_key, signal](storage::db::Connection& connection) {
    return requests::agent_receive_transaction(connection, activity_id, fingerprint, session_key, signal);
  };
  auto outcome = co_await core.db().call(std::move(work));
  if (!outcome) co_return refuse(errors::kAgentDelivery);
  const json::Value* accepted = outcome->find("accepted");
  if (accepted && *accepted == json::Value(true) && !outcome->find("duplicate")) core.changed();
  co_return std::move(*outcome);
}

}  // namespace

asio::awaitable<Outcome> handle(std::shared_ptr<ServerState> state, std::string_view method,
                                const json::Value& params) {
  app::core::Core& core = *state->core;
  if (!app::context::request_active()) co_return refuse(errors::kAgentNotLive);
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
  if (!app::context::active_session_is_gui() || !app::history::require_unlocked(core)) {
    co_return refuse(errors::kAgentLocked);
  }
  const json::Value* id_value = params.find("id");
  const std::string* id = id_value ? id_value->as_string() : nullptr;
  if (!id || !is_activity_id(*id)) co_return refuse(errors::kAgentParams);
  const std::string activity_id = *id;
  if (method == "agent.dismiss") {
    auto retire = [activity_id](storage::db::Connection& connection) {
      return storage::db::execute(connection,
                                  "UPDATE agent_activity SET pending=0,dismissed=1 WHERE id=?1 AND pending=1",
                                  {activity_id});
    };
    if (!co_await core.db().call(std::move(retire))) co_return refuse(errors::kAgentUnavailable);
    core.changed();
    json::Object answer;
    answer.emplace("ok", true);
    co_return json::Value(std::move(answer));
  }
  auto read = [activity_id](storage::db::Connection& connection) {
    return storage::db::query_text(connection, "SELECT data FROM agent_activity WHERE id=?1 AND dismissed=0",
                                   {activity_id});
  };
  auto data = co_await core.db().call(std::move(read));
  if (!data || !*data || !app::history::require_unlocked(core)) co_return refuse(errors::kAgentUnavailable);
  auto signal = domain::agent::Signal::from_json_text(**data);
  if (!signal) co_return refuse(errors::kAgentUnavailable);
  json::Object answer;
  answer.emplace("terminal", signal->terminal.value_or(std::string()));
  co_return json::Value(std::move(answer));
}

}  // namespace agents
}  // namespace tovu::control::server
