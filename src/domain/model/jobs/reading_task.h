// The rules that move a job's Reading through its states: whether a start
// asked for by a client begins a new task, the start itself, the task's
// heartbeat and end, and the service start's recovery of tasks that were
// cut off. Pure functions; the mail store and the reading-points task call
// them and write the job.
#ifndef TOVU_DOMAIN_MODEL_JOBS_READING_TASK_H_
#define TOVU_DOMAIN_MODEL_JOBS_READING_TASK_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "domain/model/jobs/reading.h"

namespace tovu::domain::model::jobs {

inline constexpr std::string_view kReadingInterrupted =
    "上次要点整理已中断，成功步骤已保留，可重试要点";

// Whether a start for `key` (the action `prepare_reading_points`) begins a
// new task. With the same key and
// version "reading-v1", a "ready" reading stays, a "failed" one stays unless
// `retry`, and a "pending" one stays while its task's claim is honoured
// (started or heard from less than 90,000 ms ago); anything else starts
// afresh.
bool reading_start_needed(const Reading& reading, std::string_view key, bool retry,
                          std::int64_t now);

// A new task: version "reading-v1", the key and language, "pending", the
// token (a new version-4 UUID, hyphenated), started now, no error, no points.
void start_reading(Reading& reading, std::string key, std::string language, std::string token,
                   std::int64_t now);

// The running task's heartbeat (`Database::save_points`): `started_at` becomes `now` while key and
// token still match; answers whether they did.
bool reading_heartbeat(Reading& reading, std::string_view key, std::string_view token,
                       std::int64_t now);

// The task's end with points ("ready") or with a failure message
// ("failed"); the token is cleared. Nothing happens (false) unless key and
// token still match.
bool finish_reading(Reading& reading, std::string_view key, std::string_view token,
                    std::vector<ReadingPoint> points);
bool fail_reading(Reading& reading, std::string_view key, std::string_view token,
                  std::string message);

// Service start (`app::core::Core::start`): a "pending" reading becomes "failed" with no token and
// the error "上次要点整理已中断，成功步骤已保留，可重试要点". Answers whether it was pending.
bool interrupt_reading(Reading& reading);

}  // namespace tovu::domain::model::jobs

#endif  // TOVU_DOMAIN_MODEL_JOBS_READING_TASK_H_
