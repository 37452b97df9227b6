// What delivery asks of the briefing store: whether a return briefing is
// due (the backlog is pending), the return briefing built from the held
// backlog, and the settling of a played job. Bodies of storage calls; the
// callers run them through Database::call (the two writes inside
// `transaction`).
#ifndef TOVU_STORAGE_DB_BRIEFING_DELIVERY_H_
#define TOVU_STORAGE_DB_BRIEFING_DELIVERY_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/model/jobs/job.h"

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
// than 50 events "failed"; the backlog's meta keys are then removed.
// Answers the briefings made, in creation order. Inside the caller's
// transaction; the episode must exist. `heads` (ReturnBriefingBuild below,
// in one call) reads whole only the jobs that may take part or leave the
// backlog (the others decided on their indexed fields);
// `every` reads every backlog job whole, each decided alike (the reference
// the narrow reading is checked against).
enum class BacklogRead { heads, every };
Result<std::vector<domain::model::jobs::Job>> build_return_briefing(Connection& connection,
                                                                    BacklogRead read = BacklogRead::heads);

// The same build (heads) a window at a time, each `step` one storage call
// in a transaction of its own: the notification batches merged; the
// backlog's index read `scan_rows` rows per window; whether the return is
// a timeline (kept in meta "backlog_timeline" for the episode, so that a
// build cut short goes on as it began); the order of the jobs; then the
// briefings, each job read as it stands. A window ends once `budget` is
// spent, and only between briefings, so that the groups are those of a
// build in one call; the window that completes a group works out its
// briefing's index row and ends, and the next reads the group again and
// writes the briefing with that row (worked out anew if what it is made
// of changed), so that no window does both. A job that joins the backlog
// after its part of the index was read waits for the next return. A build
// cut short (a stop, a crash) leaves the backlog pending and the jobs it
// gathered in their briefings; the next build goes on with the rest. The
// backlog no longer pending ends it.
class ReturnBriefingBuild {
 public:
  explicit ReturnBriefingBuild(std::chrono::steady_clock::duration budget = std::chrono::milliseconds(8),
                               std::size_t scan_rows = 2048);
  ~ReturnBriefingBuild();
  ReturnBriefingBuild(ReturnBriefingBuild&&) noexcept;
  ReturnBriefingBuild& operator=(ReturnBriefingBuild&&) noexcept;

  // The next window: the briefings it made, in creation order.
  Result<std::vector<domain::model::jobs::Job>> step(Connection& connection);
  // Nothing is left to do: the backlog was not pending, or it is gathered.
  bool ended() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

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
