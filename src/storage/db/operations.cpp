/*
 * Keeps a ledger of requested operations, with the resources they touched and the cancel requests
 * made for them in two side tables. A request begins under a principal and a request key, so a
 * repeat finds the first record instead of adding a second; its state then moves by updates that
 * name the state they expect. The functions on a connection leave transactions to the Database
 * coroutines at the end, which pick `read`, `call` or the unawaited `send`. Cancelling a running
 * operation leaves a mark that `cancel_requested` looks up; it does not change the state by
 * itself.
 */
#include "storage/db/operations.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/log.h"
#include "base/runtime/timer.h"
#include "base/text/unicode.h"
#include "base/uuid.h"
#include "domain/model/clock.h"
#include "storage/db/automation.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/keyset_page.h"
#include "storage/replay_fence/fence.h"

namespace tovu::storage::db::operations {

namespace {

// The column order is what `from_row` reads by position, and the trailing space lets a FROM clause
// be appended directly.
constexpr std::string_view kRecordColumns = "SELECT id,method,state,created_at,updated_at ";

}  // namespace

// The resource list is written even when empty. Principal, request key and fingerprint are not
// part of the record and so do not appear in the output.
json::Value OperationRecord::to_json() const {
  json::Value out = json::Value::object();
  out["id"] = id;
  out["method"] = method;
  out["state"] = state;
  out["created_at"] = created_at;
  out["updated_at"] = updated_at;
  json::Value links = json::Value::array();
  for (const auto& resource : resources) {
    json::Value entry = json::Value::object();
    entry["kind"] = resource.kind;
    entry["id"] = resource.id;
    entry["relation"] = resource.relation;
    links.push_back(std::move(entry));
  }
  out["resources"] = std::move(links);
  out["cancel_requested"] = cancel_requested;
  return out;
}

json::Value OperationPage::to_json() const { return keyset_page_json(items, next); }

// An accepted operation has to pass through "running" before it can succeed or fail: "accepted" to
// "succeeded" is refused. Terminal states have no way out, and staying in the same state is not a
// transition either.
bool allowed_transition(std::string_view from, std::string_view to) {
  if (from == "accepted") return to == "running" || to == "cancelled";
  if (from == "running") {
    return to == "succeeded" || to == "failed" || to == "cancelled" || to == "outcome_unknown";
  }
  return false;
}

// Defined by exclusion, so a state name unknown to this code counts as terminal, and
// `request_cancel_in` then leaves the operation alone.
bool is_terminal(std::string_view state) { return state != "accepted" && state != "running"; }

Result<void> check_query(const Query& query) {
  const auto& states = domain::query::kOperationStates;
  // The upper limit also bounds the work of `list_in`, which runs two further queries for each
  // record it returns. The length of the cursor id is counted in bytes, and 128 is still accepted.
  if (query.limit < 1 || query.limit > 100 ||
      (query.state && std::find(states.begin(), states.end(), *query.state) == states.end()) ||
      (query.before && query.before->second.size() > 128)) {
    return fail(std::string(kInvalidQuery));
  }
  return {};
}

Result<void> migrate(Connection& connection) {
  // Can be run again on an existing database. The constraints carry behaviour:
  // UNIQUE(principal,request_key) keeps one operation per key while two principals may use the
  // same key, the four-column primary key makes a repeated link a duplicate to ignore, and the key
  // of operation_cancellations allows one cancel request per operation.
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS control_operations(id TEXT PRIMARY KEY,principal TEXT NOT "
      "NULL,request_key TEXT NOT NULL,method TEXT NOT NULL,fingerprint TEXT NOT NULL,state TEXT NOT "
      "NULL,created_at INTEGER NOT NULL,updated_at INTEGER NOT NULL,UNIQUE(principal,request_key));"
      "CREATE INDEX IF NOT EXISTS control_operations_state ON control_operations(state);"
      "CREATE TABLE IF NOT EXISTS operation_resources(operation_id TEXT NOT NULL REFERENCES "
      "control_operations(id),kind TEXT NOT NULL,resource_id TEXT NOT NULL,relation TEXT NOT "
      "NULL,PRIMARY KEY(operation_id,kind,resource_id,relation));"
      "CREATE INDEX IF NOT EXISTS operation_resource_lookup ON operation_resources(kind,resource_id);"
      "CREATE TABLE IF NOT EXISTS operation_cancellations(operation_id TEXT PRIMARY KEY REFERENCES "
      "control_operations(id),requested_at INTEGER NOT NULL);");
}

Result<void> link(Connection& connection, const std::optional<std::string>& operation_id,
                  std::string_view kind, std::string_view resource_id, std::string_view relation) {
  // Work done outside an operation has nothing to link and succeeds; the resource id is not even
  // checked then.
  if (!operation_id) return {};
  // The size is in bytes: an id of 256 passes, one of 257 fails.
  if (resource_id.empty() || resource_id.size() > 256 || text::has_control(resource_id)) {
    return fail(std::string(kInvalidResource));
  }
  // The values are given without column names and so depend on the column order in `migrate`.
  // Repeating a link changes nothing.
  return execute(connection, "INSERT OR IGNORE INTO operation_resources VALUES(?1,?2,?3,?4)",
                 {*operation_id, kind, resource_id, relation});
}

Result<void> playback_links(Connection& connection, std::string_view job_id,
                            std::string_view run_id) {
  // Copies the link from job to run: each operation that "created" the job also gets the run. An
  // operation tied to the job by another relation gets nothing, and a job without such an
  // operation adds no rows and still succeeds.
  return execute(connection,
                 "INSERT OR IGNORE INTO operation_resources SELECT operation_id,'playback_run',?2,"
                 "'created' FROM operation_resources WHERE kind='job' AND resource_id=?1 AND "
                 "relation='created'",
                 {job_id, run_id});
}

Result<void> review_delivery_links(Connection& connection, std::string_view review_id,
                                   std::string_view job_id) {
  // Does not filter by relation, so an operation linked to the review in two ways yields the same
  // row twice; OR IGNORE keeps one of them.
  return execute(connection,
                 "INSERT OR IGNORE INTO operation_resources SELECT operation_id,'job',?2,'result' "
                 "FROM operation_resources WHERE kind='mail_review' AND resource_id=?1",
                 {review_id, job_id});
}

// Expects a statement already stepped onto a row, with the columns of `kRecordColumns` first.
// Further columns may follow, as the fingerprint does in `begin_in`. Resources and the cancel flag
// are left for `with_resources` to fill.
Result<OperationRecord> from_row(Statement& statement) {
  OperationRecord record;
  auto id = statement.text(0);
  if (!id) return fail(std::move(id.error()));
  auto method = statement.text(1);
  if (!method) return fail(std::move(method.error()));
  auto state = statement.text(2);
  if (!state) return fail(std::move(state.error()));
  auto created = statement.integer(3);
  if (!created) return fail(std::move(created.error()));
  auto updated = statement.integer(4);
  if (!updated) return fail(std::move(updated.error()));
  record.id = std::move(*id);
  record.method = std::move(*method);
  record.state = std::move(*state);
  record.created_at = *created;
  record.updated_at = *updated;
  return record;
}

Result<OperationRecord> with_resources(Connection& connection, OperationRecord record) {
  // The flag tells that a cancel was asked for, not that it took effect: an operation can succeed
  // and still carry it.
  auto cancelled = query_bool(
      connection, "SELECT EXISTS(SELECT 1 FROM operation_cancellations WHERE operation_id=?1)",
      {record.id});
  if (!cancelled) return fail(std::move(cancelled.error()));
  record.cancel_requested = cancelled->value_or(false);
  // The order covers the whole key within one operation, so the same links come out in the same
  // sequence on each read.
  auto statement = prepare_bound(connection,
                                 "SELECT kind,resource_id,relation FROM operation_resources WHERE "
                                 "operation_id=?1 ORDER BY kind,resource_id,relation",
                                 {std::string_view(record.id)});
  if (!statement) return fail(std::move(statement.error()));
  // Makes the call replace the list, so a record that already has resources does not end up with
  // them twice.
  record.resources.clear();
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return record;
    OperationResource resource;
    auto kind = statement->text(0);
    if (!kind) return fail(std::move(kind.error()));
    auto resource_id = statement->text(1);
    if (!resource_id) return fail(std::move(resource_id.error()));
    auto relation = statement->text(2);
    if (!relation) return fail(std::move(relation.error()));
    record.resources.push_back({std::move(*kind), std::move(*resource_id), std::move(*relation)});
  }
}

