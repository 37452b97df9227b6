// What delivery asks of the briefing store: whether a return briefing is
// due (the backlog is pending), the return briefing built from the held
// backlog, and the settling of a played job. Bodies of storage calls; the
// callers run them through Database::call (the two writes inside
// `transaction`).
#ifndef TOVU_STORAGE_DB_BRIEFING_DELIVERY_H_
#define TOVU_STORAGE_DB_BRIEFING_DELIVERY_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/model/jobs/job.h"
#include "domain/query/cursor.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::briefings {

inline constexpr std::string_view kDeliveredByBriefing = "已通过简报播报";

// meta backlog_pending is "true".
Result<bool> backlog_pending(Connection& connection);

// Folds the held backlog into return briefings when the backlog is
// pending (else nothing, an empty answer): notification batches are merged
// first; the event jobs waiting for delivery become briefings of at most
// 50 events each (a return timeline, when one is needed: 50 jobs each, in
// timeline order), expired jobs are set "expired" and jobs of 0 or more
// than 50 events "failed"; both meta keys are then removed. Answers the
// briefings made, in creation order. Inside the caller's transaction; the
// episode must exist. `heads` reads whole only the jobs that may take part
// or leave the backlog (the others decided on their indexed fields);
// `every` reads every backlog job whole, each decided alike (the reference
// the narrow reading is checked against).
enum class BacklogRead { heads, every };
Result<std::vector<domain::model::jobs::Job>> build_return_briefing(Connection& connection,
                                                                    BacklogRead read = BacklogRead::heads);

// The backlog read ahead of the build a window of its index at a time, each
// window its own storage call (scan_backlog), so that a backlog of most
// jobs already gathered (all of a large history waiting in earlier
// briefings) never holds the database thread while it is passed over: the
// jobs that could take part, and where the reading stopped.
struct ScannedBacklog {
  std::vector<std::string> heads;               // ids, in backlog order
  std::optional<domain::query::Cursor> until;   // the last index row read
  bool ended = false;                           // the index was read to its end
};
// Reads the next `rows` rows of the backlog index after `scanned.until`.
Result<void> scan_backlog(Connection& connection, ScannedBacklog& scanned, std::size_t rows);
// build_return_briefing (heads) over the jobs the scan found, as they
// stand now, and the backlog rows after the scan's last one: a job that
// joined the backlog behind the scan waits for the next return.
Result<std::vector<domain::model::jobs::Job>> build_return_briefing(Connection& connection,
                                                                    const ScannedBacklog& scanned);

// Schema step: the index jobs_backlog of the event jobs waiting in the
// backlog, with the fields that decide whether each can take part, so that
// a return briefing reads only the documents of the jobs it may take.
Result<void> migrate_backlog(Connection& connection);

// Settles a job whose speech has played: an ended or handled job answers
// false unchanged; a briefing that is no longer valid answers false (its
// dissolve kept); a briefing's members are completed "已通过简报播报".
// Then the playback run is closed (playback::finish): finished, the job is
// completed (delivery mode "audio" when it had a run and none was set),
// delivered now and, unless a replay or a caption test, "speech.completed"
// is published; not finished, it is cancelled. True for a completed job
// that is not a replay.
Result<bool> finish_briefing_playback(Connection& connection, std::string_view job_id, std::int64_t now);

}  // namespace tovu::storage::db::briefings

#endif  // TOVU_STORAGE_DB_BRIEFING_DELIVERY_H_
