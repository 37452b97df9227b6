/*
 * Turns published events into stored runs of the automation rules they match, and carries each run
 * through its states inside SQLite. Publishing writes a dispatch, a control operation and a run
 * under one shared id, all starting at "accepted". A claim moves one of them to "running" or
 * cancels those whose rule or source no longer allows them, and an outcome or a stop then ends it.
 * The operation's state column decides who wins: updates test it first, and the run's JSON
 * follows. The free functions open no transaction themselves; the Database methods that write wrap
 * them in one.
 */
#include "storage/db/automation.h"

#include <vector>

#include "base/digest.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/log.h"
#include "base/uuid.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/automation.h"
#include "domain/operation.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/operations.h"
#include "storage/db/revisions.h"
#include "storage/db/rows.h"
#include "storage/db/queries/counts_cache.h"
#include "storage/db/store_stamp.h"

namespace tovu::storage::db::automation {

// The two JSON columns are nullable because they are emptied once a dispatch ends, while the row
// itself stays. The UNIQUE key therefore still recognises an event that was handled long ago. The
// statement also joins to control_operations, automation_runs and automations elsewhere, and none
// of those is created here.
Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS automation_dispatches(id TEXT PRIMARY KEY,event_id TEXT NOT "
      "NULL,rule_id TEXT NOT NULL,rule_version TEXT NOT NULL,rule_json TEXT,payload_json "
      "TEXT,UNIQUE(event_id,rule_id,rule_version));");
}

// Cancels dispatches that are accepted but not yet started. A null argument means no filter on
// that column, so two nulls cancel all accepted dispatches. The source is not a column of its own:
// it is read from the payload's "source_id", which `publish` writes at the top level of the JSON.
// Running dispatches are left alone.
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
  // The ids are already copied out, so the select is ended before the loop updates the tables it
  // reads from.
  statement->reset();
  for (const auto& id : *ids) {
    if (auto cancelled = cancel_unstarted_id(connection, id); !cancelled) return cancelled;
  }
  return {};
}

// Cancels one dispatch if it is still accepted. The conditional update comes first and acts as the
// test: with no row changed the dispatch has started, ended or never existed, and the call
// succeeds without touching its run or its JSON. A dispatch without a run row still has its
// operation cancelled, but a run that does not read is an error, so callers need a transaction
// around this to keep the earlier updates from standing alone.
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

// Replaces the run's whole JSON with the caller's copy, so a field the caller did not load is
// lost. The created_at column is not touched, which keeps the run's place in the paged order. An
// id without a row changes nothing and still succeeds.
Result<void> save_run(Connection& connection, const domain::model::jobs::AutomationRun& run) {
  return execute(connection, "UPDATE automation_runs SET data=?2 WHERE id=?1",
                 {run.id, run.write_json()});
}

// The version is a fingerprint of the rule's JSON, not a counter. Since a nonzero revision is part
// of that JSON, two rules alike except for revisions 1 and 2 have different versions. A revision
// of 0 is taken out first, so such a rule hashes like one whose JSON has no revision at all.
// Changing what goes in here changes the version of existing rules, and events they already
// handled would no longer be recognised.
Result<std::string> rule_version(const domain::model::jobs::AutomationRule& rule) {
  json::Value value = rule.to_json_value();
  if (rule.revision == 0) {
    json::Object* object = value.as_object();
    if (!object) return fail("Invalid rule");
    object->erase("revision");
  }
  return domain::operation::fingerprint("automation.rule", value);
}

