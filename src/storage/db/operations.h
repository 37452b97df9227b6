// The control operations store: one durable record per write request
// (control_operations, unique per principal and request key), the resources
// linked to it (operation_resources) and the cancellation requests
// (operation_cancellations).
//
// An operation is born "accepted", is claimed ("running") and ends in one of
// the terminal states "succeeded", "failed", "cancelled" or
// "outcome_unknown"; no statement moves it out of a terminal state. The
// storage calls are members of Database (database.h, section operations.cpp):
// begin, transition, link_operation, owner_operation, operation,
// request_cancel, list, and the ends of executions that do not finish
// normally: abandon_operation (returns at once, skips the frame),
// abandon_running (the start-up sweep), cancel_requested and
// wait_cancel_requested (the cancellation watch).
//
// `link` records a resource under the operation of the current request,
// inside the caller's transaction; without an operation id it does nothing.
#ifndef TOVU_STORAGE_DB_OPERATIONS_H_
#define TOVU_STORAGE_DB_OPERATIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/query/queries.h"

namespace tovu::storage::db {
class Connection;
class Statement;
}  // namespace tovu::storage::db

namespace tovu::storage::db::operations {

inline constexpr std::string_view kInvalidResource = "Invalid operation resource identity";
inline constexpr std::string_view kInvalidTransition = "Invalid operation transition";
inline constexpr std::string_view kInvalidQuery = "Invalid operation query";

// The principals.
inline constexpr std::string_view kOwner = "owner";
inline constexpr std::string_view kAutomation = "automation";

// A position in the list: (created_at, id) of an operation.
using Cursor = domain::query::Cursor;
// The argument of `list`: state, limit (1 to 100, 50 by default), before.
using Query = domain::query::Query;

struct OperationResource {
  std::string kind;
  std::string id;  // the resource_id column
  std::string relation;
  bool operator==(const OperationResource&) const = default;
};

struct OperationRecord {
  std::string id;
  std::string method;
  std::string state;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::vector<OperationResource> resources;  // by kind, resource id, relation
  bool cancel_requested = false;

  // {"cancel_requested","created_at","id","method","resources","state",
  // "updated_at"}, resources as {"id","kind","relation"}.
  json::Value to_json() const;
  bool operator==(const OperationRecord&) const = default;
};

struct OperationPage {
  std::vector<OperationRecord> items;
  std::optional<Cursor> next;  // the last item's position when more follow

  // {"items": [...], "next": [created_at, "id"] or null}.
  json::Value to_json() const;
};

struct BeginOutcome {
  enum class Kind {
    created,   // a new operation, "accepted"
    existing,  // the key was used for the same method and fingerprint
    conflict,  // the key was used for another method or fingerprint
  };
  Kind kind = Kind::conflict;
  OperationRecord record;  // empty for a conflict
};

// The answer of `begin_and_claim`: the begin outcome, its record in the
// state after the claim, and whether the claim moved it to "running".
struct ClaimedBegin {
  BeginOutcome begun;
  bool claimed = false;
};

// Whether `transition` may move an operation from `from` to `to`.
bool allowed_transition(std::string_view from, std::string_view to);
// "accepted" and "running" are not terminal; every other state is.
bool is_terminal(std::string_view state);
// The check of `list` before any storage work: kInvalidQuery unless the
// limit is 1 to 100, the state one of the six and the cursor id at most 128
// bytes.
Result<void> check_query(const Query& query);

// Schema step: creates the three tables and their indexes when missing.
Result<void> migrate(Connection& connection);

// Compare-and-set of the state inside the caller's transaction, stamped
// `now`: true when the operation was in `from` and now is in `to` (the pair
// is not checked here).
Result<bool> transition_in(Connection& connection, std::string_view id, std::string_view from,
                           std::string_view to, std::int64_t now);

// Links (operation, kind, resource, relation) once. A resource id that is
// empty, longer than 256 bytes or holds a control character (below U+0020,
// U+007F to U+009F) is refused with kInvalidResource.
Result<void> link(Connection& connection, const std::optional<std::string>& operation_id,
                  std::string_view kind, std::string_view resource_id, std::string_view relation);

// Every operation that created the job also created the playback run.
Result<void> playback_links(Connection& connection, std::string_view job_id,
                            std::string_view run_id);
// Every operation linked to the mail review gets the job as its result.
Result<void> review_delivery_links(Connection& connection, std::string_view review_id,
                                   std::string_view job_id);

// The record of the current row of a statement whose columns are id,
// method, state, created_at, updated_at; no resources, not cancelled.
Result<OperationRecord> from_row(Statement& statement);
// The record with its resources and cancellation flag read.
Result<OperationRecord> with_resources(Connection& connection, OperationRecord record);
// The operation of principal "owner" or "automation", or none.
Result<std::optional<OperationRecord>> owner_operation(Connection& connection,
                                                       std::string_view id);

}  // namespace tovu::storage::db::operations

#endif  // TOVU_STORAGE_DB_OPERATIONS_H_
