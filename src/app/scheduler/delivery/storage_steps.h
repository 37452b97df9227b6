// The delivery pass's own job writes, each the body of one storage
// transaction (run through `Database::call` inside `transaction`): claiming
// a ready job for synthesis, sending a job back for a new summary, starting
// or reusing a playback run, and cancelling a replay that may no longer
// play. Each stamps `updated_at` and keeps briefings in step.
#ifndef TOVU_APP_SCHEDULER_DELIVERY_STORAGE_STEPS_H_
#define TOVU_APP_SCHEDULER_DELIVERY_STORAGE_STEPS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/model/jobs/job.h"

namespace tovu::storage::db {
class Connection;
}

namespace tovu::app::scheduler::delivery {

inline constexpr std::string_view kSummaryRequeueReason =
    "摘要语言已改变或尚未整理，请按当前语言重新整理；原文已保留";
inline constexpr std::string_view kPlaybackEnded = "播放任务已结束";

// A queued, unhandled job whose ready time has come becomes "synthesizing"
// without delivery mode, delivery time, error or wait reason; true when so.
// Every job read is written back with a new `updated_at`.
Result<bool> claim_in(storage::db::Connection& connection, std::string_view job_id, std::int64_t now);
// Back to "pending_summary" with an empty text and the requeue reason. The
// summary attempts start again from 0 only when the job's output language
// differs from `output_language` (the settings'): a job that never gets a
// usable summary keeps its count and so cannot loop through the AI.
Result<void> requeue_summary_in(storage::db::Connection& connection, std::string_view job_id,
                                std::string_view output_language, std::int64_t now);
// Reuses the job's run while its text is unchanged, else starts a new run
// (of the replayed job, executed by this one) and links it to the job's
// operation. "播放任务已结束" for a deleted or ended job.
Result<void> playback_run_in(storage::db::Connection& connection, std::string_view job_id, std::int64_t now);
// The start of a job's next part, the body of one storage call: the plan
// of its `parts` under `scope` with the welcome greeting of `welcome_token`
// placed (speech_audio.h plan), then, while a part is left to say, its
// playback run (playback_run_in) and its claim (claim_in), the job read
// and written once; with nothing left to say, a briefing's playback is
// settled instead and nothing is claimed.
struct Started {
  domain::model::jobs::SpeechProgress progress;
  bool claimed = false;
};
Result<Started> start_in(storage::db::Connection& connection, std::string_view job_id, std::string scope,
                         std::vector<domain::model::jobs::SpeechPart> parts, std::int64_t welcome_token,
                         std::optional<std::string> welcome_text, std::int64_t now);
// The replay is cancelled and deleted, so it never plays.
Result<void> cancel_replay_in(storage::db::Connection& connection, std::string_view job_id, std::int64_t now);

}  // namespace tovu::app::scheduler::delivery

#endif  // TOVU_APP_SCHEDULER_DELIVERY_STORAGE_STEPS_H_