namespace {

using domain::model::jobs::AutomationRule;
using domain::model::jobs::AutomationRun;

// The raw text is kept beside the id so that a rule whose JSON does not parse can still be named
// in the log.
struct RuleRow {
  std::string id;
  std::string data;
};

// Reads the whole table before returning, so callers may write while they walk the rows. Parsing
// is left to them, because one bad rule must not hide the others.
Result<std::vector<RuleRow>> rule_rows(Connection& connection) {
  auto statement = connection.cached("SELECT id,data FROM automations ORDER BY id");
  if (!statement) return fail(std::move(statement.error()));
  std::vector<RuleRow> rows;
  for (;;) {
    auto row = (*statement)->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return rows;
    auto id = (*statement)->text(0);
    if (!id) return fail(std::move(id.error()));
    auto data = (*statement)->text(1);
    if (!data) return fail(std::move(data.error()));
    rows.push_back({std::move(*id), std::move(*data)});
  }
}

// A rule without a source takes events from any source and also events that have none. A rule
// bound to source "a" takes only events from "a": an event from "b", or one without a source, does
// not match.
bool matches(const AutomationRule& rule, std::string_view trigger,
             const std::optional<std::string>& source_id) {
  if (!rule.enabled || rule.trigger != trigger) return false;
  return !rule.source_id || (source_id && *source_id == *rule.source_id);
}

// One stored rule that does not read: the others still run and the
// snapshot shows them (Database::readable_rules); the rule list
// (Database::rules) shows the fault.
void log_unreadable(std::string_view rule_id) {
  std::string line = "AUTOMATION_RULE_UNREADABLE rule=";
  // Cutting the id to 128 bytes bounds the length of the log line; a shorter id is written whole.
  json::append_string(line, rule_id.substr(0, 128));
  log::warn(line);
}

// The operation's request key: SHA-256 of the compact JSON text of
// [event key, rule id, version].
std::string request_key(std::string_view event_key, std::string_view rule_id,
                        std::string_view version) {
  // Encoding the parts as a JSON array keeps their borders in the hashed text. Plain joining would
  // give "ab" + "c" and "a" + "bc" the same key.
  json::Array parts{json::Value(std::string(event_key)), json::Value(std::string(rule_id)),
                    json::Value(std::string(version))};
  return digest::sha256_hex(json::write_compact(json::Value(std::move(parts))));
}

// Records one event for one matching rule. `payload_json` is the wrapped event as it will be
// handed to the run, while `data` is the bare payload, used here only to find a job to link. The
// rule is stored as a snapshot so that the claim can compare it with the rule as it stands by
// then.
Result<void> dispatch(Connection& connection, const AutomationRule& rule,
                      std::string_view event_key, std::string_view trigger,
                      const std::string& payload_json, const json::Value& data) {
  auto version = rule_version(rule);
  if (!version) return fail(std::move(version.error()));
  auto id = uuid::generate_v4_hyphenated();
  if (!id) return fail(std::move(id.error()));
  // OR IGNORE together with the UNIQUE key makes publishing repeatable. Event "e1" sent twice to
  // an unchanged rule inserts once and then reports 0 changes, so no second operation or run is
  // made. After the rule is edited its version differs, and "e1" would be dispatched to it again.
  auto inserted = execute_changes(
      connection,
      "INSERT OR IGNORE INTO automation_dispatches(id,event_id,rule_id,rule_version,rule_json,"
      "payload_json) VALUES(?1,?2,?3,?4,?5,?6)",
      {*id, event_key, rule.id, *version, rule.write_json(), payload_json});
  if (!inserted) return fail(std::move(inserted.error()));
  // This occurrence was dispatched to this version of the rule before.
  if (*inserted == 0) return {};
  const std::int64_t now = domain::model::now_ms();
  // The operation takes the dispatch's id, which is what the joins on o.id=a.id rely on. Its state
  // "accepted" is what makes the dispatch visible to `claim` and `cancel_pending`.
  if (auto operation = execute_bound(
          connection,
          "INSERT INTO control_operations(id,principal,request_key,method,fingerprint,state,"
          "created_at,updated_at) VALUES(?1,'automation',?2,'automation.run',?3,'accepted',?4,?4)",
          {std::string_view(*id), request_key(event_key, rule.id, *version),
           std::string_view(*version), now});
      !operation) {
    return operation;
  }
  AutomationRun run;
  run.id = *id;
  run.operation_id = *id;
  run.state = "accepted";
  run.event_id = std::string(event_key);
  run.rule_version = *version;
  run.rule_id = rule.id;
  run.rule_name = rule.name;
  run.event = std::string(trigger);
  // For now this is the time of publishing; `claim` overwrites it when the run really starts.
  run.started_at = now;
  // There is no column list, so the values depend on the table's column order (id, created_at,
  // data), and adding a column to the table breaks this insert.
  if (auto stored = execute_bound(connection, "INSERT INTO automation_runs VALUES(?1,?2,?3)",
                                  {std::string_view(*id), now, run.write_json()});
      !stored) {
    return stored;
  }
  if (auto linked = operations::link(connection, *id, "automation_run", *id, "created"); !linked) {
    return linked;
  }
  // The link to a job is optional: a payload that is no object, has no "job_id" or holds one that
  // is not a string simply goes without it.
  const json::Value* job_id = data.is_object() ? data.find("job_id") : nullptr;
  if (job_id && job_id->as_string()) {
    return operations::link(connection, *id, "job", *job_id->as_string(), "target");
  }
  return {};
}

}  // namespace

