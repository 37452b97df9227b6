// The background workers' small edits of one job: why a waiting job is
// held, a job's failure, and the end of a playback that broke off. Each edit
// is one storage transaction that reads the job, changes a few fields,
// stamps `updated_at`, writes it back and keeps briefings in step; no edit
// moves a job out of an ended status (completed, cancelled, skipped,
// expired).
//
// The storage bodies (`*_in`) run inside a storage call; the core's calls
// wrap them and signal changes as each one says.
#ifndef TOVU_APP_SCHEDULER_JOB_WRITES_H_
#define TOVU_APP_SCHEDULER_JOB_WRITES_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::domain::model::jobs {
struct Job;
}
namespace tovu::storage::db {
class Connection;
}
namespace tovu::app::core {
class Core;
}

namespace tovu::app::scheduler {

inline constexpr std::string_view kInterruptedWaitReason = "播放已中断，等待恢复";

// The end of every job edit: `updated_at` = now, the row written, briefings
// kept in step. With the job as it was read in the same storage call
// (`before`), its search index row is worked out again only when an
// indexed field changed.
Result<void> write_edited_job(storage::db::Connection& connection, domain::model::jobs::Job& job, std::int64_t now);
Result<void> write_edited_job(storage::db::Connection& connection, const domain::model::jobs::Job& before,
                              domain::model::jobs::Job& job, std::int64_t now);

// Whether it wrote: only pending_summary, queued and paused jobs whose wait
// reason differs are written.
Result<bool> set_wait_reason_in(storage::db::Connection& connection, std::string_view job_id,
                                const std::optional<std::string>& wait_reason, std::int64_t now);
// Fails a job that has not ended; an ended job is written back unchanged
// but for `updated_at`.
Result<void> fail_job_in(storage::db::Connection& connection, std::string_view job_id, std::string_view error,
                         std::int64_t now);
// The job write of an interrupted playback: back to queued with the
// interrupted wait reason when `requeue`, else failed with `failure`; an
// ended or handled job keeps status, error and wait reason.
Result<void> interrupt_job_in(storage::db::Connection& connection, std::string_view job_id, bool requeue,
                              std::string_view failure, std::int64_t now);

// Whether a broken-off playback goes back to the queue: the user is away
// (runtime mute, presence locked, the mute request) or the native snapshot's
// `locked` is true or not a boolean (missing counts as locked).
bool interruption_requeues(bool runtime_muted, bool presence_locked, bool mute_requested,
                           const json::Value& native_snapshot);

// Ends the playback of `job_id` after it broke off, unless the runtime
// moved past `revision` or plays another job (success, nothing done): the
// audio stops, the caption goes, the playback record is reset under a new
// revision; then the job goes back to the queue when the user is away
// (and the return backlog is marked pending), else fails with `failure`.
// The core's change signal on success only.
boost::asio::awaitable<Result<void>> interrupt_active_job(core::Core& core, std::string failure,
                                                          std::string job_id, std::uint64_t revision);

// Every failure is discarded; no change signal.
boost::asio::awaitable<void> set_wait_reason(core::Core& core, std::string job_id,
                                             std::optional<std::string> wait_reason);
// Every failure is discarded; the core's change signal in every outcome.
boost::asio::awaitable<void> fail_job(core::Core& core, std::string job_id, std::string error);

}  // namespace tovu::app::scheduler

#endif  // TOVU_APP_SCHEDULER_JOB_WRITES_H_
