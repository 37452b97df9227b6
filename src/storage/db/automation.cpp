#include "storage/db/automation.h"

#include <vector>

#include "domain/model/clock.h"
#include "domain/model/jobs/automation.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/operations.h"
#include "storage/db/revisions.h"
#include "storage/db/rows.h"

namespace tovu::storage::db::automation {

Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS automation_dispatches(id TEXT PRIMARY KEY,event_id TEXT NOT "
      "NULL,rule_id TEXT NOT NULL,rule_version TEXT NOT NULL,rule_json TEXT,payload_json "
      "TEXT,UNIQUE(event_id,rule_id,rule_version));");
}

Result<void> cancel_pending(Connection& connection, const std::optional<std::string>& rule_id,
                            const std::optional<std::string>& source_id) {
  auto statement = prepare_bound(
      connection,
      "SELECT a.id FROM automation_dispatches a JOIN control_operations o ON o.id=a.id WHERE "
      "o.state='accepted' AND (?1 IS NULL OR a.rule_id=?1) AND (?2 IS NULL OR "
      "json_extract(a.payload_json,'$.source_id')=?2)",
      {nullable(rule_id), nullable(source_id)});
  if (!statement) return fail(std::move(statement.error()));
  auto ids = text_rows(*statement);
  if (!ids) return fail(std::move(ids.error()));
  statement->reset();
  for (const auto& id : *ids) {
    if (auto cancelled = cancel_unstarted_id(connection, id); !cancelled) return cancelled;
  }
  return {};
}

Result<void> cancel_unstarted_id(Connection& connection, std::string_view dispatch_id) {
  auto cancelled = execute_changes(
      connection,
      "UPDATE control_operations SET state='cancelled',updated_at=?2 WHERE id=?1 AND "
      "state='accepted'",
      {dispatch_id, std::to_string(domain::model::now_ms())});
  if (!cancelled) return fail(std::move(cancelled.error()));
  if (*cancelled == 0) return {};
  if (auto cleared = execute(
          connection,
          "UPDATE automation_dispatches SET rule_json=NULL,payload_json=NULL WHERE id=?1",
          {dispatch_id});
      !cleared) {
    return cleared;
  }
  auto data = query_text(connection, "SELECT data FROM automation_runs WHERE id=?1", {dispatch_id});
  if (!data) return fail(std::move(data.error()));
  if (!*data) return {};
  auto run = domain::model::jobs::AutomationRun::from_json(**data);
  if (!run) return fail(std::move(run.error()));
  run->state = "cancelled";
  run->finished_at = domain::model::now_ms();
  run->error = std::string(domain::model::jobs::kCancelledBeforeExecution);
  return save_run(connection, *run);
}

Result<void> save_run(Connection& connection, const domain::model::jobs::AutomationRun& run) {
  return execute(connection, "UPDATE automation_runs SET data=?2 WHERE id=?1",
                 {run.id, run.write_json()});
}

// Completed by the automation work.
Result<void> publish(Connection&, std::string_view, std::string_view,
                     const std::optional<std::string>&, const json::Value&) {
  return {};
}

namespace {

using domain::model::jobs::AutomationRule;

Result<AutomationRule> store_rule(Connection& connection, AutomationRule rule,
                                  const std::optional<std::uint64_t>& expected,
                                  const std::optional<std::string>& operation_id) {
  auto changed = revisions::rule(connection, rule, expected);
  if (!changed) return fail(std::move(changed.error()));
  if (*changed) {
    if (auto cancelled = cancel_pending(connection, rule.id, std::nullopt); !cancelled) {
      return fail(std::move(cancelled.error()));
    }
  }
  if (auto written = execute(connection,
                             "INSERT INTO automations(id,data) VALUES(?1,?2) ON CONFLICT(id) DO "
                             "UPDATE SET data=excluded.data",
                             {rule.id, rule.write_json()});
      !written) {
    return fail(std::move(written.error()));
  }
  if (auto linked = operations::link(connection, operation_id, "automation_rule", rule.id, "result");
      !linked) {
    return fail(std::move(linked.error()));
  }
  return rule;
}

}  // namespace

}  // namespace tovu::storage::db::automation

