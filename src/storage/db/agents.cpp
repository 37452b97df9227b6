/*
 * Answers the snapshot's questions about agent activities and keeps a retired activity and its
 * announcement job in step. kActivityQuery fixes the columns that activity_json reads by position,
 * and both lists append their own condition to it. A row leaves the pending state through retire,
 * whether a newer signal answers it or the user dismisses it. The functions that take a Connection
 * open no transaction themselves, so a caller whose writes must stand together has to provide one,
 * as agent_dismiss does.
 */
#include "storage/db/agents.h"

#include <string>
#include <utility>

#include "base/text/utf8.h"
#include "domain/agent/enums.h"
#include "domain/agent/signal.h"
#include "domain/model/clock.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/rows.h"

namespace tovu::storage::db::agents {

namespace {

// 24 hours in milliseconds, compared with `occurred_at` after subtraction from now_ms.
constexpr std::int64_t kRecentWindow = 86'400'000;

// activity_json reads these columns by index, so a new column belongs at the end. The LEFT JOIN
// keeps activities without a job: their job columns are NULL, the error flag is 0 and COALESCE
// lets them pass the deleted test. The text ends inside the WHERE clause, so callers continue with
// AND.
constexpr std::string_view kActivityQuery =
    "SELECT a.id,a.data,a.pending,a.job_id,j.status,"
    "json_extract(j.data,'$.delivery_mode'), json_extract(j.data,'$.wait_reason'),"
    "json_extract(j.data,'$.error') IS NOT NULL,j.ready_at "
    "FROM agent_activity a LEFT JOIN jobs j ON j.id=a.job_id "
    "WHERE COALESCE(json_extract(j.data,'$.deleted'),0)=0 ";

// A NULL column and a text that cannot be read both become a JSON null, so these columns never
// make the row fail.
json::Value nullable_text(Statement& row, int column) {
  if (row.is_null(column)) return json::Value();
  auto text = row.text(column);
  return text ? json::Value(std::move(*text)) : json::Value();
}

// activity_json of every row the bound statement still gives.
Result<void> collect(Statement& statement, std::vector<json::Value>& into) {
  for (;;) {
    auto row = statement.step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return {};
    auto item = activity_json(statement);
    if (!item) return fail(std::move(item.error()));
    into.push_back(std::move(*item));
  }
}

Result<ActivityLists> lists_in(Connection& connection) {
  ActivityLists lists;
  const std::int64_t now = domain::model::now_ms();
  // A pending row is listed whatever its age; any other must lie in the window and be the newest
  // of its session, the higher rowid winning a tie. The subquery ignores `dismissed`, so
  // dismissing a session's newest row does not bring back an older one that is no longer pending.
  // Pending rows sort first, so the limit drops the others before them.
  auto recent = prepare_bound(
      connection,
      std::string(kActivityQuery) +
          "AND a.dismissed=0 AND (a.pending=1 OR (a.occurred_at>=?1 AND a.rowid=(SELECT b.rowid "
          "FROM agent_activity b WHERE b.session=a.session ORDER BY b.occurred_at DESC,b.rowid "
          "DESC LIMIT 1))) ORDER BY a.pending DESC,a.occurred_at DESC,a.rowid DESC LIMIT 100",
      {now - kRecentWindow});
  if (!recent) return fail(std::move(recent.error()));
  if (auto read = collect(*recent, lists.recent); !read) return fail(std::move(read.error()));

  // The CASE gives each row one group: a "test" signal from codex counts under "test", not under
  // "codex". The deleted test stands outside the subquery, so a key whose latest row has a deleted
  // job yields nothing rather than an older row. Dismissed rows do count here.
  auto checks = connection.cached(
      std::string(kActivityQuery) +
      "AND a.rowid=(SELECT rowid FROM agent_activity WHERE CASE WHEN json_extract(data,'$.kind') "
      "IN ('test','report') THEN json_extract(data,'$.kind') ELSE json_extract(data,'$.client') "
      "END = ?1 ORDER BY occurred_at DESC,rowid DESC LIMIT 1)");
  if (!checks) return fail(std::move(checks.error()));
  // The statement is reset before each bind because SQLite refuses to bind to a statement that has
  // been stepped and not reset.
  for (std::string_view key : kCheckKeys) {
    (*checks)->reset();
    if (auto bound = (*checks)->bind_text(1, key); !bound) return fail(std::move(bound.error()));
    if (auto read = collect(**checks, lists.checks); !read) return fail(std::move(read.error()));
  }
  return lists;
}

// A job in one of these states keeps it when its activity is retired; a job in any other state is
// cancelled.
bool is_final(std::string_view status) {
  namespace status_of = domain::model::jobs::job_status;
  return status == status_of::completed || status == status_of::cancelled || status == status_of::skipped ||
         status == status_of::expired;
}

}  // namespace

Result<std::vector<std::string>> retire_previous(Connection& connection, const domain::agent::Signal& signal,
                                                 std::string_view session_key) {
  using domain::agent::Kind;
  const Kind kind = signal.kind;
  std::vector<std::string> cancelled;
  if (kind == Kind::started || kind == Kind::ended) {
    // ?3 is 1 for "ended", which closes the rows of every turn. For "started" the turn must
    // differ: with open rows of t1 and t2, a start of t2 closes t1 only. IS NOT also handles NULL,
    // so a start that names no turn closes both.
    auto closed = execute_bound(
        connection,
        "UPDATE agent_activity SET closed=1 WHERE session=?1 AND closed=0 "
        "AND occurred_at<=?2 AND turn IS NOT NULL AND (?3 OR turn IS NOT ?4)",
        {session_key, signal.occurred_at, std::int64_t{kind == Kind::ended ? 1 : 0}, nullable(signal.turn)});
    if (!closed) return fail(std::move(closed.error()));
  }
  const bool retires = kind == Kind::started || kind == Kind::ended || kind == Kind::answered ||
                       kind == Kind::finished || kind == Kind::cancelled || kind == Kind::failed;
  if (!retires) return cancelled;
  const std::int64_t any_turn = kind == Kind::started || kind == Kind::ended ? 1 : 0;
  const std::int64_t keep_failed = kind == Kind::ended ? 1 : 0;
  const std::int64_t other_turns = kind == Kind::started ? 1 : 0;
  // With a turn t2, "answered" retires pending rows of t2 and rows without a turn, but leaves t1.
  // "started" does the reverse for named turns: it retires t1 and rows without a turn, but spares
  // t2. A signal without a turn matches every turn.
  auto pending = prepare_bound(connection,
                               "SELECT id FROM agent_activity WHERE session=?1 AND pending=1 "
                               "AND occurred_at<=?2 AND (?3 OR ?4 IS NULL OR turn IS NULL OR turn=?4) "
                               "AND (NOT ?5 OR json_extract(data,'$.kind')!='failed') "
                               "AND (NOT ?6 OR ?4 IS NULL OR turn IS NOT ?4)",
                               {session_key, signal.occurred_at, any_turn, nullable(signal.turn), keep_failed,
                                other_turns});
  if (!pending) return fail(std::move(pending.error()));
  // The ids are gathered before the first retire, because retire changes `pending`, which this
  // query filters on.
  auto ids = text_rows(*pending);
  if (!ids) return fail(std::move(ids.error()));
  for (const std::string& id : *ids) {
    auto job = retire(connection, id, false);
    if (!job) return fail(std::move(job.error()));
    if (*job) cancelled.push_back(std::move(**job));
  }
  return cancelled;
}

Result<std::optional<std::string>> retire(Connection& connection, std::string_view id, bool dismissed) {
  // The job id must be read before the update, since both statements look for pending=1 and the
  // update clears it.
  auto job_id = query_nullable_text(connection, "SELECT job_id FROM agent_activity WHERE id=?1 AND pending=1", {id});
  if (!job_id) return fail(std::move(job_id.error()));
  if (auto updated = execute_bound(connection,
                                   "UPDATE agent_activity SET pending=0, dismissed=?2 WHERE id=?1 AND pending=1",
                                   {id, std::int64_t{dismissed ? 1 : 0}});
      !updated) {
    return fail(std::move(updated.error()));
  }
  // No job id means either that no pending row matched or that the row has no job; in both cases
  // no job is left to cancel.
  if (!*job_id) return std::optional<std::string>();
  auto job = job_from(connection, **job_id);
  if (!job) return fail(std::move(job.error()));
  // By now the activity is no longer pending; only the cancelling of the job is skipped.
  if (is_final(job->status)) return std::optional<std::string>();
  job->status = std::string(domain::model::jobs::job_status::cancelled);
  job->wait_reason.reset();
  job->updated_at = domain::model::now_ms();
  if (auto written = write_job(connection, *job); !written) return fail(std::move(written.error()));
  return std::optional<std::string>(std::move(job->id));
}

Result<std::string> local_ui_source(Connection& connection) {
  auto data = query_text(connection, "SELECT data FROM sources WHERE id='local-ui'");
  if (!data) return fail(std::move(data.error()));
  if (!*data) return fail(std::string(kNoRows));
  return std::move(**data);
}

// The statement must stand on a row, that is, its last step must have answered true.
Result<json::Value> activity_json(Statement& row) {
  auto id = row.text(0);
  if (!id) return fail(std::move(id.error()));
  auto data = row.text(1);
  if (!data) return fail(std::move(data.error()));
  auto signal = domain::agent::Signal::from_json_text(*data);
  if (!signal) return fail(std::move(signal.error()));
  auto pending = row.boolean(2);
  if (!pending) return fail(std::move(pending.error()));
  auto error = row.boolean(7);
  if (!error) return fail(std::move(error.error()));

  json::Value out = json::Value::object();
  out["id"] = std::move(*id);
  out["client"] = domain::agent::name_of(signal->client);
  out["project"] = signal->project;
  out["project_id"] = signal->project_id;
  // Clients get the first eight characters of the session. Counting Unicode scalars instead of
  // bytes keeps a multi-byte character whole.
  out["session"] = std::string(text::truncate_scalars(signal->session, 8));
  out["kind"] = domain::agent::name_of(signal->kind);
  out["occurred_at"] = signal->occurred_at;
  // Only the existence of a terminal is shown here; agent_focus_terminal answers the terminal
  // itself.
  out["can_focus"] = signal->terminal.has_value();
  out["pending"] = *pending;
  out["job_id"] = nullable_text(row, 3);
  out["status"] = nullable_text(row, 4);
  out["delivery_mode"] = nullable_text(row, 5);
  out["wait_reason"] = nullable_text(row, 6);
  out["error"] = *error;
  // When the message may be spoken at the earliest (a request waits a
  // moment before it is).
  auto ready_at = row.optional_integer(8);
  if (!ready_at) return fail(std::move(ready_at.error()));
  out["ready_at"] = *ready_at ? json::Value(**ready_at) : json::Value();
  return out;
}

}  // namespace tovu::storage::db::agents