namespace {

// The record of the one row the bound statement gives, or none.
Result<std::optional<OperationRecord>> single_record(Connection& connection,
                                                     Result<Statement> statement) {
  // Takes the result of the preparation as it is, so callers can pass prepare_bound straight in
  // and leave its error to this line.
  if (!statement) return fail(std::move(statement.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return std::optional<OperationRecord>();
  auto record = from_row(*statement);
  if (!record) return fail(std::move(record.error()));
  // The record already owns copies of its values, so the row can be let go before `with_resources`
  // runs its own queries.
  statement->reset();
  auto full = with_resources(connection, std::move(*record));
  if (!full) return fail(std::move(full.error()));
  return std::optional<OperationRecord>(std::move(*full));
}

// The principal is part of the condition, so an operation of another principal looks the same as
// an id that does not exist.
Result<std::optional<OperationRecord>> principal_operation(Connection& connection,
                                                           std::string_view id,
                                                           std::string_view principal) {
  return single_record(
      connection,
      prepare_bound(connection,
                    std::string(kRecordColumns) +
                        "FROM control_operations WHERE id=?1 AND principal=?2",
                    {id, principal}));
}

Result<BeginOutcome> begin_in(Connection& connection, std::string_view principal,
                              std::string_view request_key, std::string_view method,
                              std::string_view fingerprint) {
  // The key alone decides whether the request is known; method and fingerprint are compared
  // afterwards, so that reuse of a key for something else is told apart from a true repeat.
  auto statement = prepare_bound(connection,
                                 "SELECT id,method,state,created_at,updated_at,fingerprint FROM "
                                 "control_operations WHERE principal=?1 AND request_key=?2",
                                 {principal, request_key});
  if (!statement) return fail(std::move(statement.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (*row) {
    auto record = from_row(*statement);
    if (!record) return fail(std::move(record.error()));
    // Read before the reset below, while the statement still stands on the row.
    auto stored_fingerprint = statement->text(5);
    if (!stored_fingerprint) return fail(std::move(stored_fingerprint.error()));
    statement->reset();
    // A key first used for one method and then sent with another, or with the same method and a
    // different fingerprint, gets an outcome without the stored record, and nothing is inserted.
    if (record->method != method || *stored_fingerprint != fingerprint) return BeginOutcome{};
    auto full = with_resources(connection, std::move(*record));
    if (!full) return fail(std::move(full.error()));
    return BeginOutcome{BeginOutcome::Kind::existing, std::move(*full)};
  }
  statement->reset();
  const std::int64_t now = domain::model::now_ms();
  auto id = uuid::generate_v4_hyphenated();
  if (!id) return fail(std::move(id.error()));
  if (auto inserted = execute_bound(connection,
                                    "INSERT INTO control_operations(id,principal,request_key,"
                                    "method,fingerprint,state,created_at,updated_at) "
                                    "VALUES(?1,?2,?3,?4,?5,'accepted',?6,?6)",
                                    {std::string_view(*id), principal, request_key, method,
                                     fingerprint, now});
      !inserted) {
    return fail(std::move(inserted.error()));
  }
  // Built from the inserted values instead of being read back. The id is new, so there are no
  // links and no cancel request that `with_resources` could add.
  OperationRecord record;
  record.id = std::move(*id);
  record.method = std::string(method);
  record.state = "accepted";
  record.created_at = now;
  record.updated_at = now;
  return BeginOutcome{BeginOutcome::Kind::created, std::move(record)};
}

Result<std::optional<OperationRecord>> request_cancel_in(Connection& connection,
                                                         std::string_view id) {
  // An unknown id, or one of a principal other than 'owner' and 'automation', gives no record, and
  // no mark is written for it.
  auto current = owner_operation(connection, id);
  if (!current) return fail(std::move(current.error()));
  if (!*current) return current;
  // A finished operation is returned as it stands, without a mark, so a late cancel does not alter
  // its record.
  if (!is_terminal((*current)->state)) {
    // A second request is ignored, which keeps the time of the first.
    if (auto requested =
            execute_bound(connection, "INSERT OR IGNORE INTO operation_cancellations VALUES(?1,?2)",
                          {id, domain::model::now_ms()});
        !requested) {
      return fail(std::move(requested.error()));
    }
    // An accepted operation has not been claimed, so it is handed to automation to be cancelled at
    // once. A running one gets just the mark and goes on until its own code reacts to it.
    if ((*current)->state == "accepted") {
      if (auto cancelled = automation::cancel_unstarted_id(connection, id); !cancelled) {
        return fail(std::move(cancelled.error()));
      }
    }
  }
  // Read again, because `current` was taken before the mark and would still show no cancel request
  // and possibly the old state.
  return owner_operation(connection, id);
}

Result<OperationPage> list_in(Connection& connection, const Query& query) {
  // Pages by position in the order (created_at, id) instead of by offset, so operations added
  // meanwhile do not shift later pages. The id breaks ties of time. One row more than the limit is
  // read, which tells whether another page exists.
  auto statement = prepare_bound(
      connection,
      std::string(kRecordColumns) +
          "FROM control_operations WHERE principal IN ('owner','automation') AND (?1 IS NULL OR "
          "state=?1) AND (?2 IS NULL OR created_at<?2 OR (created_at=?2 AND id<?3)) ORDER BY "
          "created_at DESC,id DESC LIMIT ?4",
      {nullable(query.state),
       query.before ? Param(query.before->first) : Param(nullptr),
       query.before ? Param(std::string_view(query.before->second)) : Param(nullptr),
       static_cast<std::int64_t>(query.limit + 1)});
  if (!statement) return fail(std::move(statement.error()));
  OperationPage page;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    auto record = from_row(*statement);
    if (!record) return fail(std::move(record.error()));
    page.items.push_back(std::move(*record));
  }
  statement->reset();
  // With limit 2 and rows (30,b), (30,a), (20,c), three are read, the first two are kept and the
  // cursor is (30,a); the next query then begins at (20,c). Exactly two rows would give no cursor.
  if (page.items.size() > query.limit) {
    page.items.resize(query.limit);
    // Taken from the last row kept, not from the extra one: the query looks strictly past the
    // cursor, so the extra row would otherwise be missing from both pages.
    page.next = Cursor(page.items.back().created_at, page.items.back().id);
  }
  // Runs after the cut, so the extra row costs no further queries, and after the reset, so the
  // listing statement is no longer in use.
  for (auto& item : page.items) {
    auto full = with_resources(connection, std::move(item));
    if (!full) return fail(std::move(full.error()));
    item = std::move(*full);
  }
  return page;
}

}  // namespace

Result<std::optional<OperationRecord>> owner_operation(Connection& connection,
                                                       std::string_view id) {
  // Finds the same two principals as `list_in`, so each listed operation can also be fetched by
  // its id.
  return single_record(
      connection,
      prepare_bound(connection,
                    std::string(kRecordColumns) +
                        "FROM control_operations WHERE id=?1 AND principal IN "
                        "('owner','automation')",
                    {id}));
}

Result<bool> transition_in(Connection& connection, std::string_view id, std::string_view from,
                           std::string_view to, std::int64_t now) {
  // Compare and set: naming the old state in the condition lets only one of two competing callers
  // win. The pair of states is not checked against `allowed_transition` here.
  if (auto updated = execute_bound(connection,
                                   "UPDATE control_operations SET state=?3,updated_at=?4 WHERE id=?1 AND state=?2",
                                   {id, from, to, now});
      !updated) {
    return fail(std::move(updated.error()));
  }
  // False means that the id is unknown or the state had already moved on, not that the statement
  // failed. The count belongs to the latest change on the connection, so no other write may come
  // in between.
  return connection.changes() == 1;
}

}  // namespace tovu::storage::db::operations

namespace tovu::storage::db {

using operations::BeginOutcome;
using operations::ClaimedBegin;
using operations::OperationPage;
using operations::OperationRecord;

boost::asio::awaitable<Result<BeginOutcome>> Database::begin(std::string principal,
                                                             std::string request_key,
                                                             std::string method,
                                                             std::string fingerprint) const {
  auto work = [principal = std::move(principal), request_key = std::move(request_key),
               method = std::move(method),
               fingerprint = std::move(fingerprint)](Connection& connection) {
    // The lookup and the insert of `begin_in` belong together: with another writer between them, a
    // repeat could run into the UNIQUE constraint and fail instead of receiving the existing
    // record.
    return transaction(connection, [&] {
      return operations::begin_in(connection, principal, request_key, method, fingerprint);
    });
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<ClaimedBegin>> Database::begin_and_claim(std::string principal,
                                                                      std::string request_key,
                                                                      std::string method,
                                                                      std::string fingerprint,
                                                                      CommitWait wait) const {
  auto work = [principal = std::move(principal), request_key = std::move(request_key),
               method = std::move(method), fingerprint = std::move(fingerprint),
               wait](Connection& connection) {
    // Beginning and claiming share one transaction, so a new record is not left "accepted" by a
    // failure between the two.
    return transaction(connection, wait, [&]() -> Result<ClaimedBegin> {
      auto begun = operations::begin_in(connection, principal, request_key, method, fingerprint);
      if (!begun) return fail(std::move(begun.error()));
      ClaimedBegin outcome{std::move(*begun), false};
      OperationRecord& record = outcome.begun.record;
      // A conflict has no record to claim. An existing record that is already running or finished
      // is returned with `claimed` false, which tells the caller not to do the work again; one
      // still "accepted" from an earlier `begin` can be claimed here.
      if (outcome.begun.kind == BeginOutcome::Kind::conflict || record.state != "accepted") {
        return outcome;
      }
      const std::int64_t now = domain::model::now_ms();
      auto claimed = operations::transition_in(connection, record.id, "accepted", "running", now);
      if (!claimed) return fail(std::move(claimed.error()));
      outcome.claimed = *claimed;
      // Brings the record in memory in line with the row just updated, using the same `now`, so it
      // need not be read again.
      if (outcome.claimed) {
        record.state = "running";
        record.updated_at = now;
      }
      return outcome;
    });
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<bool>> Database::transition(std::string id, std::string from,
                                                          std::string to) const {
  // A forbidden pair fails before anything is queued. An allowed pair whose `from` no longer
  // matches the row gives false instead, so callers have to tell the two apart.
  if (!operations::allowed_transition(from, to)) {
    co_return fail(std::string(operations::kInvalidTransition));
  }
  auto work = [id = std::move(id), from = std::move(from),
               to = std::move(to)](Connection& connection) -> Result<bool> {
    return operations::transition_in(connection, id, from, to, domain::model::now_ms());
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<void>> Database::link_operation(
    std::optional<std::string> operation_id, std::string kind, std::string resource_id,
    std::string relation) const {
  auto work = [operation_id = std::move(operation_id), kind = std::move(kind),
               resource_id = std::move(resource_id),
               relation = std::move(relation)](Connection& connection) {
    return operations::link(connection, operation_id, kind, resource_id, relation);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<std::optional<OperationRecord>>> Database::owner_operation(
    std::string id) const {
  auto work = [id = std::move(id)](Connection& connection) {
    return operations::owner_operation(connection, id);
  };
  co_return co_await read(std::move(work));
}

boost::asio::awaitable<Result<std::optional<OperationRecord>>> Database::operation(
    std::string id, std::string principal) const {
  auto work = [id = std::move(id), principal = std::move(principal)](Connection& connection) {
    return operations::principal_operation(connection, id, principal);
  };
  co_return co_await read(std::move(work));
}

boost::asio::awaitable<Result<std::optional<OperationRecord>>> Database::request_cancel(
    std::string id) const {
  auto work = [id = std::move(id)](Connection& connection) {
    // One transaction keeps the mark and the cancelling of an unstarted operation together; if the
    // second fails, the first is not left behind.
    return transaction(connection, [&] { return operations::request_cancel_in(connection, id); });
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<OperationPage>> Database::list(domain::query::Query query) const {
  // Checked before the read is queued, so `list_in` can rely on a limit from 1 to 100 when it adds
  // one and cuts the page.
  if (auto checked = operations::check_query(query); !checked) {
    co_return fail(std::move(checked.error()));
  }
  auto work = [query = std::move(query)](Connection& connection) {
    return operations::list_in(connection, query);
  };
  co_return co_await read(std::move(work));
}

void Database::abandon_operation(std::string id) const {
  // Sent without the frame: the record is written even while the engine
  // refuses other calls, and nobody waits for it.
  Request request = [id = std::move(id), fence = cells_.fence](Connection& connection) {
    // The condition on "running" protects a result already recorded: an operation that finished
    // before this request runs keeps its state. A failed update is logged and the fence step below
    // is still tried.
    if (auto updated = execute_bound(connection,
                                     "UPDATE control_operations SET state='outcome_unknown',"
                                     "updated_at=?2 WHERE id=?1 AND state='running'",
                                     {id, domain::model::now_ms()});
        !updated) {
      log::error("OPERATION_ABANDON_RECORD_FAILED; detail=redacted");
    }
    if (!fence) return;
    auto held = fence->lock();
    // A fence that cannot be locked, or whose lock gives nothing, ends the request without a
    // checkpoint and without a log entry.
    if (!held || !**held) return;
    if (!(**held)->checkpoint(connection)) {
      log::error("OPERATION_ABANDON_FENCE_FAILED; detail=redacted");
    }
  };
  // With no caller waiting, a request that could not be sent shows up only in the log, and the row
  // stays "running" until something else changes it, such as `abandon_running`.
  if (!send(std::move(request))) log::error("OPERATION_ABANDON_QUEUE_CLOSED; detail=redacted");
}

boost::asio::awaitable<Result<void>> Database::abandon_running() const {
  auto work = [](Connection& connection) {
    // Covers the running operations of every principal, including any still being worked on, so it
    // belongs at a point where none is in progress. Accepted ones are left as they are.
    return execute_bound(connection,
                         "UPDATE control_operations SET state='outcome_unknown',updated_at=?1 "
                         "WHERE state='running'",
                         {domain::model::now_ms()});
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<bool>> Database::cancel_requested(std::string id) const {
  auto work = [id = std::move(id)](Connection& connection) -> Result<bool> {
    // Looks at the mark alone, without principal or state; an unknown id simply gives false.
    auto requested = query_bool(
        connection, "SELECT EXISTS(SELECT 1 FROM operation_cancellations WHERE operation_id=?1)",
        {id});
    if (!requested) return fail(std::move(requested.error()));
    return requested->value_or(false);
  };
  co_return co_await read(std::move(work));
}

boost::asio::awaitable<void> Database::wait_cancel_requested(std::string id,
                                                             std::chrono::milliseconds every) const {
  // Sleeps before the first look, so even a mark that is already there is noticed only after one
  // interval. A failed read counts as no request and is tried again after the next one. The loop
  // ends only when a cancel is found, so a caller whose work may finish without one has to stop
  // the wait itself.
  for (;;) {
    co_await runtime::sleep_for(every);
    auto requested = co_await cancel_requested(id);
    if (requested && *requested) co_return;
  }
}

}  // namespace tovu::storage::db
