// The message counters: how many messages there are, how many are still to
// be spoken, wait in the queue, failed or were interrupted, and how many
// coding-agent activities wait for the user.
//
// The storage call is Database::message_counts (database.h, section
// queries/counts.cpp). It reuses the handle's CountsCache (counts_cache.h)
// while the connection's change count, the file's data version and the
// clock (against the earliest expiry of the counted jobs) say nothing
// changed: one change-count read, one pragma and one lock. On a miss it
// sums job_count_states, the counts of the messages by status and state
// that triggers keep in the transaction of every write (whoever writes),
// reads the few open messages whose expiry lies ahead, and adds the
// correction of the messages the projection shows otherwise than stored
// (CountsCorrection): a few rows, however long the history. The
// correction follows the jobs that job_count_log names since the last
// count, each read whole and projected, and is made anew from the jobs the
// projection may change when the log names all of them or no longer
// reaches back that far: in steps, each a storage call of about 10 ms,
// which Database::message_counts awaits one after the other while other
// calls run between them (several callers share the steps). A file
// without the states counts every message, as recount_messages does.
#ifndef TOVU_STORAGE_DB_QUERIES_COUNTS_H_
#define TOVU_STORAGE_DB_QUERIES_COUNTS_H_

#include <cstdint>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::queries {

// What the counters read of one message once projected.
struct CountedJob {
  bool handled = false;
  bool archived = false;
  std::string status;
  std::optional<std::int64_t> expires_at;

  static CountedJob of(const domain::model::jobs::Job& job);
  bool operator==(const CountedJob&) const = default;
};

struct MessageCounts {
  std::uint64_t agent_pending = 0;  // agent activities with pending=1
  std::uint64_t unspoken = 0;       // counted jobs in an open status
  std::uint64_t queued = 0;         // pending_summary, queued, synthesizing
  std::uint64_t failed = 0;
  std::uint64_t interrupted = 0;
  std::uint64_t total = 0;    // every message, counted or not
  std::uint64_t pending = 0;  // counted jobs (not serialized)
  std::optional<std::int64_t> next_expiry;  // earliest expiry counted (not serialized)

  // Counts one message: in `total`, then, unless it is handled, archived,
  // finished (skipped, expired, completed, cancelled) or expired at `now`,
  // in `pending` and by its status.
  void record(const domain::model::jobs::Job& job, std::int64_t now = domain::model::now_ms());
  void record(const CountedJob& job, std::int64_t now);

  // {"agent_pending", "failed", "interrupted", "queued", "total",
  // "unspoken"}; agent_pending, failed and interrupted only when above 0.
  json::Value to_json() const;

  bool operator==(const MessageCounts&) const = default;
};

// Schema step: job_count_log, the log of the jobs whose count may have
// changed, and the triggers that write it (see counts.cpp); a trigger an
// earlier build made otherwise is replaced.
Result<void> migrate_counts(Connection& connection);

// Schema step: job_count_states, the counts by status and state of the
// rows of job_count_fields in no briefing, with the triggers that keep it
// on job_count_fields and briefing_members and the indexes of the open
// rows with an expiry and of the rows read whole (see counts.cpp); counted
// anew when it, a trigger or an index is missing. After
// migrate_count_fields.
Result<void> migrate_count_states(Connection& connection);

struct CountsCache;

// One step of Database::message_counts on its connection: the counts, or
// none while the correction is being made anew (the next step goes on).
Result<std::optional<MessageCounts>> message_counts_step(Connection& connection, CountsCache& cache);

// Every message read whole and projected, as a count without the kept
// states makes them: the reference the kept states are checked against.
Result<MessageCounts> recount_messages(Connection& connection);

// Schema step: job_count_fields, the counted fields of every message row
// kept by triggers on jobs, which a count from every job reads instead of
// the jobs' documents (see counts.cpp); filled from the jobs when it or a
// trigger is missing.
Result<void> migrate_count_fields(Connection& connection);

}  // namespace tovu::storage::db::queries

#endif  // TOVU_STORAGE_DB_QUERIES_COUNTS_H_
