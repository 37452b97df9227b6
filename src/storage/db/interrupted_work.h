// Start-up recovery of interrupted work: the storage call that the core
// start runs once, before the workers, to settle the jobs a stop left in
// the middle of a summary, a mail re-read, reading points, synthesis or
// playback (Database::recover_interrupted_work, database.h), and the one
// that sends the external batches a stop left claimed back to the summary
// worker (Database::recover_batches). The summary step of the first is
// summary::recover_summary_jobs (summary.h).
//
// The texts it leaves on the jobs are those below.
#ifndef TOVU_STORAGE_DB_INTERRUPTED_WORK_H_
#define TOVU_STORAGE_DB_INTERRUPTED_WORK_H_

#include <string_view>

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
}

namespace tovu::storage::db::interrupted_work {

// Schema step: the partial index through which the recovery finds the jobs
// whose reading points were under way (the summary jobs have theirs,
// summary::migrate), so that a start reads no other job.
Result<void> migrate(Connection& connection);

inline constexpr std::string_view kReadingInterrupted =
    "上次要点整理已中断，成功步骤已保留，可重试要点";
inline constexpr std::string_view kSpeechInterrupted =
    "上次语音片段已中断，已完成片段保留；请继续未完成片段";
inline constexpr std::string_view kUnfinishedAtExit = "应用上次退出时任务尚未完成，请手动重播";

}  // namespace tovu::storage::db::interrupted_work

#endif  // TOVU_STORAGE_DB_INTERRUPTED_WORK_H_