// Creates a dispatch for each readable, enabled rule that matches the event. A rule that does not
// read is logged and skipped, but a failed write ends the loop with an error, leaving it to the
// caller's transaction to undo the dispatches already made for earlier rules.
Result<void> publish(Connection& connection, std::string_view event_key, std::string_view trigger,
                     const std::optional<std::string>& source_id, const json::Value& payload) {
  auto rows = rule_rows(connection);
  if (!rows) return fail(std::move(rows.error()));
  if (rows->empty()) return {};
  json::Value dispatched = json::Value::object();
  dispatched["data"] = payload;
  dispatched["event"] = json::Value(std::string(trigger));
  // The key is present even without a source, as JSON null. `source_allows` treats that as no
  // restriction, and a source filter in `cancel_pending` does not match it.
  dispatched["source_id"] = source_id ? json::Value(*source_id) : json::Value(nullptr);
  std::optional<std::string> payload_json;
  for (const RuleRow& row : *rows) {
    auto rule = AutomationRule::from_json(row.data);
    if (!rule) {
      log_unreadable(row.id);
      continue;
    }
    if (!matches(*rule, trigger, source_id)) continue;
    // The event is the same for all rules, so it is serialised once, and not at all when no rule
    // matches.
    if (!payload_json) payload_json = json::write_compact(dispatched);
    if (auto made = dispatch(connection, *rule, event_key, trigger, *payload_json, payload); !made) {
      return made;
    }
  }
  return {};
}