namespace tovu::storage::db {

boost::asio::awaitable<Result<agents::ActivityLists>> Database::agent_activity_lists() const {
  auto work = [](Connection& connection) { return agents::lists_in(connection); };
  co_return co_await read(std::move(work));
}

boost::asio::awaitable<Result<std::string>> Database::agent_focus_terminal(std::string activity_id) const {
  auto work = [activity_id = std::move(activity_id)](Connection& connection) -> Result<std::string> {
    auto data = query_text(connection, "SELECT data FROM agent_activity WHERE id=?1 AND dismissed=0", {activity_id});
    if (!data) return fail(std::move(data.error()));
    // An unknown id and a dismissed activity give the same failure, distinct from an activity that
    // has no terminal.
    if (!*data) return fail(std::string(kNoRows));
    auto signal = domain::agent::Signal::from_json_text(**data);
    if (!signal) return fail(std::move(signal.error()));
    if (!signal->terminal) return fail(std::string(agents::kSessionUnavailable));
    return std::move(*signal->terminal);
  };
  co_return co_await read(std::move(work));
}

boost::asio::awaitable<Result<json::Value>> Database::agent_return_counts(std::int64_t from, std::int64_t to) const {
  auto work = [from, to](Connection& connection) -> Result<json::Value> {
    // Both ends of the range are included. The aggregate gives one row even when nothing matches,
    // and coalesce turns the NULL sum into 0. Summing the flags counts the pending rows: flags 1,
    // 0 and 1 give a total of 3 with 2 pending.
    auto statement = prepare_bound(connection,
                                   "SELECT count(*),coalesce(sum(pending),0) FROM agent_activity "
                                   "WHERE occurred_at BETWEEN ?1 AND ?2 AND dismissed=0 AND "
                                   "json_extract(data,'$.kind')!='test'",
                                   {from, to});
    if (!statement) return fail(std::move(statement.error()));
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return fail(std::string(kNoRows));
    auto total = statement->integer(0);
    if (!total) return fail(std::move(total.error()));
    auto pending = statement->integer(1);
    if (!pending) return fail(std::move(pending.error()));
    json::Value counts = json::Value::object();
    counts["total"] = *total;
    counts["pending"] = *pending;
    counts["returned_at"] = to;
    return counts;
  };
  co_return co_await read(std::move(work));
}

boost::asio::awaitable<Result<std::optional<std::string>>> Database::agent_dismiss(std::string activity_id) const {
  auto work = [activity_id = std::move(activity_id)](Connection& connection) {
    // The activity row and its job are changed in one transaction, as they describe the same
    // announcement.
    return transaction(connection, [&] { return agents::retire(connection, activity_id, true); });
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