namespace tovu::storage::db {

boost::asio::awaitable<Result<domain::model::jobs::AutomationRule>> Database::save_rule(
    domain::model::jobs::AutomationRule rule, std::optional<std::uint64_t> expected_revision,
    std::optional<std::string> operation_id) const {
  auto work = [rule = std::move(rule), expected_revision,
               operation_id = std::move(operation_id)](Connection& connection) {
    return transaction(connection, [&] {
      return automation::store_rule(connection, rule, expected_revision, operation_id);
    });
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db

namespace tovu::storage::db {

namespace {

Result<void> record_stopped_in(Connection& connection, domain::model::jobs::AutomationRun& run) {
  const std::int64_t now = domain::model::now_ms();
  if (auto updated = execute_bound(connection,
                                   "UPDATE control_operations SET state='outcome_unknown',"
                                   "updated_at=?2 WHERE id=?1 AND state='running'",
                                   {run.id, now});
      !updated) {
    return updated;
  }
  // An operation that already ended keeps its outcome, and its run too.
  if (connection.changes() != 1) return {};
  run.state = "outcome_unknown";
  run.finished_at = now;
  run.success = false;
  run.error = std::string(automation::kStoppedOnRequest);
  if (auto saved = automation::save_run(connection, run); !saved) return saved;
  return execute(connection,
                 "UPDATE automation_dispatches SET rule_json=NULL,payload_json=NULL WHERE id=?1",
                 {run.id});
}

}  // namespace

boost::asio::awaitable<Result<std::vector<domain::model::jobs::AutomationRun>>>
Database::recent_automation_runs() const {
  // The output, which can be long, stays in the database.
  auto work = [](Connection& connection) {
    return json_rows(connection,
                     "SELECT json_set(data,'$.output','') FROM automation_runs ORDER BY created_at "
                     "DESC,id DESC LIMIT 1",
                     &domain::model::jobs::AutomationRun::from_json);
  };
  co_return co_await read(std::move(work));
}

boost::asio::awaitable<Result<void>> Database::record_stopped(
    domain::model::jobs::AutomationRun run) const {
  auto work = [run = std::move(run)](Connection& connection) mutable {
    return transaction(connection, [&] { return record_stopped_in(connection, run); });
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db

namespace tovu::storage::db {

boost::asio::awaitable<Result<void>> Database::delete_rule(std::string id,
                                                           std::optional<std::uint64_t> expected_revision,
                                                           std::optional<std::string> operation_id) const {
  auto work = [id = std::move(id), expected_revision, operation_id = std::move(operation_id)](
                  Connection& connection) {
    return transaction(connection, [&]() -> Result<void> {
      if (auto revised = revisions::deleted(connection, "automation_rule", id, expected_revision); !revised) {
        return revised;
      }
      if (auto cancelled = automation::cancel_pending(connection, id, std::nullopt); !cancelled) return cancelled;
      if (auto removed = execute(connection, "DELETE FROM automations WHERE id=?1", {id}); !removed) {
        return removed;
      }
      return operations::link(connection, operation_id, "automation_rule", id, "result");
    });
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<std::vector<domain::model::jobs::AutomationRule>>> Database::rules() const {
  auto work = [](Connection& connection) {
    return json_rows(connection, "SELECT data FROM automations ORDER BY id",
                     &domain::model::jobs::AutomationRule::from_json);
  };
  co_return co_await read(std::move(work));
}

boost::asio::awaitable<Result<std::vector<domain::model::jobs::AutomationRun>>> Database::recent_runs() const {
  auto work = [](Connection& connection) {
    return json_rows(connection, "SELECT data FROM automation_runs ORDER BY created_at DESC,id DESC LIMIT 100",
                     &domain::model::jobs::AutomationRun::from_json);
  };
  co_return co_await read(std::move(work));
}

boost::asio::awaitable<Result<std::vector<automation::PagedRun>>> Database::runs_page(
    std::optional<std::pair<std::int64_t, std::string>> cursor, std::uint32_t limit) const {
  auto work = [cursor = std::move(cursor), limit](Connection& connection) -> Result<std::vector<automation::PagedRun>> {
    std::optional<std::int64_t> time;
    std::optional<std::string> id;
    if (cursor) {
      time = cursor->first;
      id = cursor->second;
    }
    auto statement = prepare_bound(connection,
                                   "SELECT created_at,data FROM automation_runs WHERE ?1 IS NULL OR "
                                   "created_at<?1 OR (created_at=?1 AND id<?2) ORDER BY created_at DESC,"
                                   "id DESC LIMIT ?3",
                                   {nullable(time), nullable(id), static_cast<std::int64_t>(limit)});
    if (!statement) return fail(std::move(statement.error()));
    std::vector<automation::PagedRun> runs;
    for (;;) {
      auto row = statement->step();
      if (!row) return fail(std::move(row.error()));
      if (!*row) break;
      auto created_at = statement->integer(0);
      if (!created_at) return fail(std::move(created_at.error()));
      auto data = statement->text(1);
      if (!data) return fail(std::move(data.error()));
      auto run = domain::model::jobs::AutomationRun::from_json(*data);
      if (!run) return fail(std::move(run.error()));
      runs.push_back({*created_at, std::move(*run)});
    }
    return runs;
  };
  co_return co_await read(std::move(work));
}

}  // namespace tovu::storage::db