namespace {

// Saves a rule and returns it as stored. The revision step comes first, so a failure there returns
// before anything is cancelled or written. Dispatches waiting for the old rule are cancelled only
// when that step reports a change; saving an identical rule leaves them to run.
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
  // The upsert changes an existing row in place instead of deleting and inserting it again.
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

// Ends a running run with an unknown outcome, since work that was stopped midway may already have
// had effects. `run` is the caller's copy and is written back whole, but only if the operation was
// still running.
Result<void> record_stopped_in(Connection& connection, domain::model::jobs::AutomationRun& run) {
  const std::int64_t now = domain::model::now_ms();
  // `changes()` below reports on the most recent write of this connection, so no other write may
  // come between this update and that check.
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
    // The newest run alone, or an empty list when there are none; the id settles a tie between
    // runs created in the same millisecond.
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

// Deletes the rule and cancels its unstarted dispatches in one transaction, so no accepted
// dispatch is left waiting for a rule that is gone. A run already under way is not stopped, and
// the rows of past dispatches and runs remain. As in `store_rule`, a failed revision step returns
// before anything else is changed.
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

boost::asio::awaitable<Result<void>> Database::publish_event(std::string event_key, std::string trigger,
                                                             std::optional<std::string> source_id,
                                                             json::Value payload) const {
  auto work = [event_key = std::move(event_key), trigger = std::move(trigger),
               source_id = std::move(source_id), payload = std::move(payload)](Connection& connection) {
    // One transaction covers all matching rules, so an event reaches either all of them or, on
    // failure, none, and publishing it again then starts afresh.
    return transaction(connection, [&] {
      return automation::publish(connection, event_key, trigger, source_id, payload);
    });
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<std::vector<domain::model::jobs::AutomationRule>>>
Database::readable_rules() const {
  auto work = [](Connection& connection) -> Result<std::vector<domain::model::jobs::AutomationRule>> {
    auto rows = automation::rule_rows(connection);
    if (!rows) return fail(std::move(rows.error()));
    std::vector<domain::model::jobs::AutomationRule> rules;
    rules.reserve(rows->size());
    for (const auto& row : *rows) {
      auto rule = domain::model::jobs::AutomationRule::from_json(row.data);
      if (!rule) {
        automation::log_unreadable(row.id);
        continue;
      }
      rules.push_back(std::move(*rule));
    }
    return rules;
  };
  co_return co_await read(std::move(work));
}

boost::asio::awaitable<Result<domain::model::jobs::AutomationRun>> Database::run(std::string id) const {
  auto work = [id = std::move(id)](Connection& connection) -> Result<domain::model::jobs::AutomationRun> {
    auto data = query_text(connection, "SELECT data FROM automation_runs WHERE id=?1", {id});
    if (!data) return fail(std::move(data.error()));
    // An unknown id is reported as kNoRows, which callers can tell from the error of a stored run
    // that does not parse.
    if (!*data) return fail(std::string(kNoRows));
    return domain::model::jobs::AutomationRun::from_json(**data);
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

// Pages from newest to oldest by key instead of by offset, so runs added meanwhile do not shift
// later pages. The cursor is the created_at and id of the last run already seen. With runs
// (20,"b"), (20,"a") and (10,"c") and a limit of 2, the first page holds "b" and "a", and the
// cursor (20,"a") then yields "c". The id comparison is needed because a page can end between two
// runs of the same time.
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
      // created_at goes along with the run because the caller needs it to build the next cursor.
      runs.push_back({*created_at, std::move(*run)});
    }
    return runs;
  };
  co_return co_await read(std::move(work));
}

}  // namespace tovu::storage::db

namespace tovu::storage::db::automation {

namespace {

using domain::model::jobs::AutomationRule;
using domain::model::jobs::AutomationRun;

// The state test keeps this from overwriting an operation that has already moved on.
constexpr std::string_view kCancelAccepted =
    "UPDATE control_operations SET state='cancelled',updated_at=?2 WHERE id=?1 AND state='accepted'";
// Only the JSON is dropped. The row must stay, as its event, rule and version keep the same event
// from being dispatched twice.
constexpr std::string_view kClearDispatch =
    "UPDATE automation_dispatches SET rule_json=NULL,payload_json=NULL WHERE id=?1";

// A dispatch as read, before any parsing. The JSON fields are empty when their column is NULL, and
// `run_data` also when the left join finds no run.
struct Candidate {
  std::string id;
  std::optional<std::string> rule_json;
  std::optional<std::string> payload_json;
  std::optional<std::string> run_data;
};

// The 32 oldest accepted dispatches, read whole before any is settled.
Result<std::vector<Candidate>> candidates(Connection& connection) {
  auto statement = Statement::prepare(
      connection,
      "SELECT a.id,a.rule_json,a.payload_json,r.data FROM automation_dispatches a JOIN "
      "control_operations o ON o.id=a.id LEFT JOIN automation_runs r ON r.id=a.id WHERE "
      "o.state='accepted' ORDER BY o.created_at,a.id LIMIT 32");
  if (!statement) return fail(std::move(statement.error()));
  std::vector<Candidate> rows;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return rows;
    Candidate candidate;
    auto id = statement->text(0);
    if (!id) return fail(std::move(id.error()));
    candidate.id = std::move(*id);
    auto rule_json = statement->optional_text(1);
    if (!rule_json) return fail(std::move(rule_json.error()));
    auto payload_json = statement->optional_text(2);
    if (!payload_json) return fail(std::move(payload_json.error()));
    auto run_data = statement->optional_text(3);
    if (!run_data) return fail(std::move(run_data.error()));
    candidate.rule_json = std::move(*rule_json);
    candidate.payload_json = std::move(*payload_json);
    candidate.run_data = std::move(*run_data);
    rows.push_back(std::move(candidate));
  }
}

// Whether the payload's source, when it names one, is still enabled.
Result<bool> source_allows(Connection& connection, const json::Value& payload) {
  const json::Value* source = payload.is_object() ? payload.find("source_id") : nullptr;
  const std::string* source_id = source ? source->as_string() : nullptr;
  if (!source_id) return true;
  // A source whose JSON has no "enabled" counts as disabled: json_extract gives NULL and COALESCE
  // turns it into 0.
  auto enabled = query_nullable_integer(
      connection, "SELECT COALESCE(json_extract(data,'$.enabled'),0) FROM sources WHERE id=?1",
      {std::string_view(*source_id)});
  if (!enabled) return fail(std::move(enabled.error()));
  return enabled->value_or(0) != 0;
}

// Whether the rule the dispatch was published for is still the current
// rule, enabled. A current rule that does not read stops the dispatch.
Result<bool> rule_allows(Connection& connection, const AutomationRule& snapshot) {
  auto data = query_text(connection, "SELECT data FROM automations WHERE id=?1", {snapshot.id});
  if (!data) return fail(std::move(data.error()));
  if (!*data) return false;
  auto current = AutomationRule::from_json(**data);
  if (!current || !current->enabled) return false;
  // Both versions are computed here by the same function instead of using the stored rule_version.
  // A dispatch published at revision 3 is refused once the rule stands at revision 4, even if the
  // rule is enabled.
  auto published = rule_version(snapshot);
  if (!published) return fail(std::move(published.error()));
  auto now = rule_version(*current);
  if (!now) return fail(std::move(now.error()));
  return *published == *now;
}

void log_unreadable_dispatch() { log::warn("AUTOMATION_DISPATCH_UNREADABLE; detail=redacted"); }

// The dispatch as the claim settles it when it has no run to close.
Result<void> cancel_without_run(Connection& connection, const std::string& id, std::int64_t now) {
  if (auto cancelled = execute_bound(
          connection, "UPDATE control_operations SET state='cancelled',updated_at=?2 WHERE id=?1",
          {std::string_view(id), now});
      !cancelled) {
    return cancelled;
  }
  return execute(connection, kClearDispatch, {id});
}

// The dispatch and its run closed as cancelled with `error`.
Result<void> cancel_with_run(Connection& connection, AutomationRun& run, std::string_view error,
                             std::int64_t now) {
  run.state = "cancelled";
  run.finished_at = now;
  run.error = std::string(error);
  if (auto cancelled = execute_bound(connection, kCancelAccepted, {std::string_view(run.id), now}); !cancelled) {
    return cancelled;
  }
  if (auto cleared = execute(connection, kClearDispatch, {run.id}); !cleared) return cleared;
  return save_run(connection, run);
}

// Walks the oldest accepted dispatches, cancels those that cannot run and starts the first that
// can; the ones after it wait for later claims. Unreadable data costs only its own dispatch,
// whereas a database error ends the claim. An empty result does not prove that nothing is waiting:
// all 32 candidates may have been cancelled with more behind them.
Result<std::optional<ClaimedDispatch>> claim(Connection& connection) {
  auto rows = candidates(connection);
  if (!rows) return fail(std::move(rows.error()));
  for (Candidate& row : *rows) {
    const std::int64_t now = domain::model::now_ms();
    // A NULL column is turned into a failed parse, so missing and malformed JSON take the same
    // path below.
    auto snapshot = row.rule_json ? AutomationRule::from_json(*row.rule_json) : fail("no rule");
    auto payload = row.payload_json ? json::parse(*row.payload_json) : fail("no payload");
    const bool readable = snapshot && payload;
    bool runnable = false;
    if (readable) {
      auto source = source_allows(connection, *payload);
      if (!source) return fail(std::move(source.error()));
      if (*source) {
        auto rule = rule_allows(connection, *snapshot);
        if (!rule) return fail(std::move(rule.error()));
        runnable = *rule;
      }
    }
    auto run = row.run_data ? AutomationRun::from_json(*row.run_data) : fail("no run");
    if (!readable || (row.run_data && !run)) log_unreadable_dispatch();
    // Tested before `runnable`: without a readable run there is nowhere to record progress or a
    // result, so even a dispatch that is otherwise allowed is cancelled.
    if (!run) {
      if (auto cancelled = cancel_without_run(connection, row.id, now); !cancelled) {
        return fail(std::move(cancelled.error()));
      }
      continue;
    }
    if (!runnable) {
      // `runnable` is also false when the JSON could not be read, so the two reasons are told
      // apart here. A disabled source is reported with the same text as a changed rule.
      const std::string_view error =
          readable ? domain::model::jobs::kRuleChangedBeforeExecution : kDispatchUnreadable;
      if (auto cancelled = cancel_with_run(connection, *run, error, now); !cancelled) {
        return fail(std::move(cancelled.error()));
      }
      continue;
    }
    run->state = "running";
    run->started_at = now;
    // Operation and run change to "running" in the same transaction, so a later claim no longer
    // selects this dispatch and a stop or an outcome finds the state it requires.
    if (auto started = execute_bound(
            connection,
            "UPDATE control_operations SET state='running',updated_at=?2 WHERE id=?1 AND state='accepted'",
            {std::string_view(run->id), now});
        !started) {
      return fail(std::move(started.error()));
    }
    if (auto saved = save_run(connection, *run); !saved) return fail(std::move(saved.error()));
    return ClaimedDispatch{std::move(*run), std::move(*snapshot), std::move(*payload)};
  }
  return std::optional<ClaimedDispatch>();
}

// Stores the result of a finished run, taking the final state from `run.success`. It competes with
// `record_stopped_in` for the same "running" state, and whichever commits first decides the
// outcome.
Result<void> outcome(Connection& connection, AutomationRun& run) {
  const std::int64_t now = domain::model::now_ms();
  const std::string_view state = run.success ? "succeeded" : "failed";
  auto changed = execute_changes(
      connection,
      "UPDATE control_operations SET state=?2,updated_at=?3 WHERE id=?1 AND state='running'",
      {run.id, state, std::to_string(now)});
  if (!changed) return fail(std::move(changed.error()));
  // Moved out of "running" meanwhile (a stop on request, the start-up
  // recovery): that state stands, and so does the run.
  if (*changed != 1) return {};
  // Set only now that the operation has accepted the result, so the saved run and its operation
  // agree.
  run.state = std::string(state);
  run.finished_at = now;
  if (auto saved = save_run(connection, run); !saved) return saved;
  return execute(connection, kClearDispatch, {run.id});
}

}  // namespace

}  // namespace tovu::storage::db::automation

namespace tovu::storage::db {

boost::asio::awaitable<Result<std::optional<automation::ClaimedDispatch>>> Database::claim_dispatch() const {
  // A claim that found nothing and wrote nothing finds nothing again until
  // the store changes.
  auto work = [cache = counts_cache_](Connection& connection) -> Result<std::optional<automation::ClaimedDispatch>> {
    // Taken before the claim so that a change made by someone else while it runs shows up as a
    // difference afterwards.
    auto before = store_stamp(connection);
    if (!before) return fail(std::move(before.error()));
    // The lock is held until this work returns, so the mark cannot be changed by another claim
    // between the check and the update.
    auto mark = cache->quiet.automation_claims.lock("Automation claim state unavailable");
    if (!mark) return fail(std::move(mark.error()));
    if (**mark && (**mark)->holds(*before, 0)) return std::nullopt;
    (**mark).reset();
    auto claimed = transaction(connection, [&] { return automation::claim(connection); });
    // Only an empty claim with equal stamps before and after sets the mark. One that cancelled 32
    // dispatches is empty too, but its own writes must keep the next claim looking, since more may
    // be waiting. If the second stamp fails, the mark just stays unset and the claim's result is
    // still returned.
    if (claimed && !*claimed) {
      auto after = store_stamp(connection);
      if (after && *after == *before) **mark = QuietRead{*before, 0};
    }
    return claimed;
  };
  co_return co_await call(std::move(work));
}

// The run is taken by value and the lambda is mutable because `outcome` fills in the state and the
// finish time before saving. The caller's own copy does not show them.
boost::asio::awaitable<Result<void>> Database::record_outcome(domain::model::jobs::AutomationRun run) const {
  auto work = [run = std::move(run)](Connection& connection) mutable {
    return transaction(connection, [&] { return automation::outcome(connection, run); });
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
